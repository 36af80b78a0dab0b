#pragma once
// The field types of a dBase table: the letter a descriptor stores in its type byte, which
// letters each layout holds, and the widths of the types that have only one.
namespace dbase {

inline constexpr char kCharacterType = 'C';
inline constexpr char kNumericType = 'N';
inline constexpr char kFloatType = 'F';
inline constexpr char kLogicalType = 'L';
inline constexpr char kMemoType = 'M';
inline constexpr char kDateType = 'D';

// The types a table may hold: dBase III's, and dBase II's fewer.
inline constexpr char kDbase3Types[] = "CNLDMF";
inline constexpr char kDbase2Types[] = "CNL";
// The types the program gives a new table, in the order the editor offers them.
inline constexpr char kTypeLetters[] = "CNLMD";

inline constexpr int kLogicalWidth = 1;
inline constexpr int kDateWidth = 8;   // YYYYMMDD
inline constexpr int kMemoWidth = 10;  // the memo's block number

}  // namespace dbase
