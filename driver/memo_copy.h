#pragma once
// The memo file of a source whose memo fields are carried: the target's memo values are
// block numbers into it, so the file goes beside the target whole.
#include <cstdint>
#include <string>

#include "driver/run_data.h"
#include "driver/safe_target.h"

namespace driver {

// The memo file that goes with a table file: its base name with .DBT (found in any case).
std::string MemoFileFor(const std::string& tableFile);

// Copies the part of the source's memo file that its header accounts for into a
// temporary file beside the target, named in target.memoTemp, showing the blocks copied
// on the progress line; Esc stops it and sets `cancelled`. A source without a memo file
// gives status 0 and no copy; one that is a device or a pipe gives 5, access denied;
// otherwise the status is a DOS error.
int16_t CopyMemoFile(RunData& run, const std::string& sourceTableFile, SafeTarget& target,
                     bool& cancelled);

}  // namespace driver
