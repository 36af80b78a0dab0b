#pragma once
#include <string>

#include "driver/run_data.h"

namespace driver {

// The source's dialect and the type letters its Type cells take: the program's own five
// for dBase II and III tables, every letter of a later dialect's.
void SetSourceDialect(RunData& run, dbase::Dialect dialect);

// Reads the source's fields into SourceFields and its dialect; false when the table could
// not be opened or its header read (the status says why).
bool LoadSourceFields(RunData& run, const std::string& sourceName, int16_t& loadStatus,
                      dbase::Dialect& dialect);

// Reads the source's header into FieldTable after the "Deleted Fl" row; sets FieldCount
// and the source's dialect, and each row's RowOrigin.
void LoadFieldTable(RunData& run, const std::string& sourceName, int16_t& loadStatus);

}  // namespace driver
