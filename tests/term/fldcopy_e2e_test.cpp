// The built fldcopy in a real terminal: its first screens, real keys, and every way out.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/harness/shell.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tests/harness/tmux_session.h"
#include "tests/term/e2e_support.h"

namespace {

using harness::TmuxSession;
using harness::ShellQuoted;
using term_e2e::ReadFile;
using term_e2e::ThenShowExit;

const std::string kFldcopy = FLDCOPY_BINARY;

std::string FldcopyLine(const std::string& words) {
  return ShellQuoted(kFldcopy) + (words.empty() ? "" : " " + words);
}

// Row 1 is the banner, bright white on red.
void ExpectBanner(TmuxSession& tmux) {
  const std::vector<std::string> coloured = tmux.Screen(true);
  ASSERT_FALSE(coloured.empty());
  EXPECT_EQ(coloured[0].rfind("\x1b[97m\x1b[41m", 0), 0u) << coloured[0];
  EXPECT_NE(tmux.Row(1), "");
  EXPECT_EQ(tmux.Row(2), "");
}

class FldcopyE2e : public testing::TestWithParam<int> {};

TEST_P(FldcopyE2e, WithoutNamesShowsTheSyntaxAndLeavesItOnTheTerminal) {
  harness::TempDir dir;
  TmuxSession tmux(ThenShowExit(FldcopyLine("")), dir.path(), 80, GetParam());
  ASSERT_TRUE(tmux.WaitForText("[exit 0]"));
  ExpectBanner(tmux);
  EXPECT_EQ(tmux.Row(3),
            "Error:   You must enter two dBase file names:  an Original and a New one.");
  EXPECT_EQ(tmux.Row(4), "Syntax:  FLDCOPY   Original.Dbf   New.Dbf   <Enter>");
  EXPECT_EQ(tmux.Row(5), "");
  EXPECT_EQ(tmux.Row(6), "Ending....");
  EXPECT_EQ(tmux.Row(7), "[exit 0]");
  EXPECT_EQ(tmux.Query("#{window_bell_flag}"), "1");
  EXPECT_TRUE(harness::DirectoryNames(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, FldcopyE2e, testing::Values(25, 24));

TEST(FldcopyE2eRun, OneNameShowsTheSyntax) {
  harness::TempDir dir;
  TmuxSession tmux(ThenShowExit(FldcopyLine("ONE.DBF")), dir.path());
  ASSERT_TRUE(tmux.WaitForText("[exit 0]"));
  EXPECT_EQ(tmux.Row(4), "Syntax:  FLDCOPY   Original.Dbf   New.Dbf   <Enter>");
  EXPECT_EQ(tmux.Row(6), "Ending....");
}

TEST(FldcopyE2eRun, MissingSourceIsNamed) {
  harness::TempDir dir;
  TmuxSession tmux(ThenShowExit(FldcopyLine("old.dbf new.dbf")), dir.path());
  ASSERT_TRUE(tmux.WaitForText("[exit 0]"));
  ExpectBanner(tmux);
  EXPECT_EQ(tmux.Row(3), "I can't find file: OLD.DBF");
  EXPECT_EQ(tmux.Row(4), "");
  EXPECT_EQ(tmux.Row(5), "Ending....");
  EXPECT_EQ(tmux.Query("#{window_bell_flag}"), "1");
  EXPECT_TRUE(harness::DirectoryNames(dir.path()).empty());
}

const char kQuestion[] = "NEW.DBF exists.  Overwrite it or Quit?";
const char kPress[] = "Press:  (O)verwrite  or  (Q)uit  -->";

TEST(FldcopyE2eRun, ExistingTargetAnsweredQuitEnds) {
  harness::TempDir dir;
  dir.Write("OLD.DBF", "old");
  dir.Write("NEW.DBF", "new");
  TmuxSession tmux(ThenShowExit(FldcopyLine("OLD.DBF NEW.DBF")), dir.path());
  ASSERT_TRUE(tmux.WaitForText(kPress));
  EXPECT_EQ(tmux.Row(3), "");
  EXPECT_EQ(tmux.Row(4), kQuestion);
  EXPECT_EQ(tmux.Row(5), "");
  EXPECT_EQ(tmux.Row(6), kPress);
  // Any other key beeps and asks again, the empty line first ending the prompt's line;
  // q quits.
  tmux.SendKeys({"F1"});
  ASSERT_TRUE(term_e2e::WaitUntil([&] { return tmux.Row(9) == kPress; }));
  EXPECT_EQ(tmux.Row(7), kQuestion);
  EXPECT_EQ(tmux.Row(8), "");
  EXPECT_EQ(tmux.Query("#{window_bell_flag}"), "1");
  tmux.SendKeys({"q"});
  ASSERT_TRUE(tmux.WaitForText("[exit 0]"));
  EXPECT_EQ(tmux.Row(10), "Ending....");
  EXPECT_EQ(tmux.Row(11), "[exit 0]");
  EXPECT_EQ(dir.Read("NEW.DBF"), "new");
}

TEST(FldcopyE2eRun, ExistingTargetAnsweredOverwriteOpensTheEditorAndEscLeavesIt) {
  harness::TempDir dir;
  std::filesystem::copy_file(SAMPLES_DIR "/people.dbf", dir.path() + "/OLD.DBF");
  dir.Write("NEW.DBF", "new");
  TmuxSession tmux(ThenShowExit(FldcopyLine("OLD.DBF NEW.DBF")), dir.path());
  ASSERT_TRUE(tmux.WaitForText(kPress));
  tmux.SendKeys({"o"});
  ASSERT_TRUE(tmux.WaitForText("Deleted Fl"));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("[exit 0]"));
  // The driver clears the screen at the end: the prompt comes at the top.
  EXPECT_EQ(tmux.Row(1), "[exit 0]");
  EXPECT_EQ(dir.Read("NEW.DBF"), "new");
}

// A key typed until the condition holds: a question's or a message's beep runs before
// WaitKey empties the keyboard buffer, so a key typed during it is lost.
bool TypeUntil(TmuxSession& tmux, std::string_view key, const std::function<bool()>& done) {
  for (int tries = 0; tries < 5; ++tries) {
    tmux.SendKeys({key});
    if (term_e2e::WaitUntil(done, std::chrono::seconds(2))) return true;
  }
  return false;
}

TEST(FldcopyE2eRun, F2SavesTheTargetFromARealTerminal) {
  harness::TempDir dir;
  std::filesystem::copy_file(SAMPLES_DIR "/people.dbf", dir.path() + "/OLD.DBF");
  TmuxSession tmux(ThenShowExit(FldcopyLine("OLD.DBF NEW.DBF")), dir.path());
  ASSERT_TRUE(tmux.WaitForText("Deleted Fl"));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitForText("Should I include the Deleted Record Flag?"));
  // The message line on row 21 is blanked when the copy is done.
  const std::string blankMessage = "  █" + std::string(74, ' ') + "█";
  ASSERT_TRUE(TypeUntil(tmux, "n", [&] { return tmux.Row(21) == blankMessage; })) << tmux.Row(21);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("[exit 0]"));
  const std::string target = dir.Read("NEW.DBF");
  const std::string source = dir.Read("OLD.DBF");
  ASSERT_GE(target.size(), 32u);
  EXPECT_EQ(target[0], '\x03');                  // dBase III
  EXPECT_EQ(target.substr(4, 4), source.substr(4, 4));  // as many records
}

