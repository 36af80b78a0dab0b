// F2 builds the target from the rows as they stand; Esc leaves without writing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "editor/field_list_editor.h"

#include "pc/keys.h"
#include "tests/editor/editor_fixture.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using editor_testing::DbfRead;
using editor_testing::EditorRun;
using editor_testing::Field;

constexpr uint16_t kTab = pc::kKeyTab;

const char kQuestion[] = "Should I include the Deleted Record Flag?  Press (Y)es or (N)o -->";

const std::vector<Field> kPeople = {{"NAME", 'C', 8, 0}, {"AGE", 'N', 3, 0}, {"CITY", 'C', 6, 0}};
// A record is the flag and the values with no separators: 1 + 8 + 3 + 6 = 18 characters. BERT's
// star marks him deleted, which the flag tests depend on.
const std::vector<std::string> kPeopleRecords = {" ANNA     31Rome  ", "*BERT     47Oslo  ",
                                                 " CARL      5Paris "};

// OLD.DBF with the people, the editor's rows loaded from it as the driver would.
struct SaveRun : EditorRun {
  SaveRun() : EditorRun(kPeople) {
    editor_testing::WriteTable(run, "OLD.DBF", kPeople, kPeopleRecords);
  }
  harness::TempDir dir;  // built after the base, before the constructor's body writes the table
};

TEST(Save, F2AsksBuildsTheTargetAndGoesOnInTheSameCell) {
  SaveRun e;
  e.Keys({kTab, kTab});
  e.Replace("5");                                       // NAME narrowed to 5
  // Down keeps the Width column, so two of them lead to CITY's Width. Deleting that last row drops
  // the cursor to AGE, row 3 cell 3, where it must still be after the save.
  e.Keys({pc::kKeyDown, pc::kKeyDown, pc::kKeyCtrlD});  // CITY goes
  e.Keys({pc::kKeyF2});
  e.pc.TypeText("y");
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.pc.Beeps(), 2);  // the question, then the notice
  EXPECT_EQ(e.Message(), "");
  EXPECT_EQ(e.CursorField(), 3);
  EXPECT_EQ(e.CursorCell(), 3);
  EXPECT_EQ(DbfRead(e.dir.path() + "/NEW.DBF"),
            "NAME:C:5:0 AGE:N:3:0\n"
            "ANNA | 31\n"
            "CARL |  5\n"
            "*BERT | 47\n");
}

TEST(Save, OnlyYIncludesTheDeletedFlag) {
  // Keys other than y and Y count as no, Esc included, but none of them cancels the save: the
  // target is built either way. Without the flag BERT is not left out; he arrives as an ordinary
  // record.
  struct {
    std::vector<uint16_t> answer;
    bool included;
  } cases[] = {{{pc::CharKey('y')}, true}, {{pc::CharKey('Y')}, true}, {{pc::CharKey('n')}, false},
               {{pc::kKeyEsc}, false},     {{pc::kKeyEnter}, false},   {{pc::kKeyF1}, false}};
  for (const auto& c : cases) {
    SaveRun e;
    e.Keys({pc::kKeyF2});
    for (uint16_t key : c.answer) e.pc.Type(key);
    // The question uses up the answer key, even when that is Esc, so leaving the editor takes
    // another Esc.
    e.Keys({pc::kKeyEsc});
    EXPECT_TRUE(e.Go());
    const std::string table = DbfRead(e.dir.path() + "/NEW.DBF");
    EXPECT_EQ(table, std::string("NAME:C:8:0 AGE:N:3:0 CITY:C:6:0\n"
                                 "ANNA    | 31|Rome  \n") +
                         (c.included ? "CARL    |  5|Paris \n*BERT    | 47|Oslo  \n"
                                     : "BERT    | 47|Oslo  \nCARL    |  5|Paris \n"))
        << c.answer[0];
    EXPECT_EQ(e.pc.Beeps(), 2) << c.answer[0];
  }
}

TEST(Save, AKeyPressedBeforeTheQuestionDoesNotAnswerIt) {
  SaveRun e;
  e.Keys({pc::kKeyF2});
  // This n must be thrown away when the question appears. Taken as the answer, it would bring BERT
  // over without his star.
  e.pc.PressDuringWork(pc::CharKey('n'), 0);
  e.pc.TypeText("y");
  e.Keys({pc::kKeyEsc});
  EXPECT_TRUE(e.Go());
  EXPECT_NE(DbfRead(e.dir.path() + "/NEW.DBF").find("*BERT"), std::string::npos);
}

TEST(Save, ARefusedCellDropsF2) {
  SaveRun e;
  e.Keys({kTab, kTab});
  // The two Tabs led to Width, where 300 is over the limit. F2 stores the cell first, so the
  // refusal stops it before the question, and the single beep is the refusal's own.
  e.Replace("300");
  e.Keys({pc::kKeyF2});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Message(), "Error:  this number must be > 0 and <255   ctrl-D = Delete Field");
  EXPECT_EQ(e.pc.Beeps(), 1);
  EXPECT_FALSE(e.dir.Exists("NEW.DBF"));
}

