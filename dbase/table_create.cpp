// AddField and FinishCreate: the fields of a new table and its first header.
#include <algorithm>
#include <cstring>

#include "dbase/kit_state.h"
#include "dbase/table_status.h"

namespace dbase {
namespace {

using namespace layout;

char UpperCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A new field's name: 1-10 characters counting blanks; blanks dropped and upper-cased it
// must be letters, digits and the one mark of its version ("_"; dBase II ":"), and not
// begin with a digit.
bool StoredName(const std::string& given, int version, FieldSlot& field) {
  if (given.empty() || given.size() > static_cast<size_t>(kMaxNameLength)) return false;
  const char mark = version == 2 ? ':' : '_';
  field.nameLength = 0;
  for (const char c : given) {
    if (c == ' ') continue;
    if (!IsLetter(c) && !IsDigit(c) && c != mark) return false;
    field.name[field.nameLength++] = UpperCase(c);
  }
  return field.nameLength > 0 && !IsDigit(field.name[0]);
}

bool SameName(const FieldSlot& a, const FieldSlot& b) {
  return a.nameLength == b.nameLength &&
         std::memcmp(a.name.data(), b.name.data(), a.nameLength) == 0;
}

// The stored width of a field of type `type` (upper case), or 0 when `width` is not
// allowed for it. dBase III takes every width its one-byte width holds for "C", "N" and
// "F", as the tables that other programs write do; dBase II keeps to 254.
int StoredWidth(char type, int width, int version) {
  if (width <= 0) return 0;
  const int most = version == 2 ? 254 : 255;
  switch (type) {
    case 'C':
    case 'N':
    case 'F': return width <= most ? width : 0;
    case 'L': return width == 1 ? 1 : 0;
    case 'D': return width == 8 ? 8 : 0;
    case 'M': return 10;  // a memo field is its 10-byte block number, whatever is asked
    default: return 0;
  }
}

uint32_t RecordLength(const Table& table) {
  uint32_t length = 1;
  for (int i = 0; i < table.fieldCount; ++i) length += table.fields[static_cast<size_t>(i)].width;
  return length;
}

// Lays the fields into the header and sets H, R and the record offsets.
void BuildHeader(Table& table, uint32_t recordLength) {
  uint8_t* header = table.header.data();
  bool memo = false;
  uint32_t offset = 1;
  const bool two = table.version == 2;
  const int first = two ? two::kPrefixBytes : three::kPrefixBytes;
  const int step = two ? two::kDescriptorBytes : three::kDescriptorBytes;
  // All but the version byte, the date and the code page is rebuilt, so that a retry
  // starts clean.
  uint8_t start[three::kPrefixBytes];
  std::memcpy(start, header, sizeof start);
  const size_t length = two ? two::kHeaderLength : static_cast<size_t>(first + step * table.fieldCount + 1);
  table.header.assign(length + 1, 0);  // and the end marker that FinishCreate writes with it
  header = table.header.data();
  if (two) {
    std::memcpy(header + two::kMonth, start + two::kMonth, 3);
    header[0] = two::kVersion;
  } else {
    std::memcpy(header + three::kYear, start + three::kYear, 3);
    header[three::kLanguageDriver] = start[three::kLanguageDriver];
  }
  for (int i = 0; i < table.fieldCount; ++i) {
    FieldSlot& field = table.fields[static_cast<size_t>(i)];
    uint8_t* descriptor = header + first + step * i;
    std::memcpy(descriptor, field.name.data(), field.nameLength);
    descriptor[two ? two::kType : three::kType] = static_cast<uint8_t>(field.type);
    descriptor[two ? two::kWidth : three::kWidth] = field.width;
    descriptor[two ? two::kDecimals : three::kDecimals] = field.decimals;
    memo = memo || field.type == 'M';
    field.offset = static_cast<uint16_t>(offset);
    offset += field.width;
  }
  const int end = first + step * table.fieldCount;
  header[end] = kEndOfDescriptors;
  table.recordLength = recordLength;
  if (two) {
    table.headerLength = two::kHeaderLength;
    Put16(header + two::kRecordLength, recordLength);
  } else {
    table.headerLength = static_cast<uint32_t>(end + 1);
    header[0] = static_cast<uint8_t>(three::kVersion | (memo ? kMemoBit : 0));
    Put16(header + three::kHeaderLength, table.headerLength);
    Put16(header + three::kRecordLength, recordLength);
  }
}

}  // namespace

void AddField(TableKit& kit, int16_t handle, int16_t& status, int16_t& position,
              const std::string& name, const std::string& type, int16_t width,
              int16_t decimals) {
  Table* table = TableIn(kit, handle, Phase::Creating, status);
  if (table == nullptr) return;
  const bool two = table->version == 2;
  FieldSlot field;
  if (!StoredName(name, table->version, field)) {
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
  if (field.type == '\0' || std::strchr(two ? "CNL" : "CNLDMF", field.type) == nullptr) {
    status = kBadVersionOrType;
    return;
  }
  const int stored = StoredWidth(field.type, width, table->version);
  if (stored == 0) {
    status = kBadWidth;
    return;
  }
  field.width = static_cast<uint8_t>(stored);
  if (field.type == 'N' || field.type == 'F') {
    if (decimals < 0 || decimals >= width) {
      status = kBadDecimals;
      return;
    }
    field.decimals = static_cast<uint8_t>(decimals);
  }
  const int most = two ? two::kMaxFields : three::kMaxFields;
  if (table->fieldCount == most || position < 0 || position > table->fieldCount + 1) {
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
  const uint32_t recordLength = RecordLength(*table);
  const uint32_t most =
      table->version == 2 ? layout::two::kMaxRecordLength : layout::three::kMaxRecordLength;
  if (recordLength > most) {
    status = kRecordTooLong;
    return;
  }
  BuildHeader(*table, recordLength);
  KitState& state = *kit.state;
  if (!TakeWindow(state, *table)) {
    status = kPoolFull;
    return;
  }
  // The header and the end marker of an empty table in one write; the header has room
  // for the byte after it.
  table->header[table->headerLength] = kEndMarker;
  uint32_t done = 0;
  status = WriteAll(kit.files, table->file, 0, table->header.data(), table->headerLength + 1,
                    done);
  table->header[table->headerLength] = 0;
  if (status != kStatusOk) {
    GiveBackWindow(state, *table);
    return;
  }
  table->phase = Phase::Open;
  table->count = table->durableCount = 0;
}

}  // namespace dbase
