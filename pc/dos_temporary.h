#pragma once
// Inside the DOS calls: the files of DosCreateTemporary. Each is held by its descriptor and
// that of its directory from creation to the end, so that whatever happens to names in the
// directory meanwhile (a link planted at its name, the directory moved) cannot redirect it.
// Opening a temporary file's name reopens that descriptor.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace pc {

// The descriptor of the temporary file a name stands for, or -1 when it stands for none.
int TemporaryDescriptor(const std::string& name);
// Puts a temporary file in its directory under the last part of targetPath, with the
// owner, group and permissions of the file it replaces where the user may set them, or
// those of a new file; the temporary is done with then.
uint16_t PlaceTemporary(Machine& machine, const std::string& name, const std::string& targetPath);
// Deletes a temporary file.
uint16_t DeleteTemporary(Machine& machine, const std::string& name);

// Internal to the DOS calls: a DOS handle for a descriptor (closed when there is none free).
uint16_t NewDosHandle(Machine& machine, int fd, uint16_t& handle);

}  // namespace pc
