#include "tests/commit/fault_calls.h"

#include <unistd.h>

#include <cerrno>

#include "commit/file_calls.h"

namespace fault_testing {
namespace {

Plan plan;
int made = 0;
const char* actedAt = "";

// Counts a call; true when it is to fail (errno set).
bool Fails(const char* call) {
  ++made;
  if (plan.at == 0 || made < plan.at) return false;
  if (made == plan.at) actedAt = call;
  switch (plan.act) {
    case Act::Fail:
      if (made != plan.at) return false;
      break;
    case Act::FailFromThenOn: break;
    case Act::SecondProcess: {
      if (made != plan.at) return false;
      char byte = 's';
      if (write(plan.toParent, &byte, 1) != 1 || read(plan.fromParent, &byte, 1) != 1) _exit(98);
      return false;
    }
  }
  errno = EIO;
  return true;
}

// The calls the counted ones go on to: those in place when they were installed (the
// system's, or a test's file system without links or modes).
commit::FileCalls below = commit::SystemCalls();
const commit::FileCalls& System() { return below; }

}  // namespace

void Install(const Plan& given) {
  plan = given;
  made = 0;
  actedAt = "";
  commit::FileCalls& calls = commit::Calls();
  below = calls;
  calls.openat = [](int directory, const char* name, int flags, mode_t mode) {
    return Fails("open") ? -1 : System().openat(directory, name, flags, mode);
  };
  calls.mkdirat = [](int directory, const char* name, mode_t mode) {
    return Fails("mkdir") ? -1 : System().mkdirat(directory, name, mode);
  };
  calls.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
    return Fails("write") ? -1 : System().write(fd, bytes, count);
  };
  calls.pwrite = [](int fd, const void* bytes, size_t count, off_t offset) -> ssize_t {
    return Fails("pwrite") ? -1 : System().pwrite(fd, bytes, count, offset);
  };
  calls.fsync = [](int fd) { return Fails("fsync") ? -1 : System().fsync(fd); };
  calls.fchmod = [](int fd, mode_t mode) {
    return Fails("chmod") ? -1 : System().fchmod(fd, mode);
  };
  calls.fchown = [](int fd, uid_t owner, gid_t group) {
    return Fails("chown") ? -1 : System().fchown(fd, owner, group);
  };
  calls.fstat = [](int fd, struct stat* st) {
    return Fails("fstat") ? -1 : System().fstat(fd, st);
  };
  calls.renameat2 = [](int from, const char* name, int to, const char* as, unsigned flags) {
    return Fails("rename") ? -1 : System().renameat2(from, name, to, as, flags);
  };
  calls.linkat = [](int from, const char* name, int to, const char* as, int flags) {
    return Fails("link") ? -1 : System().linkat(from, name, to, as, flags);
  };
  calls.unlinkat = [](int directory, const char* name, int flags) {
    return Fails("unlink") ? -1 : System().unlinkat(directory, name, flags);
  };
}

int CallsMade() { return made; }
const char* ActedAt() { return actedAt; }

}  // namespace fault_testing
