// DOS file handles, find-first, free space and critical errors.
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>

#include "pc/dos.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

// A write of no bytes sets the end of the file at the file pointer, the only way shown here to
// shorten an open file. After the eleven bytes the pointer goes to 5 and the empty write leaves
// "hello".
TEST(DosFiles, ReadWriteSeekAndCutWithAZeroWrite) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  auto& m = pc.machine;
  uint16_t h = 0;
  ASSERT_EQ(pc::DosCreateNew(m, "T.BIN", h), dos_codes::kOk);
  uint32_t done = 0;
  ASSERT_EQ(pc::DosWrite(m, h, "hello world", 11, done), dos_codes::kOk);
  EXPECT_EQ(done, 11u);
  uint64_t at = 0;
  ASSERT_EQ(pc::DosSeek(m, h, 5, pc::kSeekStart, at), dos_codes::kOk);
  ASSERT_EQ(pc::DosWrite(m, h, nullptr, 0, done), dos_codes::kOk);  // cuts at 5
  ASSERT_EQ(pc::DosSeek(m, h, 0, pc::kSeekEnd, at), dos_codes::kOk);
  EXPECT_EQ(at, 5u);
  char buffer[16] = {};
  ASSERT_EQ(pc::DosSeek(m, h, 1, pc::kSeekStart, at), dos_codes::kOk);
  // Asks for 16 bytes from offset 1 of a 5-byte file: a read that meets the end still succeeds and
  // reports the short count, here 4. The string is built from that count because the buffer gets
  // no terminator to rely on.
  ASSERT_EQ(pc::DosRead(m, h, buffer, sizeof buffer, done), dos_codes::kOk);
  EXPECT_EQ(std::string(buffer, done), "ello");
  EXPECT_EQ(pc::DosClose(m, h), dos_codes::kOk);
  // The first close gave the handle up, so its number must no longer be accepted.
  EXPECT_EQ(pc::DosClose(m, h), dos_codes::kInvalidHandle);
  // The name differs from T.BIN only in case, so create-new must see the existing file rather than
  // make a second one beside it.
  EXPECT_EQ(pc::DosCreateNew(m, "t.bin", h), dos_codes::kFileExists);
  EXPECT_EQ(pc::DosOpen(m, "NONE.BIN", pc::kDosRead, h), dos_codes::kFileNotFound);
  std::filesystem::create_directory("d");
  // The directory is found in spite of its case, and opening it is refused as access denied, not
  // reported as a missing file.
  EXPECT_EQ(pc::DosOpen(m, "D", pc::kDosRead, h), dos_codes::kAccessDenied);
}

// The handle keeps the file pointer, so a seek to where it already is needs no system
// call: reads and writes after every kind of move, a failed call included, still land
// where DOS would put them.
TEST(DosFiles, TransfersLandWhereTheFilePointerIs) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  auto& m = pc.machine;
  uint16_t h = 0;
  ASSERT_EQ(pc::DosCreateNew(m, "T.BIN", h), dos_codes::kOk);
  uint32_t done = 0;
  uint64_t at = 0;
  ASSERT_EQ(pc::DosWrite(m, h, "0123456789", 10, done), dos_codes::kOk);
  ASSERT_EQ(pc::DosSeek(m, h, 10, pc::kSeekStart, at), dos_codes::kOk);  // already there
  // The pointer stands at 10 after the first write, so this appends and leaves it at 12. The seek
  // by -4 then gives 8, and two bytes read from there are "89".
  ASSERT_EQ(pc::DosWrite(m, h, "ab", 2, done), dos_codes::kOk);
  ASSERT_EQ(pc::DosSeek(m, h, -4, pc::kSeekCurrent, at), dos_codes::kOk);
  EXPECT_EQ(at, 8u);
  char buffer[16] = {};
  ASSERT_EQ(pc::DosRead(m, h, buffer, 2, done), dos_codes::kOk);
  EXPECT_EQ(std::string(buffer, done), "89");
  ASSERT_EQ(pc::DosSeek(m, h, 10, pc::kSeekStart, at), dos_codes::kOk);  // already there
  // The pointer is at 10 again after the two-byte read, so only the "ab" appended earlier is left
  // to return.
  ASSERT_EQ(pc::DosRead(m, h, buffer, 16, done), dos_codes::kOk);
  EXPECT_EQ(std::string(buffer, done), "ab");
  ASSERT_EQ(pc::DosSeek(m, h, 3, pc::kSeekStart, at), dos_codes::kOk);
  ASSERT_EQ(pc::DosWrite(m, h, nullptr, 0, done), dos_codes::kOk);  // cuts at 3
  ASSERT_EQ(pc::DosSeek(m, h, 3, pc::kSeekStart, at), dos_codes::kOk);
  // The file is "012" after the cut, so this makes it "012x" and moves the pointer to 4.
  ASSERT_EQ(pc::DosWrite(m, h, "x", 1, done), dos_codes::kOk);
  // A target before the start of the file is refused. The handle's pointer must stay at 4, because
  // the next seek asks for exactly that place and may be skipped; a pointer spoiled here would put
  // the "y" elsewhere.
  EXPECT_EQ(pc::DosSeek(m, h, -1, pc::kSeekStart, at), dos_codes::kInvalidFunction);
  ASSERT_EQ(pc::DosSeek(m, h, 4, pc::kSeekStart, at), dos_codes::kOk);
  ASSERT_EQ(pc::DosWrite(m, h, "y", 1, done), dos_codes::kOk);
  ASSERT_EQ(pc::DosClose(m, h), dos_codes::kOk);
  ASSERT_EQ(pc::DosOpen(m, "T.BIN", pc::kDosWrite, h), dos_codes::kOk);
  // The refused read must not disturb the pointer or the handle: the seek and write that follow
  // still replace byte 0, turning "012xy" into "Z12xy".
  EXPECT_NE(pc::DosRead(m, h, buffer, 4, done), dos_codes::kOk) << "a handle opened to write only";
  ASSERT_EQ(pc::DosSeek(m, h, 0, pc::kSeekStart, at), dos_codes::kOk);
  ASSERT_EQ(pc::DosWrite(m, h, "Z", 1, done), dos_codes::kOk);
  ASSERT_EQ(pc::DosClose(m, h), dos_codes::kOk);
  EXPECT_EQ(dir.Read("T.BIN"), "Z12xy");
}

