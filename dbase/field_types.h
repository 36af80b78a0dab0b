#pragma once
// The field types of a dBase III table: the letter a descriptor stores in its type byte,
// and the widths the kit takes for each.
namespace dbase {

inline constexpr char kCharacterType = 'C';
inline constexpr char kNumericType = 'N';
inline constexpr char kLogicalType = 'L';
inline constexpr char kMemoType = 'M';
inline constexpr char kDateType = 'D';
// Every type a new table may have, in the order the editor offers them.
inline constexpr char kTypeLetters[] = "CNLMD";

inline constexpr int kMaxCharacterWidth = 254;
inline constexpr int kMaxNumericWidth = 19;      // dBase II took numbers of up to 254
inline constexpr int kLogicalWidth = 1;
inline constexpr int kDateWidth = 8;             // YYYYMMDD
inline constexpr int kMemoWidth = 10;            // the memo's block number

}  // namespace dbase
