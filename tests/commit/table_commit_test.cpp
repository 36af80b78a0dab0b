// The commit of a save with a memo file: the old table and its memo file leave their names
// before the new ones come, and take them back should the new table fail to come, so a
// table never stands beside another's memo texts and a failed save costs nothing.
#include "commit/table_commit.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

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

std::string LastPart(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

class Commit : public testing::Test {
 protected:
  Commit() {
    mkdir("SUB", 0755);
    dir.Write("SUB/NEW.DBF", "old table");
    dir.Write("SUB/NEW.DBT", "old memo");
  }
  // The temporary table, then the temporary memo file, each with its bytes.
  void Begin() {
    ASSERT_EQ(target.Begin("SUB/NEW.DBF"), 0);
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
// and another of its name holds the old table: the memo file comes in, the table cannot.
TEST_F(Commit, ATableThatCannotComeLeavesTheOldTableWithItsOwnMemoFile) {
  Begin();
  std::filesystem::rename("SUB", "GONE");
  std::filesystem::remove_all("GONE");
  mkdir("SUB", 0755);
  dir.Write("SUB/NEW.DBF", "old table");
  dir.Write("SUB/NEW.DBT", "old memo");
  AddMemo();
  EXPECT_NE(target.Commit(), 0);
  target.Abandon();
  EXPECT_EQ(dir.Read("SUB/NEW.DBF"), "old table");
  EXPECT_EQ(dir.Read("SUB/NEW.DBT"), "old memo");
  EXPECT_EQ(harness::DirectoryNames(dir / "SUB"), (Names{"NEW.DBF", "NEW.DBT"}));
}

// An old table that a crash left under the name this save would put its own aside under
// (the process id, and so the name, came round again) is never written over.
TEST_F(Commit, NeverReplacesAnOldTableThatACrashLeft) {
  Begin();
  const std::string temp = LastPart(target.TableName());
  const std::string left = "SUB/" + temp.substr(0, temp.find('.')) + ".OLD";
  dir.Write(left, "the table before");
  AddMemo();
  EXPECT_NE(target.Commit(), 0);
  target.Abandon();
  EXPECT_EQ(dir.Read(left), "the table before");
  EXPECT_EQ(dir.Read("SUB/NEW.DBF"), "old table");
  EXPECT_EQ(dir.Read("SUB/NEW.DBT"), "old memo");
}

}  // namespace
