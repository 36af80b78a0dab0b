// What a Linux failure becomes as a DOS error, and which ones go through interrupt 24h.
#include <gtest/gtest.h>

#include <cerrno>

#include "dos_codes/dos_codes.h"
#include "pc/dos_failures.h"
#include "tests/harness/scripted_pc.h"

namespace {

struct ErrnoCase {
  int error;
  bool writing;
  uint16_t dosError;
  bool critical;
};

// An interrupt 24h handler that counts its calls and answers Fail (3).
uint8_t CountCritical(void* context, uint16_t /*error*/) {
  ++*static_cast<int*>(context);
  return 3;
}

TEST(DosFailures, EachErrnoHasItsDosErrorAndOnlyDeviceFailuresAreCritical) {
  const ErrnoCase cases[] = {
      {ENOENT, false, dos_codes::kFileNotFound, false},
      {ENOTDIR, false, dos_codes::kPathNotFound, false},
      {ELOOP, false, dos_codes::kPathNotFound, false},
      {EMFILE, false, dos_codes::kTooManyOpenFiles, false},
      {EACCES, true, dos_codes::kAccessDenied, false},
      // A read-only file system refuses like a read-only file, so that an open for
      // writing can fall back to reading.
      {EROFS, true, dos_codes::kAccessDenied, false},
      {EEXIST, true, dos_codes::kFileExists, false},
      {ENOSPC, true, dos_codes::kDiskFull, false},
      {EIO, false, dos_codes::kReadFault, true},
      {EIO, true, dos_codes::kWriteFault, true},
      {ENXIO, false, dos_codes::kDriveNotReady, true},
      {EPROTO, false, dos_codes::kGeneralFailure, true},
  };
  for (const ErrnoCase& c : cases) {
    harness::ScriptedPc pc;
    int calls = 0;
    pc.machine.dos.criticalError = {CountCritical, &calls};
    EXPECT_EQ(pc::DosErrorFromErrno(pc.machine, c.error, c.writing), c.dosError) << c.error;
    EXPECT_EQ(calls, c.critical ? 1 : 0) << c.error;
    // With no handler installed a critical error fails the call as if answered Fail.
    pc.machine.dos.criticalError = {};
    EXPECT_EQ(pc::DosErrorFromErrno(pc.machine, c.error, c.writing),
              c.critical ? dos_codes::kFailOnCriticalError : c.dosError)
        << c.error;
  }
}

}  // namespace
