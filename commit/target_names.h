#pragma once
// The Linux path of a target's table file.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace commit {

// The path a table file name of the program resolves to for creating it, as DOS resolves it
// (an existing file of another case is that file), spelled as typed on the command line
// where it is new: ".DBF" that the program added to a name typed without an extension comes
// in the case of that name (".dbf" after a name in small letters). Gives 3 when its
// directory does not exist.
uint16_t TargetPath(const pc::Machine& machine, const std::string& tableFile, std::string& path);

}  // namespace commit
