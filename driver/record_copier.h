#pragma once
#include <string>

#include "driver/run_data.h"

namespace driver {

// Builds the target from rows 2 to FieldCount and copies every source record into it,
// each row's values from the source field RowSource gives it (see ResolveRowSources). Failures are
// shown in MessageLine before it returns; LastSave keeps how it ended.
void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 DeletedRecords deleted);
// The same with the editor's answer as a flag: TRUE (-1) keeps the deletion marks.
void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 int16_t includeDeletedFlag);

// Why the kit refused a row's field (its status `fieldStatus`), as the message after
// "Error:  field #N. " says it: in the later dialects the cell at fault; for dBase II and
// III tables, and for a name, the one message the program always gave.
std::string RefusedFieldReason(const RunData& run, int16_t fieldStatus);
// The same, the cell at fault named in every dialect where `cellNamed`, as a line of a
// structure file is told: no screen of the program's ever showed those words.
std::string RefusedFieldReason(const RunData& run, int16_t fieldStatus, bool cellNamed);

}  // namespace driver
