// The dialects as data. Widths: C, N and F take every width a one-byte width holds (what
// the tables of other programs hold); a fixed width is the type's stored size; memo
// types hold a block number (10 digits, or 4 binary bytes in Visual FoxPro).
#include "dbase/table_dialect.h"

#include <iterator>

#include "dbase/kit_state.h"
#include "dbase/table_layout.h"

namespace dbase {
namespace {

constexpr TypeRule kTwoTypes[] = {
    {'C', 0, 254, false, false}, {'N', 0, 254, true, false}, {'L', 1, 1, false, false}};

// dBase III as the Parts know it, with F (dBase IV's float) and the FoxPro letters that
// GIS tools and Lazarus write into a dBase III header.
constexpr TypeRule kThreeTypes[] = {
    {'C', 0, 255, false, false}, {'N', 0, 255, true, false},  {'L', 1, 1, false, false},
    {'D', 8, 8, false, false},   {'M', 10, 10, false, true},  {'F', 0, 255, true, false},
    {'Y', 8, 8, false, false},   {'T', 8, 8, false, false},   {'B', 8, 8, true, false},
    {'I', 4, 4, false, false},   {'G', 10, 10, false, true},  {'P', 10, 10, false, true},
    {'V', 0, 254, false, false}, {'Q', 0, 254, false, false}, {'W', 10, 10, false, true}};

// dBase IV and 5: B (binary) and G (OLE) are memo fields.
constexpr TypeRule kFourTypes[] = {{'C', 0, 255, false, false}, {'N', 0, 255, true, false},
                                   {'F', 0, 255, true, false},  {'L', 1, 1, false, false},
                                   {'D', 8, 8, false, false},   {'M', 10, 10, false, true},
                                   {'B', 10, 10, false, true},  {'G', 10, 10, false, true}};

constexpr TypeRule kFoxTypes[] = {{'C', 0, 255, false, false}, {'N', 0, 255, true, false},
                                  {'F', 0, 255, true, false},  {'L', 1, 1, false, false},
                                  {'D', 8, 8, false, false},   {'M', 10, 10, false, true},
                                  {'G', 10, 10, false, true},  {'P', 10, 10, false, true}};

// Visual FoxPro: memo types hold a 4-byte binary block number; B is a double that takes
// places; "0" is the hidden _NullFlags.
constexpr TypeRule kVisualTypes[] = {
    {'C', 0, 254, false, false}, {'Y', 8, 8, false, false},   {'N', 0, 255, true, false},
    {'F', 0, 255, true, false},  {'D', 8, 8, false, false},   {'T', 8, 8, false, false},
    {'B', 8, 8, true, false},    {'I', 4, 4, false, false},   {'L', 1, 1, false, false},
    {'M', 4, 4, false, true},    {'G', 4, 4, false, true},    {'P', 4, 4, false, true},
    {'Q', 0, 254, false, false}, {'V', 0, 254, false, false}, {'W', 4, 4, false, true},
    {'0', 0, 255, false, false}};

// dBase 7: @ timestamp, I long, + autoincrement, O double; B and G are memo fields.
constexpr TypeRule kSevenTypes[] = {
    {'C', 0, 254, false, false}, {'N', 0, 255, true, false}, {'F', 0, 255, true, false},
    {'L', 1, 1, false, false},   {'D', 8, 8, false, false},  {'M', 10, 10, false, true},
    {'B', 10, 10, false, true},  {'G', 10, 10, false, true}, {'@', 8, 8, false, false},
    {'I', 4, 4, false, false},   {'+', 4, 4, false, false},  {'O', 8, 8, false, false}};

constexpr uint32_t kTwoLong = layout::two::kMaxRecordLength;
constexpr int kTwoFields = layout::two::kMaxFields;
constexpr uint32_t kLong = layout::kMaxLength16;
constexpr int kThreeFields = layout::three::kMaxFields;

// clang-format off
const DialectRules kDialects[] = {
    {Dialect::DBase2, "dBase II", 0x02, 0x02, 8, 16, 11, 10, 11, 12, 15, 13, -1, -1, -1, -1, 0, -1,
     false, MemoKind::None, "", kTwoLong, kTwoFields, "CNL", kTwoTypes, std::size(kTwoTypes)},
    {Dialect::DBase3, "dBase III", 0x03, 0x83, 32, 32, 11, 10, 11, 16, 17, 12, -1, -1, -1, -1, 0, -1,
     true, MemoKind::Dbt3, ".DBT", kLong, kThreeFields, "CNLDMFYTBIGPVQW", kThreeTypes,
     std::size(kThreeTypes)},
    {Dialect::DBase4, "dBase IV", 0x03, 0x8B, 32, 32, 11, 10, 11, 16, 17, 12, -1, -1, -1, -1, 0, -1,
     true, MemoKind::Dbt4, ".DBT", kLong, kThreeFields, "CNFLDMBG", kFourTypes,
     std::size(kFourTypes)},
    {Dialect::FoxPro2, "FoxPro", 0x03, 0xF5, 32, 32, 11, 10, 11, 16, 17, 12, -1, 18, -1, -1, 0, -1,
     true, MemoKind::Fpt, ".FPT", kLong, kThreeFields, "CNFLDMGP", kFoxTypes,
     std::size(kFoxTypes)},
    {Dialect::VisualFoxPro, "Visual FoxPro", 0x30, 0x30, 32, 32, 11, 10, 11, 16, 17, -1, 12, 18, 19,
     23, 263, -1, true, MemoKind::Fpt, ".FPT", kLong, (kLong - 32 - 1 - 263) / 32,
     "CYNFDTBILMGPQVW", kVisualTypes, std::size(kVisualTypes)},
    {Dialect::DBase7, "dBase 7", 0x04, 0x8C, 68, 48, 32, 31, 32, 33, 34, -1, -1, -1, 40, -1, 0, 32,
     true, MemoKind::Dbt4, ".DBT", kLong, (kLong - 68 - 1) / 48, "CNFLDMBG@I+O", kSevenTypes,
     std::size(kSevenTypes)},
};
// clang-format on

}  // namespace

const DialectRules& RulesOf(Dialect dialect) { return kDialects[static_cast<int>(dialect)]; }

const DialectRules* DialectOfVersion(uint8_t versionByte) {
  switch (versionByte) {
    case 0x8B:
    case 0x7B:
    case 0x43:
    case 0x63:
    case 0xCB:
    case 0x8E: return &RulesOf(Dialect::DBase4);
    case 0xF5:
    case 0xFB: return &RulesOf(Dialect::FoxPro2);
    case 0x30:
    case 0x31:
    case 0x32: return &RulesOf(Dialect::VisualFoxPro);
    case 0x04:
    case 0x8C: return &RulesOf(Dialect::DBase7);
    default: break;
  }
  // dBase II and III as ever: bits 4 and 7 are not looked at.
  const int version = versionByte & layout::kVersionMask;
  if (version == layout::two::kVersion) return &RulesOf(Dialect::DBase2);
  if (version == layout::three::kVersion) return &RulesOf(Dialect::DBase3);
  return nullptr;
}

const char* DialectName(uint8_t versionByte) {
  switch (versionByte) {
    case 0x43:
    case 0x63:
    case 0xCB:
    case 0x8E: return "dBase IV SQL";
    default: break;
  }
  const DialectRules* rules = DialectOfVersion(versionByte);
  return rules == nullptr ? nullptr : rules->name;
}

const TypeRule* FindType(const DialectRules& rules, char letter) {
  const char upper = UpperCase(letter);
  for (int i = 0; i < rules.typeCount; ++i) {
    if (rules.types[i].letter == upper) return &rules.types[i];
  }
  return nullptr;
}

std::string MemoFileName(const std::string& tableFile, const std::string& extension) {
  const size_t separator = tableFile.find_last_of("\\/:");
  const size_t dot = tableFile.rfind('.');
  const bool hasDot =
      dot != std::string::npos && (separator == std::string::npos || dot > separator);
  std::string name = hasDot ? tableFile.substr(0, dot) : tableFile;
  bool lower = false;
  for (size_t i = hasDot ? dot : tableFile.size(); i < tableFile.size(); ++i) {
    lower = lower || (tableFile[i] >= 'a' && tableFile[i] <= 'z');
  }
  for (const char c : extension) {
    name += lower && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return name;
}

std::string MemoFileName(const std::string& tableFile, const DialectRules& rules) {
  if (rules.memoExtension[0] == '\0') return "";
  return MemoFileName(tableFile, std::string(rules.memoExtension));
}

}  // namespace dbase
