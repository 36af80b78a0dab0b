// Saves of a table with its memo file, in each memo dialect: the pair on disk is always one
// save's table beside that save's memo file, the old pair or the new, never one of each.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run_data.h"
#include "pc/bios_keyboard.h"
#include "pc/keys.h"
#include "tests/commit/pair_fixture.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using pair_testing::kMemoDialects;
using pair_testing::MemoDialect;
using pair_testing::ReadFile;

class PairSave : public testing::TestWithParam<MemoDialect> {
 protected:
  PairSave() { pair_testing::WritePairs(GetParam()); }
  const MemoDialect& Dialect() const { return GetParam(); }
  std::string NewMemo() const { return std::string("NEW") + Dialect().extension; }

  harness::TempDir dir;
};

INSTANTIATE_TEST_SUITE_P(Dialects, PairSave, testing::ValuesIn(kMemoDialects),
                         pair_testing::DialectName);

// A host that lets key checks pass unasked as the terminal's does at a copy's pace: after
// the record loop it would let the next 65536 go by. Esc comes as the memo file's copy
// begins.
struct QuietHost : harness::ScriptedPc {
  void CheckKeys(pc::Machine& m) override {
    ScriptedPc::CheckKeys(m);
    if (!escSent && Row(23).find("Copying memo") != std::string::npos) {
      pc::PushKey(m, pc::kKeyEsc);
      escSent = true;
    }
    if (!pc::KeyWaiting(m)) m.quietKeyChecks = 1u << 16;
  }
  bool escSent = false;
};

TEST_P(PairSave, EscWhileTheMemoFileIsCopiedKeepsTheOldPair) {
  QuietHost pc;
  driver::RunData run{pc.machine};
  harness::SetRows(run, {{"NOTES", 'M', 10, 0}});
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
  EXPECT_TRUE(pc.escSent);
  EXPECT_EQ(ReadFile("NEW.DBF"), pair_testing::kOldTable);
  EXPECT_EQ(ReadFile(NewMemo()), pair_testing::kOldMemo);
  EXPECT_EQ(run.SaveStatus, 0);
}

// DBFILES at the least it takes, or below (taken as the least), still saves: a save holds
// the source and the target open at once.
TEST_P(PairSave, DbFilesAtItsLeastSaves) {
  for (const char* files : {"7", "6", "0"}) {
    SCOPED_TRACE(files);
    setenv("DBFILES", files, 1);
    harness::ScriptedPc pc;
    driver::RunData run{pc.machine};
    harness::SetRows(run, {{"NOTES", 'M', 10, 0}});
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
    unsetenv("DBFILES");
    EXPECT_EQ(run.SaveStatus, 0);
    // The same table but for the date of its last change (bytes 1 to 3).
    EXPECT_EQ(ReadFile("NEW.DBF").substr(4), ReadFile("OLD.DBF").substr(4));
    EXPECT_EQ(ReadFile(NewMemo()), ReadFile(std::string("OLD") + Dialect().extension));
  }
}

}  // namespace
