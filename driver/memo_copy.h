#pragma once
// The memo file of a source whose memo fields are carried: the target's memo values are
// block numbers into it, so the file goes beside the target whole.
#include <cstdint>
#include <string>

#include "driver/safe_target.h"
#include "pc/machine.h"

namespace driver {

// Copies the source's memo file (the source table file's base name with the memo
// extension of its dialect, ".DBT" or ".FPT", found in any case) into a temporary file
// beside the target, named in target.memoTemp, to get the same extension. A source
// without a memo file gives status 0 and no copy; otherwise the status is a DOS error.
int16_t CopyMemoFile(pc::Machine& machine, const std::string& sourceTableFile,
                     const std::string& memoExtension, SafeTarget& target);

}  // namespace driver
