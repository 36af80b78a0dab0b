// The editor's screen and how the cell cursor moves: start, Tab, Shift-Tab, the arrows,
// scrolling and the page keys.
#include <gtest/gtest.h>

#include "pc/keys.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editor_testing::EditorRun;
using editor_testing::Field;
using editor_testing::ListLine;
using editor_testing::Numbered;

// Row 1 of the table is the deletion flag, so these fields become rows 2, 3 and 4. Of the three
// only PRICE, the N field, makes Tab stop in Places, and that difference drives most of the move
// cases.
const std::vector<Field> kThree = {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 8, 2}, {"BORN", 'D', 8, 0}};

TEST(EditorScreen, StartsInTheFirstFieldsNameCellWithEveryRowListed) {
  EditorRun e(kThree);
  // False means the script ran out while the editor was still waiting for a key, so the screen is
  // read in the middle of an edit.
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.pc.Row(1).substr(0, 11), "  FLDCOPY  ");
  EXPECT_EQ(e.pc.Attribute(1, 1), 0x4F);
  EXPECT_EQ(e.pc.Row(25).substr(1, 78),
            "Create dBase files based on existing dBase files.  Select, add, delete fields.");
  EXPECT_EQ(e.Line(1), ListLine(1, "Deleted Fl", 'C', 1, 0));
  EXPECT_EQ(e.Line(2), ListLine(2, "NAME", 'C', 20, 0));
  EXPECT_EQ(e.Line(3), ListLine(3, "PRICE", 'N', 8, 2));
  EXPECT_EQ(e.Line(4), ListLine(4, "BORN", 'D', 8, 0));
  for (int line = 5; line <= 13; ++line) EXPECT_EQ(e.Line(line), "") << line;
  EXPECT_EQ(e.Counter(16), "4");
  // The flag byte counts towards the record: 1 + 20 + 8 + 8 = 37.
  EXPECT_EQ(e.Counter(19), "37");
  EXPECT_EQ(e.run.RecordLength, 37);
  EXPECT_EQ(e.pc.CursorRow(), 8);
  EXPECT_EQ(e.pc.CursorColumn(), 10);
  EXPECT_EQ(e.pc.Attribute(8, 10), 0x0F);  // the cell under edit
  EXPECT_EQ(e.pc.Attribute(9, 10), 0x70);
  EXPECT_EQ(e.Message(), "Don't edit names or we'll be unable to find them.  Use:  A-Z, 0-9, _");
  EXPECT_EQ(e.pc.Beeps(), 0);
}

TEST(EditorScreen, EscReturnsAtOnceLeavingTheRowsAlone) {
  EditorRun e(kThree);
  const driver::FieldTableRows before = e.run.FieldTable;
  e.Keys({pc::kKeyEsc});
  EXPECT_TRUE(e.Go());
  EXPECT_EQ(e.run.FieldCount, 4);
  // The loop goes past FieldCount to the end of the table, so a stray write into an unused row
  // fails too.
  for (int row = 1; row <= driver::kFieldTableRows; ++row) {
    EXPECT_EQ(e.run.FieldTable[row].bytes, before[row].bytes) << row;
  }
}

// Where a key sequence leaves the cursor (FieldTable row and cell, 1 Name to 4 Places),
// on NAME (C), PRICE (N), BORN (D).
TEST(EditorMoves, CursorFollowsTheKeyTable) {
  // Each case starts in NAME's Name cell, row 2 cell 1. Three Tabs there go Type, Width, then row
  // 3 cell 1, since a C row has no stop in Places; the same three Tabs on PRICE end in Places, row
  // 3 cell 4. Up and Down keep the column even where Tab would not stop, so cell 4 of a C or D row
  // can be reached that way.
  struct {
    const char* what;
    std::vector<uint16_t> keys;
    int row;
    int cell;
  } cases[] = {
      {"Up from the first field stays", {pc::kKeyUp}, 2, 1},
      {"PgUp stays", {pc::kKeyPgUp}, 2, 1},
      {"Tab to Type", {pc::kKeyTab}, 2, 2},
      {"Enter moves right too", {pc::kKeyEnter, pc::kKeyEnter}, 2, 3},
      {"past Width of a C row to the next Name", {pc::kKeyTab, pc::kKeyTab, pc::kKeyTab}, 3, 1},
      {"an N row goes through Places", {pc::kKeyDown, pc::kKeyTab, pc::kKeyTab, pc::kKeyTab}, 3, 4},
      {"and from Places to the next row",
       {pc::kKeyDown, pc::kKeyTab, pc::kKeyTab, pc::kKeyTab, pc::kKeyTab},
       4,
       1},
      {"Shift-Tab in Name wraps to Width of a C row", {pc::kKeyShiftTab}, 2, 3},
      {"Shift-Tab in Name wraps to Places of an N row", {pc::kKeyDown, pc::kKeyShiftTab}, 3, 4},
      {"Shift-Tab from Type back to Name", {pc::kKeyTab, pc::kKeyShiftTab}, 2, 1},
      {"Down keeps the column", {pc::kKeyTab, pc::kKeyDown}, 3, 2},
      {"Places of N, Down onto a D row keeps column 4",
       {pc::kKeyDown, pc::kKeyShiftTab, pc::kKeyDown},
       4,
       4},
      {"Places of N, Up onto a C row keeps column 4",
       {pc::kKeyDown, pc::kKeyShiftTab, pc::kKeyUp},
       2,
       4},
      {"from that Places cell Tab goes to the next row",
       {pc::kKeyDown, pc::kKeyShiftTab, pc::kKeyUp, pc::kKeyTab},
       3,
       1},
      {"Down on the last row stays", {pc::kKeyDown, pc::kKeyDown, pc::kKeyDown}, 4, 1},
      {"Ctrl-PgDn to the last row", {pc::kKeyCtrlPgDn}, 4, 1},
      {"Ctrl-PgUp back to the first field", {pc::kKeyCtrlPgDn, pc::kKeyCtrlPgUp}, 2, 1},
      {"PgDn with few rows does nothing", {pc::kKeyDown, pc::kKeyPgDn}, 3, 1},
      {"F1 only commits", {pc::kKeyTab, pc::kKeyF1}, 2, 2},
      {"Left and Right stay inside the cell", {pc::kKeyRight, pc::kKeyLeft}, 2, 1},
  };
  for (const auto& c : cases) {
    // A fresh editor for each case keeps the cursor and rows of one from leaking into the next.
    EditorRun e(kThree);
    for (uint16_t key : c.keys) e.pc.Type(key);
    EXPECT_FALSE(e.Go());
    EXPECT_EQ(e.CursorField(), c.row) << c.what;
    EXPECT_EQ(e.CursorCell(), c.cell) << c.what;
    // A key that can't move the cursor, such as Up on the first field, is ignored silently and not
    // treated as an error.
    EXPECT_EQ(e.pc.Beeps(), 0) << c.what;
  }
}

