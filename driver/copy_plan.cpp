#include "driver/copy_plan.h"

#include <algorithm>
#include <cstring>

#include "dbase/table_status.h"
#include "driver/numeric_carry.h"
#include "driver/text.h"

namespace driver {
namespace {

// A field as the kit reports it, with its offset in the record: the fields lie one after
// the other from offset 1, right after the deletion flag.
struct FieldEntry {
  std::string name;  // as stored
  std::string key;   // upper-cased, blanks dropped: what a lookup by name compares
  char type = ' ';
  uint16_t width = 0;
  uint8_t places = 0;
  uint16_t offset = 0;
};

struct FieldList {
  std::array<FieldEntry, 128> entries;  // the most fields a dBase III table holds
  int count = 0;
};

std::string KeyOf(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c != ' ') key += c;
  }
  return Upper(key);
}

int16_t ListFields(dbase::TableKit& kit, int16_t handle, FieldList& list) {
  int16_t status = 0, version = 0, memoFlag = 0, fieldCount = 0, recordLength = 0;
  int32_t recordCount = 0;
  std::string date, type;
  dbase::GetTableInfo(kit, handle, status, version, memoFlag, recordCount, fieldCount,
                      recordLength, date);
  if (status != 0) return status;
  list.count = std::min<int>(fieldCount, static_cast<int>(list.entries.size()));
  uint16_t offset = 1;
  for (int i = 0; i < list.count; ++i) {
    FieldEntry& entry = list.entries[static_cast<size_t>(i)];
    int16_t width = 0, places = 0;
    dbase::GetFieldInfo(kit, handle, status, static_cast<int16_t>(i + 1), entry.name, type, width,
                        places);
    if (status != 0) return status;
    entry.key = KeyOf(entry.name);
    entry.type = type.empty() ? ' ' : Upper(type)[0];
    entry.width = static_cast<uint16_t>(width);
    entry.places = static_cast<uint8_t>(places);
    entry.offset = offset;
    offset = static_cast<uint16_t>(offset + entry.width);
  }
  return 0;
}

// The stored name spelled exactly as the target's wins over one that differs in case.
const FieldEntry* FindByName(const FieldList& list, const FieldEntry& wanted) {
  const FieldEntry* caseless = nullptr;
  for (int i = 0; i < list.count; ++i) {
    const FieldEntry& entry = list.entries[static_cast<size_t>(i)];
    if (entry.name == wanted.name) return &entry;
    if (caseless == nullptr && entry.key == wanted.key) caseless = &entry;
  }
  return caseless;
}

}  // namespace

int16_t PlanCopy(dbase::TableKit& kit, int16_t source, int16_t target, CopyPlan& plan) {
  FieldList sourceFields, targetFields;
  if (const int16_t status = ListFields(kit, source, sourceFields)) return status;
  if (const int16_t status = ListFields(kit, target, targetFields)) return status;
  plan = CopyPlan{};
  plan.count = std::min<int>(targetFields.count, static_cast<int>(plan.fields.size()));
  for (int i = 0; i < plan.count; ++i) {
    const FieldEntry& field = targetFields.entries[static_cast<size_t>(i)];
    FieldCarry& carry = plan.fields[static_cast<size_t>(i)];
    carry.targetOffset = field.offset;
    carry.targetWidth = field.width;
    carry.numeric = field.type == 'N';
    carry.places = field.places;
    plan.memo = plan.memo || field.type == 'M';
    if (const FieldEntry* from = FindByName(sourceFields, field)) {
      carry.sourceOffset = from->offset;
      carry.sourceWidth = from->width;
    }
  }
  return 0;
}

void BuildRecord(const CopyPlan& plan, std::string_view source, std::span<char> target,
                 bool carryDeletedFlag, uint32_t& changedNumbers) {
  char* out = target.data();
  std::memset(out, ' ', target.size());
  if (carryDeletedFlag && !source.empty()) out[0] = source[0];
  for (int i = 0; i < plan.count; ++i) {
    const FieldCarry& carry = plan.fields[static_cast<size_t>(i)];
    if (carry.sourceWidth == 0) continue;
    const char* value = source.data() + carry.sourceOffset;
    if (carry.numeric) {
      const NumberCarry result = CarryNumber(value, carry.sourceWidth, out + carry.targetOffset,
                                             carry.targetWidth, carry.places);
      if (result == NumberCarry::Overflow || result == NumberCarry::NotANumber) ++changedNumbers;
    } else {
      std::memcpy(out + carry.targetOffset, value, std::min(carry.sourceWidth, carry.targetWidth));
    }
  }
}

}  // namespace driver
