#pragma once
// The temporary files of a save: each is made beside its target and held by its descriptor
// and that of its directory from creation to the end, so that whatever happens to names in
// the directory meanwhile (a link planted at its name, the directory moved) cannot redirect
// it. The program reaches it through its descriptor alone.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace commit {

// Makes an empty temporary file in a directory (a DOS name; "" is the current one), open for
// reading and writing, readable by its owner only. Where the file system can, it has no name
// at all until it takes its place; with `named`, or where the file system cannot, it is
// made exclusively under a name of its own. Gives its slot; `name` names it for the kit (the
// name it has, or would have, in its directory). The status is a DOS error.
uint16_t CreateTemporary(pc::Machine& machine, const std::string& directory, bool named, int& slot,
                         std::string& name);
// The descriptor of a temporary file.
int TemporaryDescriptor(int slot);
// Puts a temporary file in its directory under the last part of targetPath, replacing what
// is there, with the owner, group and permissions of the file it replaces where the user may
// set them, or those of a new file; the temporary is done with then. On failure it is still
// a temporary file, to be deleted.
uint16_t PlaceTemporary(pc::Machine& machine, int slot, const std::string& targetPath);
// Deletes a temporary file.
void DeleteTemporary(int slot);

// Removes the temporary files that were neither placed nor deleted. Safe to call from a
// signal handler: the terminal's handlers call it before the program ends.
void RemoveTemporaryFiles();

}  // namespace commit
