// A save in place of the Original that keeps its old pair as the backup, T.BAK and T.TBK, in
// the same swap, and its .CPG file, where it has one, as T.CBK: killed at each of its steps,
// or with a failure at each call of its commit, the table, its memo file and its .CPG file
// are the old ones beside the older backup, or the new ones beside a backup that is the old
// ones byte for byte, after the save and after the next run.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include "commit/own_names.h"
#include "commit/swap.h"
#include "commit/table_commit.h"
#include "dbase/code_pages.h"
#include "driver/field_load.h"
#include "driver/record_copier.h"
#include "driver/row_sources.h"
#include "driver/run_data.h"
#include "pc/keys.h"
#include "tests/commit/fault_calls.h"
#include "tests/harness/dialect_bytes.h"
#include "tests/harness/fat_volume.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using commit::SwapStep;
using harness::ReadFile;
using harness::Text;
using harness::WriteFile;
using Names = std::vector<std::string>;

// What the Original has and what its restructure makes: a memo file or none, each way.
struct Kind {
  const char* name;
  bool oldMemo;
  bool newMemo;
};
const Kind kKinds[] = {
    {"MemoToMemo", true, true},
    {"MemoToNone", true, false},
    {"NoneToMemo", false, true},
    {"NoneToNone", false, false},
};

const std::string kOlderTable = "the older backup's table";
const std::string kOlderMemo = "the older backup's memo file";
const std::string kOlderCodePage = "the older backup's code page";

struct Files {
  std::string table, memo, codePage, backupTable, backupMemo, backupCodePage;  // "": none
  bool operator==(const Files&) const = default;
};

std::string Read(const std::string& name) {
  return std::filesystem::exists(name) ? ReadFile(name) : "";
}

Files Now() {
  return {Read("T.DBF"), Read("T.DBT"), Read("T.CPG"), Read("T.BAK"), Read("T.TBK"), Read("T.CBK")};
}

void PrintTo(const Files& files, std::ostream* out) {
  *out << "table " << files.table.size() << " bytes, memo " << files.memo.size()
       << " bytes, code page \"" << files.codePage << "\", backup table "
       << files.backupTable.size() << " bytes, backup memo " << files.backupMemo.size()
       << " bytes, backup code page \"" << files.backupCodePage << "\"";
}

class InPlace : public testing::TestWithParam<std::tuple<Kind, bool, bool, harness::Volume>> {
 protected:
  const Kind& Pair() const { return std::get<0>(GetParam()); }
  bool OlderBackup() const { return std::get<1>(GetParam()); }
  // The table's code page named by a .CPG file beside it, 1252, which the save carries
  // into UTF-8 and so names anew.
  bool CodePage() const { return std::get<2>(GetParam()); }
  // Where the table is: a directory as any, or a file system as a USB stick's.
  harness::Volume Volume() const { return std::get<3>(GetParam()); }
  const std::string& Parent() {
    have_ = harness::PrepareVolume(Volume(), parent_, why_);
    return parent_;
  }
  void SetUp() override {
    if (!have_) GTEST_SKIP() << "No exFAT volume to save on: " << why_ << ".";
  }
  void TearDown() override { harness::RestoreCalls(); }

