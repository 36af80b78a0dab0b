// The swap of a pair, with its .CPG file or without, stopped at each of its steps: a signal
// there waits for the swap to end, and a kill there leaves a journal that the next run
// finishes, so that the pair under the target's names is always one save's, the old or the
// new, its .CPG file too.
#include "commit/swap.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "commit/table_commit.h"
#include "commit/temporary_files.h"
#include "pc/dos.h"
#include "tests/harness/fat_volume.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using commit::SwapStep;
using Names = std::vector<std::string>;

const std::string kNewTable = harness::OneValueTable("new table");

extern "C" void LeaveAsTheTerminalDoes(int) {
  commit::RemoveTemporaryFiles();
  _exit(3);
}

struct StepCase {
  SwapStep step;
  const char* name;
  bool newAfterKill;  // the pair the next run finds after a kill at this step
  bool told;          // whether it says it finished a save
};
const StepCase kSteps[] = {
    {SwapStep::Journal, "Journal", false, false},
    {SwapStep::NewPairWhole, "NewPairWhole", true, true},
    {SwapStep::OldPairAside, "OldPairAside", true, true},
    {SwapStep::MemoPlaced, "MemoPlaced", true, true},
    {SwapStep::SidecarPlaced, "SidecarPlaced", true, true},
    {SwapStep::TablePlaced, "TablePlaced", true, false},
};

class Swap : public testing::TestWithParam<std::tuple<const char*, bool, harness::Volume>> {
 protected:
  const char* Extension() const { return std::get<0>(GetParam()); }
  bool CodePage() const { return std::get<1>(GetParam()); }
  const std::string& Parent() {
    have = harness::PrepareVolume(std::get<2>(GetParam()), parent, why);
    return parent;
  }
  void SetUp() override {
    if (!have) GTEST_SKIP() << "No exFAT volume to save on: " << why << ".";
  }
  void TearDown() override { harness::RestoreCalls(); }
  std::string Memo() const { return std::string("NEW") + Extension(); }
  Names Left() const {
    return CodePage() ? Names{"NEW.CPG", "NEW.DBF", Memo()} : Names{"NEW.DBF", Memo()};
  }
  // A save of the new table with "new memo" over the old pair, in a child that stops at
  // `step` until it is told to go on, with the terminal's way of leaving on SIGTERM.
  pid_t StartSave(SwapStep step) {
    dir.Write("NEW.DBF", "old table");
    dir.Write(Memo(), "old memo");
    if (CodePage()) dir.Write("NEW.CPG", "old code page");
    if (pipe(stopped) != 0 || pipe(go) != 0) return -1;
    const pid_t child = fork();
    if (child != 0) return child;
    signal(SIGTERM, LeaveAsTheTerminalDoes);
    harness::ScriptedPc pc;
    commit::CommitOptions options;
    options.seam = [&](SwapStep at) {
      if (at != step) return;
      char byte = 's';
      if (write(stopped[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(98);
    };
    commit::TableCommit save(pc.machine, options);
    uint16_t handle = 0;
    if (save.Begin("NEW.DBF") != 0 ||
        write(save.TableDescriptor(), kNewTable.data(), kNewTable.size()) !=
            static_cast<ssize_t>(kNewTable.size()) ||
        save.AddMemo(Extension(), handle) != 0) {
      _exit(97);
    }
    const std::string codePage = "new code page";
    if (CodePage() && save.AddSidecar(&codePage) != 0) _exit(95);
    uint32_t done = 0;
    pc::DosWrite(pc.machine, handle, "new memo", 8, done);
    pc::DosClose(pc.machine, handle);
    _exit(save.Commit() == 0 ? 0 : 96);
  }
  void WaitUntilStopped() {
    char byte = 0;
    ASSERT_EQ(read(stopped[0], &byte, 1), 1);
  }
  int Wait(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }
  void ExpectPair(bool isNew) {
    EXPECT_EQ(dir.Read("NEW.DBF"), isNew ? kNewTable : std::string("old table"));
    EXPECT_EQ(dir.Read(Memo()), isNew ? "new memo" : "old memo");
    if (CodePage()) {
      EXPECT_EQ(dir.Read("NEW.CPG"), isNew ? "new code page" : "old code page");
    }
  }

  bool have = false;
  std::string parent, why;
  harness::TempDir dir{Parent()};
  int stopped[2] = {-1, -1};
  int go[2] = {-1, -1};
};

using SwapCase = std::tuple<const char*, bool, harness::Volume>;
std::string SwapCaseName(const testing::TestParamInfo<SwapCase>& memo) {
  return std::string(std::get<0>(memo.param) + 1) +
         (std::get<1>(memo.param) ? "WithACodePageFile" : "") +
         harness::VolumeName(std::get<2>(memo.param));
}
INSTANTIATE_TEST_SUITE_P(MemoFiles, Swap,
                         testing::Combine(testing::Values(".DBT", ".FPT"), testing::Bool(),
                                          testing::Values(harness::Volume::Local)),
                         SwapCaseName);
// On a USB stick's file system.
INSTANTIATE_TEST_SUITE_P(Stick, Swap,
                         testing::Combine(testing::Values(".DBT"), testing::Bool(),
                                          testing::Values(harness::Volume::WithoutLinksOrModes,
                                                          harness::Volume::ExFat)),
                         SwapCaseName);

TEST_P(Swap, ASignalAtAnyStepWaitsForTheSwapToEnd) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    if (c.step == SwapStep::SidecarPlaced && !CodePage()) continue;
    const pid_t child = StartSave(c.step);
    ASSERT_GT(child, 0);
    WaitUntilStopped();
    ASSERT_EQ(kill(child, SIGTERM), 0);
    ASSERT_EQ(write(go[1], "g", 1), 1);
    EXPECT_EQ(Wait(child), 3);
    ExpectPair(true);
    EXPECT_EQ(harness::DirectoryNames(dir.path()), Left());
  }
}

TEST_P(Swap, AKillAtAnyStepIsFinishedByTheNextRun) {
  for (const StepCase& c : kSteps) {
    SCOPED_TRACE(c.name);
    if (c.step == SwapStep::SidecarPlaced && !CodePage()) continue;
    const pid_t child = StartSave(c.step);
    ASSERT_GT(child, 0);
    WaitUntilStopped();
    ASSERT_EQ(kill(child, SIGKILL), 0);
    EXPECT_EQ(Wait(child), -SIGKILL);
    // The next run's start, then its save, in the directory.
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
    ExpectPair(c.newAfterKill);
    EXPECT_EQ(told, c.told ? std::vector<std::string>{"The save of NEW.DBF that was cut short is "
                                                      "now complete."}
                           : std::vector<std::string>{});
    commit::TableCommit next(pc.machine);
    ASSERT_EQ(next.Begin("NEW.DBF"), 0);
    EXPECT_TRUE(next.Told().empty());
    next.Abandon();
    EXPECT_EQ(harness::DirectoryNames(dir.path()), Left());
  }
}

// A directory of the journals' form that the user made, a file in it, is the user's on every
// file system, also where the file system gives every directory the journals' mode; a
// user's file of the temporary files' form is left where the file system can tell it from
// one of the save's (its mode is not theirs).
TEST_P(Swap, TheUsersFilesOfTheFormAreLeftAsTheyAre) {
  ASSERT_EQ(mkdir((dir / "FCBBBBBB.TMP").c_str(), 0755), 0);
  dir.Write("FCBBBBBB.TMP/NOTES.TXT", "important");
  dir.Write("FCCCCCCC.TMP", "important too");
  const bool modesTell = std::get<2>(GetParam()) == harness::Volume::Local;
  if (modesTell) {
    ASSERT_EQ(chmod((dir / "FCCCCCCC.TMP").c_str(), 0644), 0);
  }
  const pid_t child = StartSave(SwapStep::TablePlaced);
  ASSERT_GT(child, 0);
  WaitUntilStopped();
  ASSERT_EQ(write(go[1], "g", 1), 1);
  EXPECT_EQ(Wait(child), 0);
  harness::ScriptedPc pc;
  std::vector<std::string> told;
  commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
  ExpectPair(true);
  EXPECT_EQ(dir.Read("FCBBBBBB.TMP/NOTES.TXT"), "important");
  if (modesTell) {
    EXPECT_EQ(dir.Read("FCCCCCCC.TMP"), "important too");
  }
}

}  // namespace

