#pragma once
// The temporary files of a save: each is made beside its target and held by its descriptor
// from creation to the end, so that whatever happens to names in the directory meanwhile (a
// link planted at its name, the directory moved) cannot redirect it. The program reaches it
// through its descriptor alone.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace commit {

// Makes an empty temporary file in an open directory, for reading and writing, readable by
// its owner only. Where the file system can, it has no name at all until it takes its
// place; with `named`, or where the file system cannot, it is made exclusively under an own
// name (own_names.h), held by a lock. Then the leftovers of that form go: files that nobody
// holds, as this program makes them (its permissions, one link), and nothing else of the
// name.
// Gives its slot (-1 when it could make none); `name` names it for the kit (the name it has, or
// would have, in `directoryName`). The status is a DOS error.
uint16_t CreateTemporary(pc::Machine& machine, int directory, const std::string& directoryName,
                         bool named, int& slot, std::string& name);
// The descriptor of a temporary file.
int TemporaryDescriptor(int slot);
// Links a temporary file into the open directory `into` as `as`, a name that is not there
// yet, and lets its own name go: the file is done with as a temporary then. Where the file
// system has no links (FAT), a named one is moved there instead (`moved` says so). Gives
// errno, 0 when it is linked; on failure it is still a temporary file.
int LinkTemporary(int slot, int into, const char* as, bool* moved = nullptr);
// Deletes a temporary file.
void DeleteTemporary(int slot);

// Removes the temporary files that were neither linked nor deleted, and the lock files of
// saves in progress. Safe to call from a signal handler: the terminal's handlers call it
// before the program ends.
void RemoveTemporaryFiles();

}  // namespace commit
