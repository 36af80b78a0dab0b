#include "driver/field_load.h"

#include "dbase/field_types.h"
#include "dbase/table_traits.h"

namespace driver {
namespace {

constexpr int16_t kOpenExisting = 0;
constexpr int16_t kCloseAnyway = 1;

}  // namespace

void SetSourceDialect(RunData& run, dbase::Dialect dialect) {
  run.SourceDialect = dialect;
  const bool ownTypes = dialect == dbase::Dialect::DBase2 || dialect == dbase::Dialect::DBase3;
  run.TypeLetters = ownTypes ? dbase::kTypeLetters : dbase::RulesOf(dialect).typeLetters;
}

void LoadFieldTable(RunData& run, const std::string& sourceName, int16_t& loadStatus) {
  int16_t handle = 0;
  int16_t version = 3;
  dbase::OpenTable(run.kit, handle, loadStatus, sourceName, version, kOpenExisting);
  if (loadStatus != 0) return;

  const dbase::TableInfo info = dbase::TableInfoOf(run.kit, handle, loadStatus);
  if (loadStatus != 0) return;
  run.FieldCount = info.fieldCount;

  dbase::TableTraits traits;
  int16_t traitsStatus = 0;
  dbase::GetTableTraits(run.kit, handle, traitsStatus, traits);
  SetSourceDialect(run, traitsStatus == 0 ? traits.dialect : dbase::Dialect::DBase3);
  // Visual FoxPro's hidden _NullFlags is no field of the list: the target gets its own.
  if (traitsStatus == 0 && traits.nullFlagsField == run.FieldCount && run.FieldCount > 0) {
    --run.FieldCount;
  }

  FieldRow& flagRow = run.FieldTable[1];
  SetRowName(flagRow, "Deleted Fl");
  SetRowType(flagRow, dbase::kCharacterType);
  SetRowWidth(flagRow, 1);
  SetRowPlaces(flagRow, 0);

  const int16_t fields = run.FieldCount;
  for (int16_t i = 1; i <= fields; ++i) {
    const int row = i + 1;
    if (row > run.MaxFields) break;
    int16_t status = 0;
    const dbase::FieldInfo field = dbase::FieldInfoOf(run.kit, handle, status, i);
    if (status != 0) break;
    if (field.name.size() > static_cast<size_t>(kRowNameBytes)) {
      run.LongFieldName = field.name;
      loadStatus = kNameTooLong;
      break;
    }
    FieldRow& target = run.FieldTable[static_cast<size_t>(row)];
    SetRowName(target, field.name);
    SetRowType(target, field.type.empty() ? ' ' : static_cast<uint8_t>(field.type[0]));
    SetRowWidth(target, static_cast<uint8_t>(field.width));
    SetRowPlaces(target, static_cast<uint8_t>(field.decimals));
  }

  int16_t closeStatus = 0;
  dbase::CloseTable(run.kit, handle, closeStatus, kCloseAnyway);
  if (loadStatus == 0) loadStatus = closeStatus;
  run.FieldCount = static_cast<int16_t>(run.FieldCount + 1);
}

}  // namespace driver