// 5000 records of 40 bytes: 200 KB.
void WriteLargeSource(const harness::TempDir& dir) {
  harness::ThreeTable table;
  table.fields = {{"LINE", 'C', 40, 0}};
  table.count = 5000;
  table.records.assign(table.count, " " + std::string(40, 'x'));
  const std::vector<uint8_t> bytes = harness::Bytes(table);
  dir.Write("OLD.DBF", std::string(bytes.begin(), bytes.end()));
}

// A file size limit is a full disk to the save: its message, no file left, and the
// terminal as it was at the end.
TEST(FldcopyE2eRun, AFileSizeLimitIsAFullDisk) {
  harness::TempDir dir;
  WriteLargeSource(dir);
  TmuxSession tmux(term_e2e::WithTtyModes("prlimit --fsize=65536 " + FldcopyLine("OLD.DBF NEW.DBF")),
                   dir.path());
  ASSERT_TRUE(tmux.WaitForText("Deleted Fl"));
  tmux.SendKeys({"F2"});
  ASSERT_TRUE(tmux.WaitForText("Should I include the Deleted Record Flag?"));
  ASSERT_TRUE(TypeUntil(tmux, "n", [&] {
    return tmux.Row(21).find("Error #: 39 occurred.  Check you manual for details.") != std::string::npos;
  })) << tmux.Row(21);
  ASSERT_TRUE(TypeUntil(tmux, "Enter", [&] { return tmux.Row(21).find("Error") == std::string::npos; }));
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("MODES SAVED"));
  EXPECT_TRUE(tmux.WaitForText("[exit 0]"));
  EXPECT_EQ(ReadFile(dir.path() + "/after.txt"), ReadFile(dir.path() + "/before.txt"));
  EXPECT_EQ(harness::DirectoryNames(dir.path()),
            (std::vector<std::string>{"OLD.DBF", "after.txt", "before.txt"}));
}

TEST(FldcopyE2eRun, CtrlCAtTheQuestionRestoresTheTerminalAndTouchesNothing) {
  harness::TempDir dir;
  dir.Write("OLD.DBF", "old");
  dir.Write("NEW.DBF", "new");
  TmuxSession tmux(term_e2e::WithTtyModes(FldcopyLine("OLD.DBF NEW.DBF")), dir.path());
  ASSERT_TRUE(tmux.WaitForText(kPress));
  tmux.SendKeys({"C-c"});
  ASSERT_TRUE(tmux.WaitForText("MODES SAVED"));
  EXPECT_TRUE(tmux.WaitForText("[exit 130]"));
  EXPECT_EQ(ReadFile(dir.path() + "/after.txt"), ReadFile(dir.path() + "/before.txt"));
  EXPECT_EQ(harness::DirectoryNames(dir.path()),
            (std::vector<std::string>{"NEW.DBF", "OLD.DBF", "after.txt", "before.txt"}));
  EXPECT_EQ(dir.Read("NEW.DBF"), "new");
}

TEST(FldcopyE2eRun, WithoutATerminalItSaysSoAndTouchesNoFile) {
  harness::TempDir dir;
  const term_e2e::Finished run = term_e2e::RunWithoutTerminal(kFldcopy, {"a", "b"}, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "fldcopy: no terminal to read keys from\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(harness::DirectoryNames(dir.path()).empty());
}

}  // namespace