TEST(Save, ChangesAfterF2StayOutOfTheTarget) {
  SaveRun e;
  e.Keys({pc::kKeyF2});
  e.pc.TypeText("n");
  // After the save the cursor is back in NAME's Name cell. Down stores the new name and moves to
  // AGE, which Ctrl-D then deletes, so the rows differ from the target already written.
  e.Replace("renamed");
  e.Keys({pc::kKeyDown, pc::kKeyCtrlD, pc::kKeyEsc});
  EXPECT_TRUE(e.Go());
  EXPECT_EQ(e.Name(2), "RENAMED");
  EXPECT_EQ(e.run.FieldCount, 3);
  // The first 32 characters are the field line with its line break, enough to show the old name
  // and the deleted AGE.
  EXPECT_EQ(DbfRead(e.dir.path() + "/NEW.DBF").substr(0, 32), "NAME:C:8:0 AGE:N:3:0 CITY:C:6:0\n");
}

TEST(Save, ASecondF2BuildsTheTargetAnew) {
  SaveRun e;
  e.Keys({pc::kKeyF2});
  e.pc.TypeText("n");
  // No field in OLD.DBF is called WHO, so that column comes out blank while AGE and CITY are still
  // filled. F2 stores the cell under edit, so no other key is needed before it.
  e.Replace("who");
  e.Keys({pc::kKeyF2});
  e.pc.TypeText("n");
  e.Keys({pc::kKeyEsc});
  EXPECT_TRUE(e.Go());
  EXPECT_EQ(DbfRead(e.dir.path() + "/NEW.DBF"),
            "WHO:C:8:0 AGE:N:3:0 CITY:C:6:0\n"
            "        | 31|Rome  \n"
            "        | 47|Oslo  \n"
            "        |  5|Paris \n");
  // Two beeps for each save, the question's and the notice's.
  EXPECT_EQ(e.pc.Beeps(), 4);
}

TEST(Leave, EscWithoutF2WritesNothing) {
  SaveRun e;
  e.Replace("changed");
  e.Keys({pc::kKeyEsc});
  EXPECT_TRUE(e.Go());
  // Comparing the whole directory also catches a leftover work file, not just a NEW.DBF.
  EXPECT_EQ(editor_testing::DirectoryNames(e.dir.path()), std::vector<std::string>{"OLD.DBF"});
  EXPECT_EQ(e.Name(2), "NAME");  // the cell under edit is dropped
  EXPECT_EQ(e.pc.Beeps(), 0);
}

// Watches the message line each time the copier looks for Esc, so that the notice shown
// while it works can be read.
struct NoticeWatcher : harness::ScriptedPc {
  void CheckKeys(pc::Machine& m) override {
    std::string line = Row(21).substr(4, 70);
    // Only a change from the last line seen is kept, so a long copy doesn't fill the list with
    // repeats of one notice.
    if (seen.empty() || seen.back() != line) seen.push_back(line);
    // The base class must still run, or the watcher would replace the scripted PC's own key check.
    harness::ScriptedPc::CheckKeys(m);
  }
  std::vector<std::string> seen;
};

TEST(Save, TheNoticeIsCutAtSeventyCharacters) {
  harness::TempDir dir;
  // EditorRun holds a plain ScriptedPc, so the run is put together by hand here to get the watcher
  // in.
  NoticeWatcher pc;
  driver::RunData run(pc.machine);
  editor_testing::WriteTable(run, "OLD.DBF", kPeople, kPeopleRecords);
  editor_testing::SetRows(run, kPeople);
  run.TargetName = "A-TABLE-NAME-LONG-ENOUGH-TO-PUSH-THE-NOTICE-PAST-ITS-END.DBF";
  harness::LoadSourceFields(run, run.SourceName);
  pc.Type({pc::kKeyF2, pc::CharKey('n'), pc::kKeyEsc});
  int16_t mode = 0;
  int16_t firstEditRow = 2;
  editor::EditFieldList(run, mode, firstEditRow);
  // "Saving " and the 60-character name take 67 places, leaving room for just the full stop and
  // two blanks of what follows.
  const std::string notice = ("Saving " + run.TargetName + ".  Just a moment . . .").substr(0, 70);
  EXPECT_NE(std::find(pc.seen.begin(), pc.seen.end(), notice), pc.seen.end());
  std::string question = kQuestion;
  // The watcher keeps trailing blanks, so the 66-character question is padded to the full 70
  // before the comparison.
  question.resize(70, ' ');
  EXPECT_NE(std::find(pc.seen.begin(), pc.seen.end(), question), pc.seen.end());
  EXPECT_TRUE(dir.Exists(run.TargetName));
}

}  // namespace
