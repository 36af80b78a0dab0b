#pragma once
#include <string>

#include "driver/run_data.h"
#include "pc/machine.h"

namespace driver {

// The whole run on a machine: start-up, the checks, loading, the editor, the end.
void RunFldcopy(pc::Machine& machine);

// Splits text at any of the delimiter characters into slots 1 to slotCount (slots[0] is
// not used); slots beyond the last word keep what they held.
void SplitWords(const std::string& text, const std::string& delimiters, std::string* slots,
                int slotCount);

}  // namespace driver
