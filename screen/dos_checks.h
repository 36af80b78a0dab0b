#pragma once
// The checks the driver makes before it starts: does a file exist, how much room has the
// target's disk.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace screen {

// Free bytes on the disk that holds the given place: a drive text ("C", "C:"), a path, or
// "" for the current drive.
int64_t FreeDiskBytes(pc::Machine& machine, const std::string& drive);
// TRUE (-1) when a file matches the name (wildcards allowed), else FALSE (0).
int16_t FileExists(pc::Machine& machine, const std::string& name);
// Whether the name (no wildcards) is a directory's, which FileExists never finds.
bool DirectoryExists(pc::Machine& machine, const std::string& name);

}  // namespace screen
