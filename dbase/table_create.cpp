// AddField and FinishCreate: the fields of a new table and its first header, laid out as
// the table's dialect describes.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dbase/kit_state.h"
#include "dbase/table_status.h"

namespace dbase {
namespace {

using namespace layout;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

constexpr char kNullFlagsName[] = "_NullFlags";

// A new field's name: 1 to the dialect's longest (10; dBase 7: 31) characters counting
// blanks; blanks dropped and upper-cased it must be letters, digits and the one mark of
// its dialect (dBase II ":", the others "_"), and not begin with a digit.
bool StoredName(const std::string& given, const DialectRules& rules, FieldSlot& field) {
  if (given.empty() || given.size() > static_cast<size_t>(rules.maxNameLength)) return false;
  field.nameLength = 0;
  for (const char c : given) {
    if (c == ' ') continue;
    if (!IsLetter(c) && !IsDigit(c) && c != rules.nameMark) return false;
    field.name[field.nameLength++] = UpperCase(c);
  }
  return field.nameLength > 0 && !IsDigit(field.name[0]);
}

bool SameName(const FieldSlot& a, const FieldSlot& b) {
  return a.nameLength == b.nameLength &&
         std::memcmp(a.name.data(), b.name.data(), a.nameLength) == 0;
}

// The stored width of a field, or 0 when `width` is not allowed for its type. A memo
// field stores its block number's width whatever is asked; other fixed widths must be
// asked as they are.
int StoredWidth(const TypeRule& rule, int width) {
  if (width <= 0) return 0;
  if (rule.fixedWidth != 0) return IsMemo(rule) || width == rule.fixedWidth ? rule.fixedWidth : 0;
  return width <= rule.maxWidth ? width : 0;
}

// The version byte of a new table: the dialect's, with memo fields its memo version, and
// where the dialect has them, the versions of an autoincrement field (Visual FoxPro 0x31)
// and of the varying types (0x32), which come first.
uint8_t VersionByte(const Table& table) {
  const DialectRules& rules = *table.rules;
  bool memo = false, autoIncrement = false, varying = false;
  for (const FieldSlot& field : table.fields) {
    const TypeRule* rule = FindType(rules, field.type);
    memo = memo || (rule != nullptr && IsMemo(*rule));
    autoIncrement = autoIncrement || (field.flags & kFieldAutoIncrement) == kFieldAutoIncrement;
    varying = varying || (rule != nullptr && (rule->flags & kTypeVarying) != 0);
  }
  if (varying && rules.varyingVersion != 0) return rules.varyingVersion;
  if (autoIncrement && rules.autoIncrementVersion != 0) return rules.autoIncrementVersion;
  return memo ? rules.memoVersion : rules.plainVersion;
}

// Lays the fields, already laid out in the record, into the header and sets H and R.
void BuildHeader(Table& table, uint32_t recordLength) {
  const DialectRules& rules = *table.rules;
  const bool two = rules.layout == HeaderLayout::Two;
  const int first = rules.prefixBytes;
  const int step = rules.descriptorBytes;
  // All but the date, the code page and the language driver's name is rebuilt, so that
  // a retry starts clean.
  const std::vector<uint8_t> start = table.header;
  const int end = first + step * table.fieldCount;
  const size_t length =
      two ? two::kHeaderLength : static_cast<size_t>(end + 1 + rules.backlinkBytes);
  table.header.assign(length + 1, 0);  // and the end marker that FinishCreate writes with it
  uint8_t* header = table.header.data();
  if (two) {
    std::memcpy(header + two::kMonth, start.data() + two::kMonth, 3);
  } else {
    std::memcpy(header + three::kYear, start.data() + three::kYear, 3);
    if (rules.codePage) header[three::kLanguageDriver] = start[three::kLanguageDriver];
    if (rules.languageNameAt >= 0 &&
        start.size() >= static_cast<size_t>(rules.languageNameAt + 32)) {
      std::memcpy(header + rules.languageNameAt, start.data() + rules.languageNameAt, 32);
    }
  }
  bool memo = false;
  for (int i = 0; i < table.fieldCount; ++i) {
    FieldSlot& field = table.fields[static_cast<size_t>(i)];
    uint8_t* descriptor = header + first + step * i;
    std::memcpy(descriptor, field.name.data(), field.nameLength);
    descriptor[rules.typeAt] = static_cast<uint8_t>(field.type);
    descriptor[rules.widthAt] = field.width;
    descriptor[rules.decimalsAt] = field.decimals;
    if (rules.displacementAt >= 0) Put32(descriptor + rules.displacementAt, field.offset);
    if (rules.flagsAt >= 0) descriptor[rules.flagsAt] = field.flags;
    if (rules.autoNextAt >= 0) Put32(descriptor + rules.autoNextAt, field.autoNext);
    if (rules.autoStepAt >= 0) descriptor[rules.autoStepAt] = field.autoStep;
    const TypeRule* rule = FindType(rules, field.type);
    memo = memo || (rule != nullptr && IsMemo(*rule));
  }
  header[end] = kEndOfDescriptors;
  table.recordLength = recordLength;
  header[0] = VersionByte(table);
  if (two) {
    table.headerLength = two::kHeaderLength;
    Put16(header + two::kRecordLength, recordLength);
  } else {
    table.headerLength = static_cast<uint32_t>(length);
    // Visual FoxPro's table flags: the table has a memo file.
    if (memo) header[three::kProductionIndex] = rules.memoTableFlag;
    Put16(header + three::kHeaderLength, table.headerLength);
    Put16(header + three::kRecordLength, recordLength);
  }
}

// Visual FoxPro: the hidden _NullFlags field after the others, wide enough for the null
// and length bits of the fields (or as wide as SetTableTraits asked); false when no bit
// is needed, or (status 116) when it would be one field past what the header length
// holds, or (110) when the bits need more than its one-byte width.
bool AddNullFlags(Table& table, int16_t& status) {
  status = kStatusOk;
  if (!table.rules->nullFlags) return false;
  const int bits = AssignNullBits(table);
  if (bits == 0) return false;
  if (table.fieldCount == table.rules->maxFields) {
    status = kBadPosition;
    return false;
  }
  if ((bits + 7) / 8 > UINT8_MAX) {
    status = kBadWidth;
    return false;
  }
  FieldSlot& field = table.fields.emplace_back();
  field.nameLength = sizeof kNullFlagsName - 1;
  std::memcpy(field.name.data(), kNullFlagsName, field.nameLength);
  field.type = '0';
  field.width = std::max<uint8_t>(static_cast<uint8_t>((bits + 7) / 8), table.nullFlagsWidth);
  field.flags = kFieldSystem | kFieldBinary;
  table.nullFlagsField = static_cast<int16_t>(table.fieldCount);
  ++table.fieldCount;
  return true;
}

void DropNullFlags(Table& table, bool added) {
  if (!added) return;
  table.fields.pop_back();
  --table.fieldCount;
  table.nullFlagsField = -1;
}

}  // namespace

void AddField(TableKit& kit, int16_t handle, int16_t& status, int16_t& position,
              const std::string& name, const std::string& type, int16_t width, int16_t decimals) {
  Table* table = TableIn(kit, handle, Phase::Creating, status);
  if (table == nullptr) return;
  const DialectRules& rules = *table->rules;
  FieldSlot field;
  if (!StoredName(name, rules, field)) {
    status = kBadName;
    return;
  }
  for (int i = 0; i < table->fieldCount; ++i) {
    if (SameName(table->fields[static_cast<size_t>(i)], field)) {
      status = kDuplicateName;
      return;
    }
  }
  field.type = type.size() == 1 ? UpperCase(type[0]) : '\0';
  // _NullFlags ("0") is the kit's to build.
  const TypeRule* rule = FindType(rules, field.type);
  if (field.type == '\0' || rule == nullptr || (rule->flags & kTypeHidden) != 0) {
    status = kBadVersionOrType;
    return;
  }
  const int stored = StoredWidth(*rule, width);
  if (stored == 0) {
    status = kBadWidth;
    return;
  }
  field.width = static_cast<uint8_t>(stored);
  if (rule->places) {
    if (decimals < 0 || decimals >= stored) {
      status = kBadDecimals;
      return;
    }
    field.decimals = static_cast<uint8_t>(decimals);
  }
  if (table->fieldCount == rules.maxFields || position < 0 || position > table->fieldCount + 1) {
    status = kBadPosition;
    return;
  }
  const int at = position == 0 ? table->fieldCount : position - 1;
  table->fields.insert(table->fields.begin() + at, field);
  ++table->fieldCount;
  position = static_cast<int16_t>(at + 1);
  status = kStatusOk;
}

void FinishCreate(TableKit& kit, int16_t handle, int16_t& status) {
  Table* table = TableIn(kit, handle, Phase::Creating, status);
  if (table == nullptr) return;
  if (table->fieldCount == 0) {
    status = kNoFields;
    return;
  }
  const bool nullFlags = AddNullFlags(*table, status);
  if (status != kStatusOk) return;
  const uint32_t recordLength = table->LayOutFields();
  if (recordLength > table->rules->maxRecordLength) {
    DropNullFlags(*table, nullFlags);
    status = kRecordTooLong;
    return;
  }
  BuildHeader(*table, recordLength);
  KitState& state = *kit.state;
  if (!TakeWindow(state, *table)) {
    DropNullFlags(*table, nullFlags);
    status = kPoolFull;
    return;
  }
  // The header and the end marker of an empty table in one write; the header has room
  // for the byte after it.
  table->header[table->headerLength] = kEndMarker;
  uint32_t done = 0;
  status = WriteAll(kit.files, table->file, 0, table->header.data(), table->headerLength + 1, done);
  table->header[table->headerLength] = 0;
  if (status != kStatusOk) {
    DropNullFlags(*table, nullFlags);
    GiveBackWindow(state, *table);
    return;
  }
  table->phase = Phase::Open;
  table->count = table->durableCount = 0;
}

}  // namespace dbase
