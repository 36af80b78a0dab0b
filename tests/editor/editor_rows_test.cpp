// Appending, inserting and deleting rows, and the editor with no field row left.
#include <gtest/gtest.h>

#include "pc/keys.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editor_testing::EditorRun;
using editor_testing::Field;
using editor_testing::ListLine;
using editor_testing::Numbered;

const std::vector<Field> kThree = {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 8, 2}, {"BORN", 'D', 8, 0}};

constexpr uint16_t kTab = pc::kKeyTab;

TEST(EditorAppend, TabPastTheLastCellAppendsAnEmptyRow) {
  EditorRun e(kThree);
  e.Keys({pc::kKeyCtrlPgDn, kTab, kTab, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 5);
  EXPECT_EQ(e.CursorField(), 5);
  EXPECT_EQ(e.CursorCell(), 1);
  EXPECT_EQ(e.Counter(16), "5");
  EXPECT_EQ(e.Counter(19), "37");
  EXPECT_EQ(e.LineNumber(5), 5);
  EXPECT_EQ(e.Name(5), "");
  EXPECT_EQ(e.Width(5), 0);
  EXPECT_TRUE(e.SpareRowsZero());
}

TEST(EditorAppend, TheNewRowTakesTypeCAndWidthOneFromTab) {
  EditorRun e(kThree);
  e.Keys({pc::kKeyCtrlPgDn, kTab, kTab, kTab});
  e.pc.TypeText("city");
  e.Keys({kTab, kTab, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Name(5), "CITY");
  EXPECT_EQ(e.Type(5), 'C');
  EXPECT_EQ(e.Width(5), 1);
  EXPECT_EQ(e.run.FieldCount, 6);  // a named last row lets the next append through
  EXPECT_EQ(e.Counter(19), "38");
  EXPECT_EQ(e.Line(5), ListLine(5, "CITY", 'C', 1, 0));
}

TEST(EditorAppend, ALastRowWithoutANameWrapsToItsNameCell) {
  EditorRun e(kThree);
  // The empty name of the last row is taken silently; its Type and Width cells store C, 1.
  e.Keys({pc::kKeyCtrlPgDn, kTab, kTab, kTab, kTab, kTab, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 5);
  EXPECT_EQ(e.CursorField(), 5);
  EXPECT_EQ(e.CursorCell(), 1);
  EXPECT_EQ(e.pc.Beeps(), 0);
}

// The list holds 999 rows, as many as its three-digit row numbers show.
TEST(EditorAppend, AFullListWrapsWithoutAMessage) {
  EditorRun e(Numbered(998));
  e.Keys({pc::kKeyCtrlPgDn, kTab, kTab, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 999);
  EXPECT_EQ(e.CursorField(), 999);
  EXPECT_EQ(e.CursorCell(), 1);
  EXPECT_EQ(e.pc.Beeps(), 0);
  EXPECT_EQ(e.Message(), "Don't edit names or we'll be unable to find them.  Use:  A-Z, 0-9, _");
}

TEST(EditorInsert, CtrlAMovesTheRowAndThoseBelowDown) {
  EditorRun e(kThree);
  e.Keys({pc::kKeyDown, pc::kKeyCtrlA});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 5);
  EXPECT_EQ(e.CursorField(), 3);
  EXPECT_EQ(e.CursorCell(), 1);
  EXPECT_EQ(e.Name(2), "NAME");
  EXPECT_EQ(e.Name(3), "");
  EXPECT_EQ(e.Type(3), ' ');
  EXPECT_EQ(e.Width(3), 0);
  EXPECT_EQ(e.Name(4), "PRICE");
  EXPECT_EQ(e.Places(4), 2);
  EXPECT_EQ(e.Name(5), "BORN");
  EXPECT_EQ(e.Line(3), ListLine(3, "", ' ', 0, 0));
  EXPECT_EQ(e.Line(4), ListLine(4, "PRICE", 'N', 8, 2));
  EXPECT_EQ(e.Line(5), ListLine(5, "BORN", 'D', 8, 0));
  EXPECT_EQ(e.Counter(16), "5");
  EXPECT_TRUE(e.SpareRowsZero());
}

TEST(EditorInsert, CtrlAStoresTheCellFirst) {
  EditorRun e(kThree);
  e.Replace("title");
  e.Keys({pc::kKeyCtrlA});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Name(3), "TITLE");
  EXPECT_EQ(e.Name(2), "");
}

TEST(EditorInsert, AClearedPlacesCellStoresZeroAndInsertsNothing) {
  EditorRun e(kThree);
  e.Keys({pc::kKeyDown, pc::kKeyShiftTab, pc::kKeyCtrlHome, pc::kKeyCtrlA});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 4);
  EXPECT_EQ(e.Places(3), 0);
}

TEST(EditorInsert, NothingInAFullList) {
  EditorRun e(Numbered(998));
  e.Keys({pc::kKeyCtrlA});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 999);
  EXPECT_EQ(e.Name(2), "F2");
  EXPECT_EQ(e.pc.Beeps(), 0);
}

