// What a Linux failure becomes as a DOS error, and which ones go through interrupt 24h.
#include <gtest/gtest.h>

#include <cerrno>

#include "pc/dos_errors.h"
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
      {ENOENT, false, pc::kDosFileNotFound, false},
      {ENOTDIR, false, pc::kDosPathNotFound, false},
      {ELOOP, false, pc::kDosPathNotFound, false},
      {EMFILE, false, pc::kDosTooManyOpenFiles, false},
      {EACCES, true, pc::kDosAccessDenied, false},
      // A read-only file system refuses like a read-only file, so that an open for
      // writing can fall back to reading.
      {EROFS, true, pc::kDosAccessDenied, false},
      {EEXIST, true, pc::kDosFileExists, false},
      {ENOSPC, true, pc::kDosDiskFull, false},
      {EIO, false, pc::kDosReadFault, true},
      {EIO, true, pc::kDosWriteFault, true},
      {ENXIO, false, pc::kDosDriveNotReady, true},
      {EPROTO, false, pc::kDosGeneralFailure, true},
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
              c.critical ? pc::kDosFailOnCriticalError : c.dosError)
        << c.error;
  }
}

}  // namespace
