#pragma once
// The file systems of USB sticks and memory cards, where DBF files often live: FAT and
// exFAT give every file and directory one mode (0755 under a umask of 022), keep no owner or
// mode a chmod or chown could change, and have no hard links nor O_TMPFILE. A save there
// is tried two ways: through the commit's calls made to answer as such a file system does,
// on any machine, and on a real exFAT volume through FUSE where the machine can mount one.
#include <string>

#include "commit/file_calls.h"

namespace harness {

enum class Volume {
  Local,                // the test's own directory, as it is
  WithoutLinksOrModes,  // the commit's calls answering as FAT does through FUSE
  ExFat,                // a real exFAT volume, mounted through FUSE with umask 022
};
const char* VolumeName(Volume volume);

// The commit's calls as a FAT file system answers them through FUSE: every new file and
// directory 0755, chmod and chown not there (ENOSYS), no links (EPERM), no O_TMPFILE, no
// RENAME_NOREPLACE (EINVAL); everything else as the system does it.
const commit::FileCalls& CallsWithoutLinksOrModes();

// The mount point of an exFAT volume that this process mounts the first time it is asked
// (and unmounts as it ends); "" where it cannot, `why` saying what it lacks (root, FUSE's
// /dev/fuse, loop devices, exfatprogs and exfat-fuse, which tools/setup test installs).
std::string ExFatVolume(std::string& why);

// The directory a test of the volume works in (empty: the usual temporary directory), or
// "" with `why` where the volume cannot be had; installs the calls for it, and
// RestoreCalls puts the system's back.
bool PrepareVolume(Volume volume, std::string& parent, std::string& why);
void RestoreCalls();

}  // namespace harness
