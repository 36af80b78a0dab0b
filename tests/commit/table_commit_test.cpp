// The commit of a save: the new table and its memo file come together, the old ones go
// together, a failed commit costs nothing, and the new files are the user's as the old were.
#include "commit/table_commit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "commit/own_names.h"
#include "pc/dos.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

void Write(pc::Machine& machine, uint16_t handle, const std::string& bytes) {
  uint32_t done = 0;
  pc::DosWrite(machine, handle, bytes.data(), static_cast<uint32_t>(bytes.size()), done);
  pc::DosClose(machine, handle);
}

mode_t PermissionsOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class Commit : public testing::Test {
 protected:
  Commit() {
    mkdir("SUB", 0755);
    dir.Write("SUB/NEW.DBF", "old table");
    dir.Write("SUB/NEW.DBT", "old memo");
  }
  // The temporary table, then the temporary memo file, each with its bytes.
  void Begin(const std::string& name = "SUB/NEW.DBF") {
    ASSERT_EQ(target.Begin(name), 0);
    uint16_t handle = 0;
    ASSERT_EQ(pc::DosOpenDescriptor(pc.machine, target.TableDescriptor(), pc::kDosWrite, handle),
              dos_codes::kOk);
    Write(pc.machine, handle, "new table");
  }
  void AddMemo() {
    uint16_t handle = 0;
    ASSERT_EQ(target.AddMemo(".DBT", handle), 0);
    Write(pc.machine, handle, "new memo");
  }

  harness::TempDir dir;
  harness::ScriptedPc pc;
  commit::TableCommit target{pc.machine};
};

TEST_F(Commit, PutsTheNewMemoFileAndTableInPlaceAndTheOldOnesAway) {
  Begin();
  AddMemo();
  ASSERT_EQ(target.Commit(), 0);
  EXPECT_EQ(dir.Read("SUB/NEW.DBF"), "new table");
  EXPECT_EQ(dir.Read("SUB/NEW.DBT"), "new memo");
  EXPECT_EQ(harness::DirectoryNames(dir / "SUB"), (Names{"NEW.DBF", "NEW.DBT"}));
}

// An old table and memo file spelled in small letters keep their spelling, so the two names
// still match each other.
TEST_F(Commit, KeepsTheSpellingOfTheOldNames) {
  std::filesystem::rename("SUB/NEW.DBF", "SUB/new.dbf");
  std::filesystem::rename("SUB/NEW.DBT", "SUB/new.dbt");
  Begin();
  AddMemo();
  ASSERT_EQ(target.Commit(), 0);
  EXPECT_EQ(harness::DirectoryNames(dir / "SUB"), (Names{"new.dbf", "new.dbt"}));
  EXPECT_EQ(dir.Read("SUB/new.dbf"), "new table");
}

// The directory the table is written in is moved away and removed while the save runs,
// and another of its name holds the old table: nothing of the save comes into it.
TEST_F(Commit, ATableThatCannotComeLeavesTheOldTableWithItsOwnMemoFile) {
  Begin();
  AddMemo();
  std::filesystem::rename("SUB", "GONE");
  std::filesystem::remove_all("GONE");
  mkdir("SUB", 0755);
  dir.Write("SUB/NEW.DBF", "old table");
  dir.Write("SUB/NEW.DBT", "old memo");
  EXPECT_NE(target.Commit(), 0);
  target.Abandon();
  EXPECT_EQ(dir.Read("SUB/NEW.DBF"), "old table");
  EXPECT_EQ(dir.Read("SUB/NEW.DBT"), "old memo");
  EXPECT_EQ(harness::DirectoryNames(dir / "SUB"), (Names{"NEW.DBF", "NEW.DBT"}));
}

