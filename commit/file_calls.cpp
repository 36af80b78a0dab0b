#include "commit/file_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace commit {
namespace {

const FileCalls kSystem = {
    .openat = [](int directory, const char* name, int flags,
                 mode_t mode) { return ::openat(directory, name, flags, mode); },
    .mkdirat = ::mkdirat,
    .write = ::write,
    .pwrite = ::pwrite,
    .fsync = ::fsync,
    .fchmod = ::fchmod,
    .fchown = ::fchown,
    .fstat = [](int fd, struct stat* st) { return ::fstat(fd, st); },
    .renameat2 = ::renameat2,
    .linkat = ::linkat,
    .unlinkat = ::unlinkat,
};

FileCalls calls = kSystem;

}  // namespace

int MoveToFreeName(int from, const char* name, int to, const char* as) {
  if (calls.renameat2(from, name, to, as, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  if (calls.linkat(from, name, to, as, 0) == 0)
    return calls.unlinkat(from, name, 0) == 0 ? 0 : errno;
  if (!NoLinksHere(errno)) return errno;
  struct stat st;
  if (fstatat(to, as, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return calls.renameat2(from, name, to, as, 0) == 0 ? 0 : errno;
}

FileCalls& Calls() { return calls; }
const FileCalls& SystemCalls() { return kSystem; }

}  // namespace commit