  // The Original, and the older backup when the case has one; nothing else.
  void Reset() {
    for (const std::string& name : harness::DirectoryNames(dir.path()))
      std::filesystem::remove_all(dir / name);
    harness::ThreeTable table;
    if (Pair().oldMemo) {
      table.version = 0x83;
      table.fields = {{"NAME", 'C', 8, 0}, {"NOTES", 'M', 10, 0}};
      table.records = {" Ada              1", " Bob              2"};
      WriteFile("T.DBT", harness::DbtFile({"first text", "second text"}, false));
    } else {
      table.fields = {{"NAME", 'C', 8, 0}, {"QTY", 'N', 3, 0}};
      table.records = {" Ada      1", " Bob     22"};
    }
    table.count = 2;
    WriteFile("T.DBF", Text(harness::Bytes(table)));
    if (OlderBackup()) {
      WriteFile("T.BAK", kOlderTable);
      WriteFile("T.TBK", kOlderMemo);
    }
    if (CodePage()) WriteFile("T.CPG", "1252");
    if (CodePage() && OlderBackup()) WriteFile("T.CBK", kOlderCodePage);
  }
  std::vector<harness::Field> Rows() const {
    std::vector<harness::Field> rows = {{"NAME", 'C', 12, 0}};
    if (Pair().oldMemo && Pair().newMemo) rows.push_back({"NOTES", 'M', 10, 0});
    if (!Pair().oldMemo) rows.push_back({"QTY", 'N', 5, 0});
    if (!Pair().oldMemo && Pair().newMemo) rows.push_back({"REMARK", 'M', 10, 0});
    return rows;
  }
  // The save in place, as F2 makes it (into UTF-8 where the table's .CPG file names 1252).
  void SaveInPlace(harness::ScriptedPc& pc, driver::RunData& run,
                   const std::vector<harness::Field>& rows) const {
    harness::SetRows(run, rows);
    for (int key = 0; key < 8; ++key) pc.Type(pc::kKeyEnter);
    run.SourceName = run.TargetName = "T.DBF";
    run.InPlace = true;
    if (CodePage()) {
      run.SourceCodePage = dbase::CodePageNumbered(1252);
      run.TargetCodePage = dbase::CodePageNamed("UTF-8");
    }
    harness::Save(run, "T.DBF", "T.DBF", driver::kTrue);
  }
  // The two pairs a save may leave, each with its backup: the old pair beside the older
  // backup, and the new one (as a save without a fault makes it) beside the old pair.
  void LearnThePairs() {
    Reset();
    old_ = Now();
    harness::ScriptedPc pc;
    driver::RunData run{pc.machine};
    SaveInPlace(pc, run, Rows());
    ASSERT_EQ(run.LastSave.status, 0) << run.MessageLine;
    new_ = Now();
    // The old pair is the backup, byte for byte; a memo file no new one replaced goes with it,
    // and the .CPG file that named its code page.
    EXPECT_EQ(new_.backupTable, old_.table);
    EXPECT_EQ(new_.backupMemo, old_.memo);
    EXPECT_EQ(new_.backupCodePage, old_.codePage);
    EXPECT_EQ(new_.codePage, CodePage() ? "UTF-8" : "");
    EXPECT_EQ(new_.memo.empty(), !Pair().newMemo);
    EXPECT_NE(new_.table, old_.table);
    Names left = {"T.BAK", "T.DBF"};
    if (Pair().newMemo) left.push_back("T.DBT");
    if (Pair().oldMemo) left.push_back("T.TBK");
    if (CodePage()) left.insert(left.end(), {"T.CBK", "T.CPG"});
    std::sort(left.begin(), left.end());
    EXPECT_EQ(harness::DirectoryNames(dir.path()), left);
  }
  const Files& Old() const { return old_; }
  const Files& New() const { return new_; }
  std::vector<std::string> Journals() const {
    std::vector<std::string> found;
    // A temporary file of an own name, where the file system has no files without one, is
    // the next save's to remove.
    for (const std::string& name : harness::DirectoryNames(dir.path())) {
      if (commit::IsOwnName(name.c_str()) && std::filesystem::is_directory(dir / name))
        found.push_back(name);
    }
    return found;
  }
  // The next run on the table, in place, as its start finishes a save cut short.
  static std::vector<std::string> NextRun() {
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "T.DBF", "T.DBF", told);
    return told;
  }

  bool have_ = false;
  std::string parent_, why_;
  harness::TempDir dir{Parent()};

 private:
  Files old_, new_;
};

std::string CaseName(
    const testing::TestParamInfo<std::tuple<Kind, bool, bool, harness::Volume>>& info) {
  return std::string(std::get<0>(info.param).name) +
         (std::get<1>(info.param) ? "OverAnOlderBackup" : "WithoutAnOlderBackup") +
         (std::get<2>(info.param) ? "WithACodePageFile" : "") +
         harness::VolumeName(std::get<3>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Pairs, InPlace,
                         testing::Combine(testing::ValuesIn(kKinds), testing::Bool(),
                                          testing::Bool(), testing::Values(harness::Volume::Local)),
                         CaseName);
// On a USB stick's file system, with the older backup and the .CPG files that make the
// most moves.
INSTANTIATE_TEST_SUITE_P(
    Stick, InPlace,
    testing::Combine(testing::ValuesIn(kKinds), testing::Values(true), testing::Values(true),
                     testing::Values(harness::Volume::WithoutLinksOrModes, harness::Volume::ExFat)),
    CaseName);

struct StepCase {
  SwapStep step;
  const char* name;
  bool newAfterKill;
};
const StepCase kSteps[] = {
    {SwapStep::Journal, "Journal", false},
    {SwapStep::NewPairWhole, "NewPairWhole", true},
    {SwapStep::OldPairAside, "OldPairAside", true},
    {SwapStep::MemoPlaced, "MemoPlaced", true},
    {SwapStep::SidecarPlaced, "SidecarPlaced", true},
    {SwapStep::TablePlaced, "TablePlaced", true},
    {SwapStep::BackupPlaced, "BackupPlaced", true},
};

TEST_P(InPlace, AKillAtAnyStepLeavesAWholePairWithItsBackupAfterTheNextRun) {
  ASSERT_NO_FATAL_FAILURE(LearnThePairs());
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    Reset();
    int stopped[2];
    ASSERT_EQ(pipe(stopped), 0);
    const std::vector<harness::Field> rows = Rows();
    const pid_t child = fork();
    if (child == 0) {
      close(stopped[0]);
      harness::ScriptedPc pc;
      driver::RunData run{pc.machine};
      run.SaveOptions.seam = [&](SwapStep at) {
        if (at != c.step) return;
        if (write(stopped[1], "s", 1) != 1) _exit(98);
        pause();
      };
      SaveInPlace(pc, run, rows);
      _exit(run.LastSave.status == 0 ? 0 : 1);
    }
    close(stopped[1]);
    char byte = 0;
    const bool reached = read(stopped[0], &byte, 1) == 1;
    close(stopped[0]);
    if (reached) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!reached) {
      // A swap without this step: the save ran to its end.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      EXPECT_EQ(Now(), New());
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> told = NextRun();
    EXPECT_EQ(Now(), c.newAfterKill ? New() : Old()) << testing::PrintToString(told);
    EXPECT_TRUE(Journals().empty());
  }
}

