// GetTableTraits and SetTableTraits: the header bytes a save carries from its source.
#include "dbase/table_traits.h"

#include "dbase/kit_state.h"
#include "dbase/table_status.h"

namespace dbase {

void GetTableTraits(TableKit& kit, int16_t handle, int16_t& status, TableTraits& traits) {
  const Table* table = FindTable(kit, handle);
  if (table == nullptr) {
    status = kHandleNotOpen;
    return;
  }
  traits = TableTraits{};
  traits.versionByte = table->header[0];
  if (table->version != 2) traits.languageDriver = table->header[layout::three::kLanguageDriver];
  traits.headerLength = table->headerLength;
  traits.recordLength = table->recordLength;
  status = kStatusOk;
}

void SetTableTraits(TableKit& kit, int16_t handle, int16_t& status, const TableTraits& traits) {
  Table* table = TableIn(kit, handle, Phase::Creating, status);
  if (table == nullptr) return;
  if (table->fieldCount != 0) {
    status = kWrongPhase;
    return;
  }
  if (table->version != 2) table->header[layout::three::kLanguageDriver] = traits.languageDriver;
  status = kStatusOk;
}

}  // namespace dbase
