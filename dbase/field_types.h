#pragma once
// The field types the program names: the letter a descriptor stores in its type byte and
// the widths of dBase's types that have only one, which the editor's messages name. Which
// letters each dialect holds, and the letters the Type cell offers, are the dialect's
// (table_dialect.cpp).
namespace dbase {

inline constexpr char kCharacterType = 'C';
inline constexpr char kNumericType = 'N';
inline constexpr char kFloatType = 'F';
inline constexpr char kLogicalType = 'L';
inline constexpr char kMemoType = 'M';
inline constexpr char kDateType = 'D';

inline constexpr int kLogicalWidth = 1;
inline constexpr int kDateWidth = 8;   // YYYYMMDD
inline constexpr int kMemoWidth = 10;  // the memo's block number

}  // namespace dbase
