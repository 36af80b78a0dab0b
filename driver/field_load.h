#pragma once
#include <string>

#include "driver/run_data.h"

namespace driver {

// Reads the source's header into FieldTable after the "Deleted Fl" row; sets FieldCount.
void LoadFieldTable(RunData& run, const std::string& sourceName, int16_t& loadStatus);

}  // namespace driver