namespace {

// Saves of one pair that a file made in the way of each, as a loop that keeps making NEW.DBF
// makes one, left one journal each, every one holding a whole old pair and a whole new one.
// Once the file is gone, the next run finishes the newest and the older ones give way to it,
// as saves one after another would: the pair is the last save's, and no journal is left.
TEST(SwapJournals, SeveralOfOnePairLeaveTheNewestSave) {
  harness::TempDir dir;
  dir.Write("NEW.DBF", "old table");
  dir.Write("NEW.DBT", "old memo");
  harness::ScriptedPc pc;
  for (int save = 1; save <= 3; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    commit::CommitOptions options;
    options.seam = [&](SwapStep at) {
      if (at == SwapStep::OldPairAside) dir.Write("NEW.DBF", "another program's file");
    };
    commit::TableCommit commit(pc.machine, options);
    ASSERT_EQ(commit.Begin("NEW.DBF"), 0);
    const std::string table = harness::OneValueTable("save " + std::to_string(save));
    ASSERT_EQ(write(commit.TableDescriptor(), table.data(), table.size()),
              static_cast<ssize_t>(table.size()));
    uint16_t handle = 0;
    ASSERT_EQ(commit.AddMemo(".DBT", handle), 0);
    uint32_t done = 0;
    const std::string memo = "memo of save " + std::to_string(save);
    pc::DosWrite(pc.machine, handle, memo.data(), static_cast<uint16_t>(memo.size()), done);
    pc::DosClose(pc.machine, handle);
    EXPECT_NE(commit.Commit(), 0);
    EXPECT_NE(commit.Problem().find("is in the way: the pairs are in FC"), std::string::npos)
        << commit.Problem();
    // Each journal is written at a time of its own.
    usleep(20000);
  }
  unlink("NEW.DBF");
  std::vector<std::string> told;
  commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
  EXPECT_EQ(dir.Read("NEW.DBF"), harness::OneValueTable("save 3"));
  EXPECT_EQ(dir.Read("NEW.DBT"), "memo of save 3");
  EXPECT_EQ(harness::DirectoryNames(dir.path()), (Names{"NEW.DBF", "NEW.DBT"}));
  ASSERT_EQ(told.size(), 3u) << testing::PrintToString(told);
  EXPECT_EQ(told[0], "The save of NEW.DBF that was cut short is now complete.");
  for (size_t i = 1; i < told.size(); ++i) {
    EXPECT_EQ(told[i].rfind("The older save of NEW.DBF in FC", 0), 0u) << told[i];
    EXPECT_NE(told[i].find(".TMP is superseded and removed."), std::string::npos) << told[i];
  }
}

}  // namespace