// The mask decides which kinds of entry can match, and the error tells why nothing did: an exact
// name that is absent is kFileNotFound, a pattern without a match is kNoMoreFiles, and a missing
// directory is kPathNotFound.
TEST(DosFiles, FindFirstFollowsTheAttributeMask) {
  harness::TempDir dir;
  dir.Write("plain.dbf", "12345");
  dir.Write(".hidden.dbf", "1");
  dir.Write("ro.dbf", "1");
  dir.Write("two words.dbf", "1");
  // The bare name reaches the file because the current directory is the one the TempDir writes
  // into; the later read-only check depends on it.
  chmod("ro.dbf", 0444);
  std::filesystem::create_directory("folder.dbf");
  harness::ScriptedPc pc;
  pc::DiskTransferArea area;
  // Find-first has no result parameter and reports through the area registered here, so the area
  // has to stay alive for as long as searches are made.
  pc::DosSetTransferArea(pc.machine, &area);
  struct {
    const char* name;
    // Plain files match under any mask in the table. The hidden file needs more than 0x00, and the
    // directory is found with 0x10 but not with 0x27, which lacks that bit.
    uint8_t mask;
    uint16_t error;
  } cases[] = {
      {"PLAIN.DBF", 0x27, dos_codes::kOk},
      {"P*.D?F", 0x27, dos_codes::kOk},
      {"*.*", 0x00, dos_codes::kOk},
      {".HIDDEN.DBF", 0x27, dos_codes::kOk},
      {".HIDDEN.DBF", 0x00, dos_codes::kFileNotFound},
      {"RO.DBF", 0x27, dos_codes::kOk},
      {"FOLDER.DBF", 0x27, dos_codes::kFileNotFound},
      {"FOLDER.DBF", 0x10, dos_codes::kOk},
      {"NONE.DBF", 0x27, dos_codes::kFileNotFound},
      {"X*.DBF", 0x27, dos_codes::kNoMoreFiles},
      {"NODIR\\A.DBF", 0x27, dos_codes::kPathNotFound},
      {"TWO\xFFWORDS.DBF", 0x27, dos_codes::kOk},  // 0FFh: a blank inside a name
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pc::DosFindFirst(pc.machine, c.name, c.mask), c.error) << c.name;
  }
  ASSERT_EQ(pc::DosFindFirst(pc.machine, "plain.DBF", 0x27), dos_codes::kOk);
  // The area holds the spelling on disk, not the one asked for, and the size is the five bytes
  // written above.
  EXPECT_EQ(area.Name(), "plain.dbf");
  EXPECT_EQ(area.Size(), 5u);
  ASSERT_EQ(pc::DosFindFirst(pc.machine, "RO.DBF", 0x27), dos_codes::kOk);
  EXPECT_TRUE(area.Attribute() & pc::kAttrReadOnly);
}

// Without write permission a file is read-only to everybody, root included, as the DOS
// attribute is: it may be read but not written, and not created over.
TEST(DosFiles, AReadOnlyFileIsNeitherWrittenNorCreatedOver) {
  harness::TempDir dir;
  dir.Write("ro.dbf", "keep");
  chmod("ro.dbf", 0444);
  harness::ScriptedPc pc;
  auto& m = pc.machine;
  uint16_t h = 0;
  EXPECT_EQ(pc::DosOpen(m, "RO.DBF", pc::kDosReadWrite, h), dos_codes::kAccessDenied);
  EXPECT_EQ(pc::DosOpen(m, "RO.DBF", pc::kDosWrite, h), dos_codes::kAccessDenied);
  // Creating over an existing file would empty it, so the refusal has to come before the file is
  // touched; the last check of the contents proves that it does.
  EXPECT_EQ(pc::DosCreate(m, "RO.DBF", h), dos_codes::kAccessDenied);
  ASSERT_EQ(pc::DosOpen(m, "RO.DBF", pc::kDosRead, h), dos_codes::kOk);
  EXPECT_EQ(pc::DosClose(m, h), dos_codes::kOk);
  EXPECT_EQ(dir.Read("ro.dbf"), "keep");
}