TEST(EditorInsert, TheNewRowInATypeCell) {
  // Ctrl-A leaves the cursor in the new row's Type cell, which shows C.
  EditorRun e(kThree);
  e.Keys({kTab, pc::kKeyCtrlA});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.CursorField(), 2);
  EXPECT_EQ(e.CursorCell(), 2);
  EXPECT_EQ(e.pc.Char(8, 29), 'C');
  EXPECT_EQ(e.Type(2), ' ');

  // Down stores C and is then refused: the new row's width is 0.
  EditorRun down(kThree);
  down.Keys({kTab, pc::kKeyCtrlA, pc::kKeyDown});
  EXPECT_FALSE(down.Go());
  EXPECT_EQ(down.Type(2), 'C');
  EXPECT_EQ(down.CursorField(), 2);
  EXPECT_EQ(down.CursorCell(), 2);
  EXPECT_EQ(down.Message(), "The Width column may not be 0.  Enter a value there, then move on.");
  EXPECT_EQ(down.pc.Beeps(), 1);

  // Ctrl-D deletes it without the message.
  EditorRun gone(kThree);
  gone.Keys({kTab, pc::kKeyCtrlA, pc::kKeyCtrlD});
  EXPECT_FALSE(gone.Go());
  EXPECT_EQ(gone.run.FieldCount, 4);
  EXPECT_EQ(gone.Name(2), "NAME");
  EXPECT_EQ(gone.pc.Beeps(), 0);

  // Up from its Name cell: the empty name is refused first.
  EditorRun up(kThree);
  up.Keys({pc::kKeyDown, pc::kKeyCtrlA, pc::kKeyUp});
  EXPECT_FALSE(up.Go());
  EXPECT_EQ(up.Message(), "Enter a name first, then move on.");
  EXPECT_EQ(up.CursorField(), 3);
  EXPECT_EQ(up.pc.Beeps(), 1);
}

TEST(EditorInsert, PgDnFromAZeroWidthRowBringsItToTheTop) {
  EditorRun e(Numbered(20));
  e.Keys({pc::kKeyDown, pc::kKeyDown, pc::kKeyDown, kTab, pc::kKeyCtrlA, pc::kKeyPgDn});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Message(), "The Width column may not be 0.  Enter a value there, then move on.");
  EXPECT_EQ(e.CursorField(), 5);
  EXPECT_EQ(e.CursorCell(), 2);
  EXPECT_EQ(e.LineNumber(1), 5);
  EXPECT_EQ(e.pc.CursorRow(), 7);
}

TEST(EditorDelete, CtrlDMovesTheRowsBelowUpAndRenumbers) {
  EditorRun e(kThree);
  e.Keys({pc::kKeyDown, pc::kKeyCtrlD});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 3);
  EXPECT_EQ(e.Name(3), "BORN");
  EXPECT_EQ(e.CursorField(), 3);
  EXPECT_EQ(e.Line(3), ListLine(3, "BORN", 'D', 8, 0));
  EXPECT_EQ(e.Line(4), "");
  EXPECT_EQ(e.Counter(16), "3");
  EXPECT_EQ(e.Counter(19), "29");
  EXPECT_TRUE(e.SpareRowsZero());
}

// Each row keeps the number of the source field it came from as rows move: an inserted
// row came from none.
TEST(EditorRows, TheSourceFieldOfEachRowMovesWithIt) {
  EditorRun e(kThree);
  e.run.RowOrigin[2] = 1;
  e.run.RowOrigin[3] = 2;
  e.run.RowOrigin[4] = 3;
  e.Keys({pc::kKeyCtrlD, pc::kKeyCtrlA});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 4);
  const std::vector<int> origins(e.run.RowOrigin.begin(), e.run.RowOrigin.begin() + 7);
  EXPECT_EQ(origins, (std::vector<int>{0, 0, 0, 2, 3, 0, 0}));
  EXPECT_EQ(e.Name(3), "PRICE");
}

