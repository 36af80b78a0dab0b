#include "driver/row_sources.h"

#include <algorithm>
#include <cstring>

#include "driver/text.h"

namespace driver {
namespace {

// What a lookup by name compares: the name upper-cased, its blanks dropped.
std::string KeyOf(const std::string& name) {
  std::string key;
  for (char c : name) {
    if (c != ' ') key += c;
  }
  return Upper(key);
}

bool NameCellAsLoaded(const FieldRow& row, const FieldRow& loaded) {
  return std::memcmp(row.bytes.data(), loaded.bytes.data(), kRowNameBytes) == 0;
}

}  // namespace

int16_t FieldOfName(const std::vector<SourceField>& fields, const std::string& name) {
  int16_t caseless = 0;
  const std::string key = KeyOf(name);
  for (size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].name == name) return static_cast<int16_t>(i);
    if (caseless == 0 && KeyOf(fields[i].name) == key) caseless = static_cast<int16_t>(i);
  }
  return caseless;
}

void ResolveRowSources(RunData& run) {
  run.RowSource = {};
  const int16_t lastRow = std::min<int16_t>(run.FieldCount, kFieldTableRows);
  const auto known = static_cast<int16_t>(run.SourceFields.size());
  for (int16_t r = 2; r <= lastRow; ++r) {
    const auto at = static_cast<size_t>(r);
    const FieldRow& row = run.FieldTable[at];
    const int16_t origin = run.RowOrigin[at];
    if (origin > 0 && origin < known &&
        NameCellAsLoaded(row, run.SourceFields[static_cast<size_t>(origin)].row)) {
      run.RowSource[at] = origin;
    } else {
      run.RowSource[at] = FieldOfName(run.SourceFields, RowName(row));
    }
  }
}

}  // namespace driver
