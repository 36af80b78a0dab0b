#pragma once
// The field types the program names: the letter a descriptor stores in its type byte, the
// letters it gives a new table, and the widths of the types that have only one. Which
// letters each dialect holds is the dialect's (table_dialect.cpp).
namespace dbase {

inline constexpr char kCharacterType = 'C';
inline constexpr char kNumericType = 'N';
inline constexpr char kFloatType = 'F';
inline constexpr char kLogicalType = 'L';
inline constexpr char kMemoType = 'M';
inline constexpr char kDateType = 'D';

// The types the program gives a new table, in the order the editor offers them.
inline constexpr char kTypeLetters[] = "CNLMD";

inline constexpr int kLogicalWidth = 1;
inline constexpr int kDateWidth = 8;   // YYYYMMDD
inline constexpr int kMemoWidth = 10;  // the memo's block number

}  // namespace dbase
