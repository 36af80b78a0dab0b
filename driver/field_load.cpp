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
  run.TypeRules = &dbase::RulesOf(dbase::RulesOf(dialect).savedAs);
  run.TypeLetters = run.TypeRules->typeLetters.data();
}

void LoadFieldTable(RunData& run, const std::string& sourceName, int16_t& loadStatus) {
  int16_t handle = 0;
  int16_t version = 3;
  dbase::OpenTable(run.kit, handle, loadStatus, sourceName, version, kOpenExisting);
  if (loadStatus != 0) return;

  int16_t memoFlag = 0;
  int32_t recordCount = 0;
  int16_t recordLength = 0;
  std::string date;
  dbase::GetTableInfo(run.kit, handle, loadStatus, version, memoFlag, recordCount, run.FieldCount,
                      recordLength, date);
  if (loadStatus != 0) return;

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
  std::string name, type;
  int16_t width = 0, decimals = 0;
  for (int16_t i = 1; i <= fields; ++i) {
    const int row = i + 1;
    if (row > run.MaxFields) break;
    int16_t status = 0;
    dbase::GetFieldInfo(run.kit, handle, status, i, name, type, width, decimals);
    if (status != 0) break;
    if (name.size() > static_cast<size_t>(kRowNameBytes)) {
      run.LongFieldName = name;
      loadStatus = kNameTooLong;
      break;
    }
    FieldRow& target = run.FieldTable[static_cast<size_t>(row)];
    SetRowName(target, name);
    SetRowType(target, type.empty() ? ' ' : static_cast<uint8_t>(type[0]));
    SetRowWidth(target, static_cast<uint8_t>(width));
    SetRowPlaces(target, static_cast<uint8_t>(decimals));
  }

  int16_t closeStatus = 0;
  dbase::CloseTable(run.kit, handle, closeStatus, kCloseAnyway);
  if (loadStatus == 0) loadStatus = closeStatus;
  run.FieldCount = static_cast<int16_t>(run.FieldCount + 1);
}

}  // namespace driver