TEST(EditorMoves, DownOnTheWindowsLastLineScrollsByOne) {
  EditorRun e(Numbered(20));
  for (int i = 0; i < 12; ++i) e.Keys({pc::kKeyDown});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.pc.CursorRow(), 19);
  EXPECT_EQ(e.LineNumber(1), 2);
  EXPECT_EQ(e.LineNumber(13), 14);
}

TEST(EditorMoves, ScrollingFromPlacesOntoAnotherTypeLandsInName) {
  std::vector<Field> fields = Numbered(20);
  // Index 0 is row 2, so index 11 is row 13.
  fields[11] = {"AMOUNT", 'N', 10, 2};  // row 13, the window's last line
  EditorRun e(fields);
  for (int i = 0; i < 11; ++i) e.Keys({pc::kKeyDown});
  // Shift-Tab wraps from Name to Places because AMOUNT is an N row. Down then has to scroll to row
  // 14, a C row, and the cursor falls back to Name; without a scroll it would have kept column 4,
  // as the key table above shows.
  e.Keys({pc::kKeyShiftTab, pc::kKeyDown});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.CursorField(), 14);
  EXPECT_EQ(e.CursorCell(), 1);
}

TEST(EditorMoves, PageKeysMoveTheWindow) {
  EditorRun e(Numbered(20));  // rows 1 to 21
  // A page is the 13 window lines: the first row shown goes from 1 to 14 and the cursor from row 2
  // to 15, staying on its line. Rows 14 to 21 fill eight lines and the rest must be blanked.
  e.Keys({pc::kKeyPgDn});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.CursorField(), 15);
  EXPECT_EQ(e.LineNumber(1), 14);
  EXPECT_EQ(e.LineNumber(8), 21);
  EXPECT_EQ(e.Line(9), "");
  EXPECT_EQ(e.Line(13), "");

  EditorRun last(Numbered(20));
  // Row 21 is out of view, so it is brought to the top line instead of the window being filled
  // with the rows before it.
  last.Keys({pc::kKeyCtrlPgDn});
  EXPECT_FALSE(last.Go());
  EXPECT_EQ(last.pc.CursorRow(), 7);
  EXPECT_EQ(last.LineNumber(1), 21);
  for (int line = 2; line <= 13; ++line) EXPECT_EQ(last.Line(line), "") << line;

  EditorRun back(Numbered(20));
  // PgUp takes the top back 13 rows, from 21 to 8, and the cursor stays on the first line.
  back.Keys({pc::kKeyCtrlPgDn, pc::kKeyPgUp});
  EXPECT_FALSE(back.Go());
  EXPECT_EQ(back.CursorField(), 8);
  EXPECT_EQ(back.LineNumber(1), 8);

  EditorRun home(Numbered(20));
  home.Keys({pc::kKeyPgDn, pc::kKeyPgUp});
  EXPECT_FALSE(home.Go());
  EXPECT_EQ(home.CursorField(), 2);
  EXPECT_EQ(home.LineNumber(1), 1);
}

TEST(EditorMoves, CtrlPgDnWithTheLastRowInViewKeepsTheWindow) {
  EditorRun e(Numbered(10));
  e.Keys({pc::kKeyCtrlPgDn});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.CursorField(), 11);
  EXPECT_EQ(e.pc.CursorRow(), 17);
  EXPECT_EQ(e.LineNumber(1), 1);
}

}  // namespace