// A directory of the commit's own form that another run holds (its save in progress) is
// neither finished nor removed, and this save goes on beside it.
TEST_F(Commit, LeavesTheSwapOfASaveInProgressAlone) {
  const int sub = open("SUB", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  commit::OwnName busy;
  const int held = commit::MakeOwnEntry(sub, true, busy);
  ASSERT_GE(held, 0);
  dir.Write("SUB/" + std::string(busy.data()) + "/NAMES", std::string("NEW.DBF\0NEW.DBT\0\0", 17));
  dir.Write("SUB/" + std::string(busy.data()) + "/NEW-TABLE", "another's table");
  Begin();
  AddMemo();
  ASSERT_EQ(target.Commit(), 0);
  EXPECT_EQ(dir.Read("SUB/NEW.DBF"), "new table");
  EXPECT_EQ(dir.Read("SUB/" + std::string(busy.data()) + "/NEW-TABLE"), "another's table");
  close(held);
  close(sub);
}

// A directory the user may not write to: the save is refused as DOS refuses it, access
// denied, and leaves nothing. Root may write anywhere, so the child saves as nobody.
TEST(CommitDirectory, ADirectoryTheUserMayNotWriteToIsAccessDenied) {
  harness::TempDir dir;
  chmod(dir.path().c_str(), 0755);
  mkdir("RO", 0755);
  dir.Write("RO/NEW.DBF", "old table");
  chmod("RO", 0555);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    harness::ScriptedPc pc;
    commit::TableCommit target(pc.machine);
    _exit(target.Begin("RO/NEW.DBF"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), dos_codes::kAccessDenied);
  EXPECT_EQ(harness::DirectoryNames(dir / "RO"), (Names{"NEW.DBF"}));
  chmod("RO", 0755);
}

// A link put in place of the temporary file's name, by someone who may write the directory,
// is neither written through, nor given permissions, nor saved as the table. A file
// without a name is saved all the same; one whose name was taken away can no longer be.
TEST(CommitNamed, ALinkPlantedAtTheTemporarysNameIsNotFollowed) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    harness::TempDir dir;
    harness::ScriptedPc pc;
    const mode_t mask = umask(022);
    dir.Write("victim", "secret");
    chmod("victim", 0600);
    commit::CommitOptions options;
    options.namedTemporaries = named;
    commit::TableCommit target(pc.machine, options);
    ASSERT_EQ(target.Begin("NEW.DBF"), 0);
    if (named) {
      std::filesystem::remove(target.TableName());
      std::filesystem::create_symlink("victim", target.TableName());
    }
    ASSERT_EQ(write(target.TableDescriptor(), "the table", 9), 9);
    if (named) {
      EXPECT_NE(target.Commit(), 0);
      EXPECT_FALSE(dir.Exists("NEW.DBF"));
    } else {
      ASSERT_EQ(target.Commit(), 0);
      struct stat st {};
      ASSERT_EQ(lstat("NEW.DBF", &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0644u);
      EXPECT_EQ(dir.Read("NEW.DBF"), "the table");
    }
    EXPECT_EQ(dir.Read("victim"), "secret");
    EXPECT_EQ(PermissionsOf("victim"), 0600u);
    umask(mask);
  }
}

// A temporary file is private while it is written; put over a table it takes that table's
// owner, group and permissions, put under a new name those of any new file.
TEST(CommitAttributes, TheNewTableTakesTheOwnerGroupAndPermissionsOfTheOld) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  const mode_t mask = umask(022);
  dir.Write("private.dbf", "old");
  chmod("private.dbf", 0640);
  // Root may give a file to anybody: the replaced table's owner and group stay.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("private.dbf", 4321, 4322), 0);
  }
  pc.machine.dos.commandTail = "old.dbf private";
  commit::TableCommit replacing(pc.machine);
  ASSERT_EQ(replacing.Begin("PRIVATE"), 0);
  struct stat st {};
  ASSERT_EQ(fstat(replacing.TableDescriptor(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  ASSERT_EQ(replacing.Commit(), 0);
  EXPECT_EQ(PermissionsOf("private.dbf"), 0640u);
  if (root) {
    ASSERT_EQ(stat("private.dbf", &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
  }
  commit::TableCommit making(pc.machine);
  ASSERT_EQ(making.Begin("NEW.DBF"), 0);
  ASSERT_EQ(making.Commit(), 0);
  EXPECT_EQ(PermissionsOf("NEW.DBF"), 0644u);
  umask(mask);
}

}  // namespace
