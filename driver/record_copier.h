#pragma once
#include <string>
#include <vector>

#include "dbase/table_traits.h"
#include "driver/run_data.h"

namespace driver {

// Builds the target from rows 2 to FieldCount and copies every source record into it,
// each row's values from the source field RowSource gives it (see ResolveRowSources). Failures are
// shown in MessageLine before it returns; SaveStatus keeps the status (a negative one names the
// field row AddField refused).
void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 int16_t includeDeletedFlag);
// Creates the target table in the source's dialect with its code page, the rows' fields
// with the traits given by row (none where the vector is short), and leaves it open for
// records.
void CreateTarget(RunData& run, const std::string& targetName, const dbase::TableTraits& traits,
                  const std::vector<dbase::FieldTraits>& fieldTraits, int16_t& handle,
                  int16_t& status);

}  // namespace driver
