// FileExists and FreeDiskBytes: what counts as a file, which disk is measured.
#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "pc/dos.h"
#include "screen/dos_checks.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

// The answer is -1 for yes and 0 for no. Wildcards count as found when some file matches, hidden
// files count, and directories, an empty name and a missing path do not.
TEST(FileExists, FindsFilesNotDirectories) {
  harness::TempDir dir;
  dir.Write("old.dbf", "x");
  dir.Write(".hidden", "x");
  std::filesystem::create_directory("folder");
  // 60 letters and "/OLD.DBF" make 68 characters, and the file must still be found.
  const std::string longPath = std::string(60, 'L') + "/OLD.DBF";  // past DOS's 64
  std::filesystem::create_directory(std::string(60, 'L'));
  dir.Write(longPath, "x");
  harness::ScriptedPc pc;
  struct {
    std::string name;
    int16_t exists;
  } cases[] = {
      {"OLD.DBF", -1},       {"old.dbf", -1},
      {"*.DBF", -1},         {"O?D.*", -1},
      {".HIDDEN", -1},       {"FOLDER", 0},
      {"NEW.DBF", 0},        {"", 0},
      {"NODIR\\OLD.DBF", 0}, {std::string(65, 'A'), 0},
      {longPath, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(screen::FileExists(pc.machine, c.name), c.exists) << c.name;
}

TEST(FileExists, ADriveThatFailsReadsAsNoFileAndTheHandlerComesBack) {
  harness::TempDir dir;
  dir.Write("old.dbf", "x");
  harness::ScriptedPc pc;
  pc::DiskTransferArea callers;
  pc::DosSetTransferArea(pc.machine, &callers);
  // The handler's context is used only as a mark, to recognise the caller's handler when it is
  // read back.
  pc::DosSetCriticalErrorVector(pc.machine, {[](void*, uint16_t) -> uint8_t { return 3; }, &pc});
  pc.machine.dos.failNextWithCriticalError = true;
  EXPECT_EQ(screen::FileExists(pc.machine, "OLD.DBF"), 0);
  EXPECT_EQ(pc::DosGetCriticalErrorVector(pc.machine).context, &pc);
  // The check searches with a transfer area of its own choosing at most for the length of the
  // call; the caller's must be in place again even after a failure.
  EXPECT_EQ(pc.machine.dos.transferArea, &callers);
  // The forced failure is spent, so the same name is now found; the earlier 0 came from the drive
  // and not from the name.
  EXPECT_EQ(screen::FileExists(pc.machine, "OLD.DBF"), -1);
}

TEST(FreeDiskBytes, MeasuresTheDiskThatWillHoldTheTarget) {
  harness::TempDir dir;
  std::filesystem::create_directory("sub");
  harness::ScriptedPc pc;
  // The keyword is needed because a function has the same name as the type.
  struct statvfs here;
  ASSERT_EQ(statvfs(".", &here), 0);
  const int64_t expected =
      static_cast<int64_t>(here.f_bavail) * static_cast<int64_t>(here.f_frsize);
  // Within a few blocks: other programs use the disk meanwhile.
  const int64_t slack = 64 * static_cast<int64_t>(here.f_frsize) * 1024;
  // Nothing, a bare letter, a letter with a colon and a directory in either case all lead to the
  // file system of the current directory, so one expected value serves for all.
  for (const char* drive : {"", "c", "C", "C:", "sub/", "SUB\\"}) {
    EXPECT_NEAR(static_cast<double>(screen::FreeDiskBytes(pc.machine, drive)),
                static_cast<double>(expected), static_cast<double>(slack))
        << drive;
  }
  struct statvfs shm;
  // Only a different file system can show that the path decides which disk is measured, so the
  // check is left out where /dev/shm is absent or the same.
  if (statvfs("/dev/shm", &shm) == 0 && shm.f_fsid != here.f_fsid) {
    const int64_t other = static_cast<int64_t>(shm.f_bavail) * static_cast<int64_t>(shm.f_frsize);
    EXPECT_NEAR(static_cast<double>(screen::FreeDiskBytes(pc.machine, "/dev/shm/")),
                static_cast<double>(other), static_cast<double>(slack));
  }
}

}  // namespace
