#pragma once
// The dBase dialects the kit reads and writes, each described once as data: its version
// bytes, header and descriptor layout, type letters with their widths, memo kind and
// limits. OpenTable, AddField, FinishCreate and CloseTable read these descriptions; the
// editor and the copier read them through DialectOf and the type rules.
#include <cstdint>
#include <string>

namespace dbase {

enum class Dialect : uint8_t { DBase2, DBase3, DBase4, FoxPro2, VisualFoxPro, DBase7 };

enum class MemoKind : uint8_t {
  None,  // no memo file (dBase II)
  Dbt3,  // .DBT in 512-byte blocks; text ends at 0x1A
  Dbt4,  // .DBT whose own header gives the block size; blocks start with a length
  Fpt,   // .FPT, big-endian block size at offset 6; blocks start with type and length
};

// One type letter of a dialect. A fixed width is the only width the type takes (and the
// one AddField stores whatever it is given); otherwise 1..maxWidth.
struct TypeRule {
  char letter;
  uint8_t fixedWidth;  // 0: 1..maxWidth
  uint8_t maxWidth;
  bool places;  // takes decimal places 0..width - 1
  bool memo;    // the value points into the memo file
};

// The field flags of a Visual FoxPro descriptor (byte 18). FoxPro 2 tables may have them
// too (python3-dbf marks G and P binary, and reads them back by it), so they are kept there.
inline constexpr uint8_t kFieldSystem = 0x01;  // hidden: _NullFlags
inline constexpr uint8_t kFieldNullable = 0x02;
inline constexpr uint8_t kFieldBinary = 0x04;
inline constexpr uint8_t kFieldAutoIncrement = 0x0C;

struct DialectRules {
  Dialect dialect;
  const char* name;      // as messages name it: "Visual FoxPro"
  uint8_t plainVersion;  // version byte written without memo fields
  uint8_t memoVersion;   // ... with memo fields
  int prefixBytes;       // header bytes before the first descriptor
  int descriptorBytes;
  int nameBytes;  // the name's room in a descriptor, zero-filled
  int maxNameLength;
  int typeAt, widthAt, decimalsAt;
  int addressAt;       // 2 bytes zeroed whenever the header is written; -1 none
  int displacementAt;  // 4 bytes: the field's offset in the record; -1 none
  int flagsAt;         // 1 byte of field flags; -1 none
  int autoNextAt;      // 4 bytes: next autoincrement value; -1 none
  int autoStepAt;      // 1 byte: autoincrement step; -1 none
  int backlinkBytes;   // after the 0x0D: the database container's path (zeroed)
  int languageNameAt;  // 32 bytes: the language driver's name; -1 none
  bool codePage;       // byte 29 is the language driver
  MemoKind memo;
  const char* memoExtension;  // ".DBT", ".FPT"; "" none
  uint32_t maxRecordLength;
  int maxFields;
  const char* typeLetters;  // every letter AddField takes, in the order a hint lists them
  const TypeRule* types;
  int typeCount;
};

// The description of a dialect.
const DialectRules& RulesOf(Dialect dialect);

// The dialect a version byte (byte 0) stands for, or nullptr when the kit does not know
// it. dBase IV SQL tables (0x43, 0x63, 0xCB, 0x8E) are read as dBase IV.
const DialectRules* DialectOfVersion(uint8_t versionByte);

// A dialect's name for messages, from the version byte: "dBase IV SQL" for the SQL
// table bytes, else the dialect's own name; nullptr for a byte no dialect has.
const char* DialectName(uint8_t versionByte);

// The rule of a type letter (either case) in a dialect, or nullptr.
const TypeRule* FindType(const DialectRules& rules, char letter);

// The memo file beside a table file: its extension (after the last "\\", "/" or ":")
// replaced by `extension` (".DBT", ".FPT"), in lower case when the table file's extension
// has a lower-case letter, since dBase looks for it beside the table by that name.
std::string MemoFileName(const std::string& tableFile, const std::string& extension);
// The same with the dialect's memo extension; "" when the dialect has none.
std::string MemoFileName(const std::string& tableFile, const DialectRules& rules);

}  // namespace dbase