TEST_P(InPlace, AFailureAtAnyCallLeavesAWholePairWithItsBackup) {
  ASSERT_NO_FATAL_FAILURE(LearnThePairs());
  int tried = 0;
  for (const fault_testing::Act act :
       {fault_testing::Act::Fail, fault_testing::Act::FailFromThenOn}) {
    for (int at = 1;; ++at, ++tried) {
      SCOPED_TRACE((act == fault_testing::Act::Fail ? "fails at call " : "fails from call ") +
                   std::to_string(at));
      Reset();
      int result[2];
      ASSERT_EQ(pipe(result), 0);
      const std::vector<harness::Field> rows = Rows();
      const pid_t child = fork();
      if (child == 0) {
        close(result[0]);
        fault_testing::Install({at, act, -1, -1});
        harness::ScriptedPc pc;
        driver::RunData run{pc.machine};
        SaveInPlace(pc, run, rows);
        const int told[2] = {fault_testing::CallsMade() >= at, run.LastSave.status};
        _exit(write(result[1], told, sizeof told) == sizeof told ? 0 : 1);
      }
      close(result[1]);
      int told[2] = {0, -1};
      EXPECT_EQ(read(result[0], told, sizeof told), static_cast<ssize_t>(sizeof told));
      close(result[0]);
      int status = 0;
      waitpid(child, &status, 0);
      if (!told[0]) {
        EXPECT_EQ(told[1], 0);
        EXPECT_EQ(Now(), New());
        break;
      }
      // Whole after the save, or kept in the journal for the next run to finish.
      const Files after = Now();
      if (told[1] == 0) {
        EXPECT_EQ(after, New());
      } else if (Journals().empty()) {
        EXPECT_EQ(after, Old());
      }
      NextRun();
      const Files next = Now();
      EXPECT_TRUE(next == Old() || next == New()) << testing::PrintToString(next);
      EXPECT_TRUE(told[1] != 0 || next == New());
      EXPECT_TRUE(Journals().empty());
    }
  }
  std::cout << "calls tried: " << tried << "\n";
  RecordProperty("calls", tried);
  EXPECT_GT(tried, 20);
}

// A file that takes a backup's name during the save is another's: the save stops, the old
// pair and the older backup go back, and the file stays as it came.
TEST_P(InPlace, AFileThatTakesTheBackupsNameIsNeverReplaced) {
  ASSERT_NO_FATAL_FAILURE(LearnThePairs());
  for (const char* taken : {"T.BAK", "T.TBK", "T.CBK"}) {
    SCOPED_TRACE(taken);
    // A backup with no .CPG file takes no name of one.
    if (std::strcmp(taken, "T.CBK") == 0 && !CodePage()) continue;
    Reset();
    harness::ScriptedPc pc;
    driver::RunData run{pc.machine};
    run.SaveOptions.seam = [&](SwapStep at) {
      if (at != SwapStep::NewPairWhole) return;
      // Made while the file it replaces is there, so that it is another file.
      WriteFile("TAKEN.TMP", "another program's file");
      std::filesystem::rename("TAKEN.TMP", taken);
    };
    SaveInPlace(pc, run, Rows());
    EXPECT_NE(run.LastSave.status, 0);
    EXPECT_EQ(ReadFile(taken), "another program's file");
    Files expected = Old();
    (std::strcmp(taken, "T.BAK") == 0   ? expected.backupTable
     : std::strcmp(taken, "T.TBK") == 0 ? expected.backupMemo
                                        : expected.backupCodePage) = "another program's file";
    EXPECT_EQ(Now(), expected);
    EXPECT_TRUE(Journals().empty());
  }
}

}  // namespace