TEST(DosFiles, CriticalErrorGoesToTheInstalledHandler) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  struct Seen {
    int calls = 0;
    uint16_t error = 0;
  } seen;
  // The handler captures nothing and reaches its counters through the context pointer registered
  // with it, so that object must outlive the calls made while the handler is installed.
  pc::DosSetCriticalErrorVector(pc.machine, {[](void* c, uint16_t e) -> uint8_t {
                                               auto* s = static_cast<Seen*>(c);
                                               ++s->calls;
                                               s->error = e;
                                               return 0;
                                             },
                                             &seen});
  pc.machine.dos.failNextWithCriticalError = true;
  // With a handler installed the caller gets the device error itself, the same value the handler
  // was given.
  EXPECT_EQ(pc::DosFindFirst(pc.machine, "*.*", 0x27), dos_codes::kDriveNotReady);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.error, dos_codes::kDriveNotReady);
  // Without a handler the call fails as if the user had answered "Fail".
  pc::DosSetCriticalErrorVector(pc.machine, {});
  // The request to fail is used up by one call, so it is set again for the create.
  pc.machine.dos.failNextWithCriticalError = true;
  uint16_t h = 0;
  EXPECT_EQ(pc::DosCreate(pc.machine, "X", h), dos_codes::kFailOnCriticalError);
}

// A directory the disk cannot read: the kernel fails every open of a directory with EIO
// (a seccomp filter in a child process), so find-first meets a read fault, a critical
// error, and asks the handler about it once.
TEST(DosFiles, FindFirstAsksTheHandlerOnceForADirectoryTheDiskCannotRead) {
#if defined(__x86_64__)
  // System call numbers differ between architectures, so the filter compares this value before it
  // trusts the number.
  constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
  constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
  GTEST_SKIP() << "no seccomp filter written for this machine";
  // Never used at run time, since the skip returns first; it lets the rest of the test compile.
  constexpr uint32_t kArch = 0;
#endif
  harness::TempDir dir;
  harness::ScriptedPc pc;
  int calls = 0;
  pc::DosSetCriticalErrorVector(pc.machine, {[](void* c, uint16_t) -> uint8_t {
                                               ++*static_cast<int*>(c);
                                               return 3;  // Fail
                                             },
                                             &calls});
  // An installed seccomp filter cannot be removed, so it goes into a child; in the test process it
  // would break directory opens for every later test.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Jump distances count from the next instruction. A wrong architecture skips 5, another system
    // call skips 3, and an open without O_DIRECTORY skips 1, and all three land on the final
    // ALLOW. Only an openat with O_DIRECTORY falls through to EIO. Inserting an instruction means
    // recounting these distances.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 0, 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        // The open flags, the low half of openat's third argument.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // The no-new-privileges flag must be set first, or the kernel refuses a filter from a process
    // without privileges.
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
      ::_exit(255);
    }
    // The child counts in its own copy of the variable, so both results travel in the exit status:
    // calls in the top two bits, error in the low six. One call and error 30 exit as 64 + 30 = 94.
    // The value 255 is kept for a refused filter and would otherwise mean three calls with error
    // 63.
    const uint16_t error = pc::DosFindFirst(pc.machine, "*.*", 0x27);
    ::_exit(calls << 6 | (error & 63));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code, so this must hold before the status is taken
  // apart.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 255) << "seccomp refused";
  EXPECT_EQ(WEXITSTATUS(status) & 63, dos_codes::kReadFault);
  EXPECT_EQ(WEXITSTATUS(status) >> 6, 1) << "calls of the handler";
}

// Drive 0 is the current drive and 3 is C:, while the extended call takes a path and so can
// measure another file system, here the one under /dev/shm.
TEST(DosFiles, FreeSpaceIsTheFullCountOfTheRightFileSystem) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  pc::FreeSpace current, lettered, byPath;
  ASSERT_EQ(pc::DosGetFreeSpace(pc.machine, 0, current), dos_codes::kOk);
  ASSERT_EQ(pc::DosGetFreeSpace(pc.machine, 3, lettered), dos_codes::kOk);
  ASSERT_EQ(pc::DosGetExtendedFreeSpace(pc.machine, "/dev/shm/", byPath), dos_codes::kOk);
  EXPECT_GT(current.availableClusters, 0u);
  EXPECT_EQ(current.bytesPerSector, 512u);
  EXPECT_EQ(pc::DosGetExtendedFreeSpace(pc.machine, "NOWHERE/", byPath), dos_codes::kPathNotFound);
  // Drive numbers count from 1 for A:, so 40 lies past the last letter.
  EXPECT_EQ(pc::DosGetFreeSpace(pc.machine, 40, current), dos_codes::kInvalidDrive);
}

}  // namespace
