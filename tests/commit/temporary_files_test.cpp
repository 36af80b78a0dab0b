// Temporary files: held by their descriptor from creation to their place, with nothing
// left behind, both where the file system makes files without a name and where they
// have one.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "commit/temporary_files.h"
#include "pc/dos.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

std::string LastPart(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// Both ways: without a name (O_TMPFILE) and by name.
class Temporary : public testing::TestWithParam<bool> {
 protected:
  bool Named() const { return GetParam(); }
  // The directory's entries while the temporary files are open.
  Names WhileOpen(std::initializer_list<std::string> temporaries, Names others) {
    if (Named()) {
      for (const std::string& t : temporaries) others.push_back(LastPart(t));
    }
    std::sort(others.begin(), others.end());
    return others;
  }
  // A temporary file's slot; its name in `name`.
  int Create(const std::string& directory, std::string& name) {
    int slot = -1;
    EXPECT_EQ(commit::CreateTemporary(pc.machine, directory, Named(), slot, name), dos_codes::kOk);
    return slot;
  }
  int Create(const std::string& directory = "") {
    std::string name;
    return Create(directory, name);
  }
  void Write(int slot, const std::string& bytes) {
    uint16_t handle = 0;
    ASSERT_EQ(
        pc::DosOpenDescriptor(pc.machine, commit::TemporaryDescriptor(slot), pc::kDosWrite, handle),
        dos_codes::kOk);
    uint32_t done = 0;
    pc::DosWrite(pc.machine, handle, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
    pc::DosClose(pc.machine, handle);
  }

  harness::TempDir dir;
  harness::ScriptedPc pc;
};

INSTANTIATE_TEST_SUITE_P(Ways, Temporary, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& way) {
                           return std::string(way.param ? "ByName" : "WithoutName");
                         });

TEST_P(Temporary, GoesWhenPlacedDeletedOrOnASignal) {
  dir.Write("target.dbf", "old");
  std::string renamedName, deletedName, signalledName;
  const int renamed = Create("", renamedName);
  const int deleted = Create(dir.path(), deletedName);
  Create(dir.path() + "/", signalledName);
  EXPECT_NE(renamedName, deletedName);
  EXPECT_EQ(harness::DirectoryNames(dir.path()),
            WhileOpen({renamedName, deletedName, signalledName}, {"target.dbf"}));
  Write(renamed, "new table");
  ASSERT_EQ(commit::PlaceTemporary(pc.machine, renamed, "target.dbf"), dos_codes::kOk);
  EXPECT_EQ(dir.Read("target.dbf"), "new table");
  commit::DeleteTemporary(deleted);
  commit::RemoveTemporaryFiles();  // as the signal handler does
  EXPECT_EQ(harness::DirectoryNames(dir.path()), (Names{"target.dbf"}));
}

// A link put in place of the temporary file's name, by someone who may write the
// directory, is neither written through, nor given permissions, nor saved as the table.
// A file without a name is saved all the same; one whose name was taken away can no
// longer be, and the rename fails with nothing put in place.
TEST_P(Temporary, ALinkPlantedAtItsNameIsNotFollowed) {
  const mode_t mask = umask(022);
  dir.Write("victim", "secret");
  chmod("victim", 0600);
  std::string name;
  const int slot = Create("", name);
  std::filesystem::remove(name);
  std::filesystem::create_symlink("victim", name);
  Write(slot, "the table");
  struct stat st {};
  if (Named()) {
    EXPECT_NE(commit::PlaceTemporary(pc.machine, slot, "NEW.DBF"), dos_codes::kOk);
    commit::DeleteTemporary(slot);
    EXPECT_FALSE(dir.Exists("NEW.DBF"));
  } else {
    ASSERT_EQ(commit::PlaceTemporary(pc.machine, slot, "NEW.DBF"), dos_codes::kOk);
    ASSERT_EQ(lstat("NEW.DBF", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(dir.Read("NEW.DBF"), "the table");
  }
  EXPECT_EQ(dir.Read("victim"), "secret");
  ASSERT_EQ(stat("victim", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  umask(mask);
}

mode_t PermissionsOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// A temporary file is private while it is written; renamed over a table it takes that
// table's owner, group and permissions, renamed to a new name those of any new file.
TEST_P(Temporary, TakesTheOwnerGroupAndPermissionsOfTheFileItReplaces) {
  const mode_t mask = umask(022);
  dir.Write("private.dbf", "old");
  chmod("private.dbf", 0640);
  // Root may give a file to anybody: the replaced table's owner and group stay.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("private.dbf", 4321, 4322), 0);
  }
  const int replacing = Create();
  struct stat st {};
  ASSERT_EQ(fstat(commit::TemporaryDescriptor(replacing), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  const int making = Create();
  ASSERT_EQ(commit::PlaceTemporary(pc.machine, replacing, "private.dbf"), dos_codes::kOk);
  EXPECT_EQ(PermissionsOf("private.dbf"), 0640u);
  if (root) {
    ASSERT_EQ(stat("private.dbf", &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  ASSERT_EQ(commit::PlaceTemporary(pc.machine, making, "NEW.DBF"), dos_codes::kOk);
  EXPECT_EQ(PermissionsOf("NEW.DBF"), 0644u);
  // A file of the user's own keeps its permissions when it is renamed.
  chmod("NEW.DBF", 0600);
  ASSERT_EQ(pc::DosRename(pc.machine, "NEW.DBF", "OTHER.DBF"), dos_codes::kOk);
  EXPECT_EQ(PermissionsOf("OTHER.DBF"), 0600u);
  umask(mask);
}

// A process killed with its temporary file open: without a name nothing is left; by name
// the file stays until a later temporary file in the directory finds its process gone.
// A file of a process that still runs (here init, process 1) stays.
TEST_P(Temporary, AKilledProcessLeavesNothingForLong) {
  dir.Write("FC00000100.TMP", "init's");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    harness::ScriptedPc own;
    int slot = 0;
    std::string name;
    if (commit::CreateTemporary(own.machine, "", Named(), slot, name) != dos_codes::kOk) _exit(1);
    if (write(commit::TemporaryDescriptor(slot), "half a table", 12) != 12) _exit(1);
    if (write(ready[1], "r", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "FC%06X", static_cast<unsigned>(child));
  const Names left = harness::DirectoryNames(dir.path());
  ASSERT_EQ(left.size(), Named() ? 2u : 1u);
  if (Named()) {
    EXPECT_EQ(left[1].rfind(prefix, 0), 0u) << left[1];
  }
  // A kill in the middle of a commit leaves its private directory with the link in it.
  const std::string placing = std::string(prefix) + "FF.TMP";
  ASSERT_EQ(mkdir((dir / placing).c_str(), 0700), 0);
  dir.Write(placing + "/TABLE", "a whole table");
  std::string later;
  const int slot = Create("", later);
  EXPECT_EQ(harness::DirectoryNames(dir.path()), WhileOpen({later}, {"FC00000100.TMP"}));
  commit::DeleteTemporary(slot);
}

// The clean-up takes only what this program leaves: names of exactly its form, plain files
// and directories of mode 0700. Process FFFFFF is past any process id Linux gives, so a
// file of its name is always stale; names that only look like one stay, as do directories
// others may write.
TEST(StaleTemporaries, OnlyNamesOfTheProgramsOwnFormGo) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  const Names kept = {"FC 0FFFFF0.TMP", "FC0xFFFF00.TMP", "FCFFFFFE00.TMP", "FCffffff00.TMP",
                      "fcFFFFFF00.TMP"};
  for (const std::string& name : kept) {
    if (name == "FCFFFFFE00.TMP") {
      ASSERT_EQ(mkdir(name.c_str(), 0755), 0);
      dir.Write(name + "/TABLE", "somebody's table");
    } else {
      dir.Write(name, "somebody's file");
    }
  }
  dir.Write("FCFFFFFF00.TMP", "a stale table");
  ASSERT_EQ(mkdir("FCFFFFFF01.TMP", 0700), 0);
  dir.Write("FCFFFFFF01.TMP/TABLE", "a stale commit");
  int slot = 0;
  std::string name;
  ASSERT_EQ(commit::CreateTemporary(pc.machine, "", false, slot, name), dos_codes::kOk);
  commit::DeleteTemporary(slot);
  EXPECT_EQ(harness::DirectoryNames(dir.path()), kept);
  EXPECT_EQ(dir.Read("FCFFFFFE00.TMP/TABLE"), "somebody's table");
}

}  // namespace
