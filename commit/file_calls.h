#pragma once
// The calls by which the commit changes the file system or waits for the disk, through one
// table: a test puts its own in front of them, so that the Nth of a save fails (for every
// N) on real files, and holds the pair whole after each. The program never changes it.
// The signal handlers' removals call the system directly: they run where nothing else may.
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>

namespace commit {

struct FileCalls {
  int (*openat)(int directory, const char* name, int flags, mode_t mode);
  int (*mkdirat)(int directory, const char* name, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t offset);
  int (*fsync)(int fd);
  int (*fchmod)(int fd, mode_t mode);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fstat)(int fd, struct stat* st);
  int (*renameat2)(int from, const char* name, int to, const char* as, unsigned flags);
  int (*linkat)(int from, const char* name, int to, const char* as, int flags);
  int (*unlinkat)(int directory, const char* name, int flags);
};

// Whether a call failed because the file system has no such thing, as a FAT file system
// (a USB stick, a memory card) has neither owners and modes to change (chmod and chown
// fail so through FUSE; the kernel's driver lets them pass, changing nothing) nor hard
// links: the file keeps what the file system gives every file, or goes by a move.
inline bool NoModesHere(int error) { return error == ENOSYS || error == EOPNOTSUPP; }
inline bool NoLinksHere(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP;
}

// A move through the table that never replaces: the name it goes to must be free (EEXIST
// otherwise). Where the file system has no RENAME_NOREPLACE, a new link and the old name's
// removal; where it has no links either (FAT through FUSE), the name looked at and found
// free, then the move, which only a file made under that name in between could meet.
// Gives errno, 0 when moved.
int MoveToFreeName(int from, const char* name, int to, const char* as);

// The table the commit calls through: the system's own calls unless a test changed them.
FileCalls& Calls();
// The system's own calls, for a test's wrappers to pass on to.
const FileCalls& SystemCalls();

}  // namespace commit
