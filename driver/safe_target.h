#pragma once
// A save never writes over the target in place: the table, and its memo file when one is
// carried, are written under temporary names beside the target and renamed over it only
// once they are whole, so a failure or a signal leaves an existing target as it was.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace driver {

struct SafeTarget {
  std::string tableFile;  // the file the target's name stands for, ".DBF" added if need be
  std::string directory;  // the target's directory as typed; "" is the current one
  std::string tableTemp;  // the table being written
  std::string memoTemp;   // the memo file being written; empty when none is carried
  std::string memoExtension = ".DBT";  // the memo file's, by the table's dialect: ".FPT"
  // The bytes of the Original's memo file the copy takes, when new memos follow them.
  uint64_t memoCopyLimit = UINT64_MAX;
};

// Names the target's file and makes the temporary table beside it. The status is a DOS
// error, or 102 when the name cannot be a table's.
int16_t BeginSafeTarget(pc::Machine& machine, const std::string& targetName, SafeTarget& target);
// One more temporary file in the target's directory, empty and closed.
int16_t MakeTemporary(pc::Machine& machine, const SafeTarget& target, std::string& name);
// Commits the written files to the disk, then renames the memo file and the table into
// the target's place, the old ones set aside meanwhile. On failure the old ones are back
// and the temporary files not yet in place are still there to be abandoned.
int16_t CommitSafeTarget(pc::Machine& machine, SafeTarget& target);
// Deletes whatever temporary files are left.
void AbandonSafeTarget(pc::Machine& machine, SafeTarget& target);

}  // namespace driver
