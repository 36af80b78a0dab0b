#pragma once
// The memo file of a source whose memo fields are carried: the target's memo values are
// block numbers into it, so the file goes beside the target whole.
#include <cstdint>
#include <string>

#include "driver/safe_target.h"
#include "pc/machine.h"

namespace driver {

// The memo file that goes with a table file: its base name with .DBT (found in any case).
std::string MemoFileFor(const std::string& tableFile);

// Copies the source's memo file (the source table file's base name with .DBT, found in any
// case) into a temporary file beside the target, named in target.memoTemp. A source
// without a memo file gives status 0 and no copy; otherwise the status is a DOS error.
int16_t CopyMemoFile(pc::Machine& machine, const std::string& sourceTableFile, SafeTarget& target);

}  // namespace driver