TEST(EditorDelete, OnTheLastRowTheCursorGoesToTheNewLast) {
  EditorRun e(kThree);
  e.Keys({pc::kKeyCtrlPgDn, pc::kKeyCtrlD});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 3);
  EXPECT_EQ(e.CursorField(), 3);
  EXPECT_TRUE(e.SpareRowsZero());
}

TEST(EditorDelete, AZeroWidthInTheCellIsStoredAndTheRowGoes) {
  EditorRun e(kThree);
  e.Keys({kTab, kTab});
  e.Replace("0");
  e.Keys({pc::kKeyCtrlD});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 3);
  EXPECT_EQ(e.Name(2), "PRICE");
  EXPECT_EQ(e.pc.Beeps(), 0);
}

// Every field deleted: the cursor rests on the deletion-flag row, which keys do not
// change, and nothing lands in a spare row until an append or Ctrl-A brings a row back.
TEST(EditorDelete, WithNoFieldRowLeftTheEditorStaysUsable) {
  EditorRun e({{"ONLY", 'C', 5, 0}});
  e.Keys({pc::kKeyCtrlD, pc::kKeyDown, pc::kKeyUp});
  e.Replace("junk");
  e.Keys({pc::kKeyDown, kTab});
  e.Replace("9");
  e.Keys({pc::kKeyShiftTab, pc::kKeyCtrlD, pc::kKeyPgDn});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 1);
  EXPECT_EQ(e.CursorField(), 1);
  EXPECT_EQ(e.Name(1), "Deleted Fl");
  EXPECT_EQ(e.Type(1), 'C');
  EXPECT_EQ(e.Width(1), 1);
  EXPECT_TRUE(e.SpareRowsZero());
  EXPECT_EQ(e.Line(2), "");
  EXPECT_EQ(e.Counter(16), "1");
  EXPECT_EQ(e.Counter(19), "1");
  EXPECT_EQ(e.pc.Beeps(), 0);
}

TEST(EditorDelete, AnAppendBringsAFieldRowBack) {
  EditorRun e({{"ONLY", 'C', 5, 0}});
  e.Keys({pc::kKeyCtrlD, kTab, kTab, kTab});
  e.pc.TypeText("new");
  e.Keys({kTab, kTab});
  e.Replace("7");
  e.Keys({kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 3);
  EXPECT_EQ(e.Name(2), "NEW");
  EXPECT_EQ(e.Type(2), 'C');
  EXPECT_EQ(e.Width(2), 7);
  EXPECT_EQ(e.Name(1), "Deleted Fl");
  EXPECT_EQ(e.CursorField(), 3);
}

TEST(EditorDelete, CtrlABringsAFieldRowBackAfterTheFlagRow) {
  EditorRun e({{"ONLY", 'C', 5, 0}});
  e.Keys({pc::kKeyCtrlD, pc::kKeyCtrlA});
  e.pc.TypeText("back");
  e.Keys({kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 2);
  EXPECT_EQ(e.Name(1), "Deleted Fl");
  EXPECT_EQ(e.Name(2), "BACK");
  EXPECT_EQ(e.CursorField(), 2);
  EXPECT_EQ(e.CursorCell(), 2);
  EXPECT_TRUE(e.SpareRowsZero());
}

TEST(EditorDelete, ASourceWithoutFieldsStartsOnTheFlagRow) {
  EditorRun e({});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.CursorField(), 1);
  EXPECT_TRUE(e.SpareRowsZero());
}

// The driver goes on after a header it could not read when the user says so: no row at
// all, not even row 1. An append must still bring a field row into use.
TEST(EditorDelete, AnEmptyTableAfterAFailedLoadCanBeFilled) {
  EditorRun e({});
  e.run.FieldTable[1] = driver::FieldRow{};
  e.run.FieldCount = 0;
  e.Keys({kTab, kTab, kTab});
  e.pc.TypeText("first");
  e.Keys({kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 2);
  EXPECT_EQ(e.Name(2), "FIRST");
  EXPECT_EQ(e.CursorField(), 2);
  EXPECT_EQ(e.CursorCell(), 2);
  EXPECT_EQ(e.pc.Beeps(), 0);
}

}  // namespace
