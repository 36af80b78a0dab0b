/*
 * Runs the one-field screen editor, screen::EditCell, against a simulated PC. Each test queues its
 * keys first, because the call returns only after a key that ends the edit, and then checks the
 * text, used length, exit code and cursor column handed back. Screen contents, attributes and BIOS
 * cursor data are read from the simulated machine, so a result that is right in the variables but
 * wrong on screen still fails. A large table covers the keys, and the later tests take up
 * painting, cursor shape, video pages and retrace timing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/bios_video.h"
#include "pc/keys.h"
#include "screen/cell_editor.h"
#include "tests/harness/scripted_pc.h"

namespace {

using namespace pc;  // the key words

// A scripted PC that notes the cursor each time the program waits for a key.
class WatchingPc : public harness::ScriptedPc {
 public:
  using ScriptedPc::ScriptedPc;
  // Notes the state before the base class supplies the key, so entry n shows the effect of the
  // keys before it and the first entry shows the state on arrival. An edit that takes four keys
  // leaves four entries.
  void AwaitKey(Machine& m) override {
    shapes.push_back(m.PeekWord(kBiosDataSegment, kBdaCursorShape));
    columns.push_back(CursorColumn());
    rows.push_back(CursorRow());
    ScriptedPc::AwaitKey(m);
  }
  std::vector<uint16_t> shapes;  // start line high, end line low
  std::vector<int> columns;
  std::vector<int> rows;
};

void Append(std::vector<uint16_t>& keys, uint16_t key) { keys.push_back(key); }
void Append(std::vector<uint16_t>& keys, const char* text) {
  // The cast to an unsigned byte keeps characters such as 0xE1 from being sign-extended into the
  // key word. The text ends at its first zero byte, so character 0 cannot be typed this way.
  for (const char* c = text; *c != '\0'; ++c) keys.push_back(CharKey(static_cast<uint8_t>(*c)));
}
// Joins key words and strings into one sequence in the order given; overloading picks the right
// Append for each part.
template <typename... Parts>
std::vector<uint16_t> Keys(Parts... parts) {
  std::vector<uint16_t> keys;
  (Append(keys, parts), ...);
  return keys;
}

constexpr int16_t kRow = 5;
constexpr int16_t kColumn = 10;  // F; L is 9 + the text's length
// Differs from the editing attribute so that a test can tell a field that was repainted on exit
// from one left as it was during the edit.
constexpr int16_t kAfter = 0x70;
constexpr int16_t kEditing = 0x0F;

// One row of the key table. The members with defaults come last, so that ordinary rows can leave
// them out.
struct EditCase {
  const char* name;
  std::string text;
  std::vector<uint16_t> keys;
  std::string expected;
  int16_t cursor;  // screen column at exit
  // Enter and Esc give their positive codes, 13 and 27. Any other ending key gives a negative one:
  // the character code for a control key, as -9 for Tab, or the scan code for a key without a
  // character, as -60 for F2.
  int16_t exitCode;
  // Counts up to the last character that is not a blank, so "AB D " gives 4. Character 0 is not a
  // blank: in "A \0  " it is the third character and gives 3.
  int16_t used;
  // When empty, any key that does not edit may end the edit. Otherwise only keys whose character
  // or scan code is listed do, besides Enter and Esc: with "\x09\x3C", Tab and F2 end it while Up
  // and F1 are ignored.
  std::string exitKeys = "";
  // Only the value 1 restricts typing; 2 leaves letters allowed.
  int16_t numericOnly = 0;
  int16_t upperCase = 0;
  // A screen column, pulled into the field when outside it. The field starts at 10, so 1 becomes
  // 10, and for five characters 99 becomes 14.
  int16_t startColumn = 1;
};

// The field never grows. Typing 123456 over five cells puts the 6 on top of the 5 and leaves the
// cursor on column 14. On a full field End also stops on the last character, so Backspace there
// removes the D of ABCDE, giving "ABCE " with the cursor on 13. With room left, End goes to the
// first blank after the text.
const std::vector<EditCase>& Cases() {
  static const std::vector<EditCase> cases = {
      {"Enter", "ABCDE", Keys(kKeyEnter), "ABCDE", 10, 13, 5},
      {"Esc", "ABCDE", Keys(kKeyEsc), "ABCDE", 10, 27, 5},
      {"overwrite", "ABCDE", Keys("xy", kKeyEnter), "xyCDE", 12, 13, 5},
      {"overwrite on the last column keeps replacing it", "ABCDE", Keys("123456", kKeyEnter),
       "12346", 14, 13, 5},
      {"insert", "ABCDE", Keys(kKeyIns, "xy", kKeyEnter), "xyABC", 12, 13, 5},
      {"insert on the last column pushes its character out", "ABCDE",
       Keys(kKeyEnd, kKeyIns, "Z", kKeyEnter), "ABCDZ", 14, 13, 5},
      {"Ins twice is overwrite again", "ABCDE", Keys(kKeyIns, kKeyIns, "x", kKeyEnter), "xBCDE", 11,
       13, 5},
      {"insert moves blanks too", "AB   ", Keys(kKeyIns, "x", kKeyEnter), "xAB  ", 11, 13, 3},
      {"Backspace on the first column", "ABCDE", Keys(kKeyBackspace, kKeyEnter), "ABCDE", 10, 13,
       5},
      {"Backspace", "ABCDE", Keys(kKeyRight, kKeyRight, kKeyBackspace, kKeyEnter), "ACDE ", 11, 13,
       4},
      {"Backspace on the last column", "ABCDE", Keys(kKeyEnd, kKeyBackspace, kKeyEnter), "ABCE ",
       13, 13, 4},
      {"Del", "ABCDE", Keys(kKeyDel, kKeyEnter), "BCDE ", 10, 13, 4},
      {"Del on the last column", "ABCDE", Keys(kKeyEnd, kKeyDel, kKeyEnter), "ABCD ", 14, 13, 4},
      {"Left on the first column", "ABCDE", Keys(kKeyLeft, "x", kKeyEnter), "xBCDE", 11, 13, 5},
      {"Right on the last column", "ABCDE", Keys(kKeyEnd, kKeyRight, kKeyLeft, kKeyEnter), "ABCDE",
       13, 13, 5},
      {"Left and Right", "ABCDE", Keys(kKeyRight, kKeyRight, kKeyLeft, "x", kKeyEnter), "AxCDE", 12,
       13, 5},
      {"Home", "ABCDE", Keys(kKeyRight, kKeyRight, kKeyHome, kKeyEnter), "ABCDE", 10, 13, 5},
      {"End after the last character", "AB D ", Keys(kKeyEnd, kKeyEnter), "AB D ", 14, 13, 4},
      {"End on a field with room", "AB   ", Keys(kKeyEnd, "c", kKeyEnter), "ABc  ", 13, 13, 3},
      {"End on an all-blank field", "     ", Keys(kKeyRight, kKeyEnd, kKeyEnter), "     ", 10, 13,
       0},
      {"End on a full field", "ABCDE", Keys(kKeyEnd, kKeyEnter), "ABCDE", 14, 13, 5},
      {"ctrl-Home", "ABCDE", Keys(kKeyRight, kKeyCtrlHome, "q", kKeyEnter), "q    ", 11, 13, 1},
      {"ctrl-End", "ABCDE", Keys(kKeyRight, kKeyRight, kKeyCtrlEnd, kKeyEnter), "AB   ", 12, 13, 2},
      {"ctrl-End on the last column", "ABCDE", Keys(kKeyEnd, kKeyCtrlEnd, kKeyEnter), "ABCD ", 14,
       13, 4},
      {"Alt-U brings back the text of the entry", "ABCDE",
       Keys("xy", kKeyDel, kKeyCtrlEnd, kKeyAltU, kKeyEnter), "ABCDE", 12, 13, 5},
      {"the used length counts blanks between words and character 0", std::string("A \0  ", 5),
       Keys(kKeyEnter), std::string("A \0  ", 5), 10, 13, 3},
      {"the start column is moved into the field", "ABCDE", Keys(kKeyEnter), "ABCDE", 14, 13, 5, "",
       0, 0, 99},
      {"the start column may be inside", "ABCDE", Keys("x", kKeyEnter), "ABxDE", 13, 13, 5, "", 0,
       0, 12},
      {"a printable character beyond ASCII", "ABC", Keys("\xE1\xFF", kKeyEnter),
       "\xE1\xFF"
       "C",
       12, 13, 3},
      {"numeric only", "     ", Keys("1a2E$x,", kKeyEnter), "12E$,", 14, 13, 5, "", 1},
      {"numeric only takes the rest of its set", "     ", Keys("-+.e9", kKeyEnter), "-+.e9", 14, 13,
       5, "", 1},
      {"numeric only is the value 1 alone", "   ", Keys("ab", kKeyEnter), "ab ", 12, 13, 2, "", 2},
      {"upper case", "abcde", Keys(kKeyIns, "xy", kKeyEnter), "XYABC", 12, 13, 5, "", 0, 1},
      {"upper case restores in upper case", "abcde", Keys("q", kKeyAltU, kKeyEnter), "ABCDE", 11,
       13, 5, "", 0, 1},
      {"upper case changes only a to z", "\x82z1", Keys(kKeyEnter), "\x82Z1", 10, 13, 3, "", 0, 1},
      {"Tab with no exit keys", "ABCDE", Keys("x", kKeyTab), "xBCDE", 11, -9, 5},
      {"Shift-Tab", "ABCDE", Keys(kKeyShiftTab), "ABCDE", 10, -15, 5},
      {"F2", "ABCDE", Keys(kKeyF2), "ABCDE", 10, -60, 5},
      {"ctrl-A", "ABCDE", Keys(kKeyCtrlA), "ABCDE", 10, -1, 5},
      {"ctrl-D", "ABCDE", Keys(kKeyCtrlD), "ABCDE", 10, -4, 5},
      {"Up", "ABCDE", Keys(kKeyUp), "ABCDE", 10, -72, 5},
      {"Down", "ABCDE", Keys(kKeyDown), "ABCDE", 10, -80, 5},
      {"PgDn", "ABCDE", Keys(kKeyPgDn), "ABCDE", 10, -81, 5},
      {"ctrl-PgUp", "ABCDE", Keys(kKeyCtrlPgUp), "ABCDE", 10, -132, 5},
      {"listed exit keys: others are ignored", "ABCDE",
       Keys(kKeyUp, kKeyCtrlA, kKeyF1, "x", kKeyF2), "xBCDE", 11, -60, 5, "\x09\x3C"},
      {"listed Tab", "ABCDE", Keys(kKeyDown, kKeyTab), "ABCDE", 10, -9, 5, "\x09\x3C"},
      {"Enter and Esc end the edit whatever the list", "ABCDE", Keys(kKeyEsc), "ABCDE", 10, 27, 5,
       "\x09"},
      {"a listed byte matches a control key and a scan code", "AB",
       Keys(uint16_t{0x180F}) /* ctrl-O */, "AB", 10, -15, 2, "\x0F"},
      {"a listed byte matches a scan code and a control key", "AB", Keys(kKeyShiftTab), "AB", 10,
       -15, 2, "\x0F"},
  };
  return cases;
}

TEST(EditCell, KeysActAsTheKeyTableSays) {
  for (const EditCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    harness::ScriptedPc pc;
    screen::Video video(pc.machine);
    for (uint16_t key : c.keys) pc.Type(key);
    std::string text = c.text;
    // None of the table's expected results is -99, so an output the editor failed to set shows up.
    int16_t used = -99, exitCode = -99, cursor = c.startColumn;
    screen::EditCell(video, c.exitKeys, text, used, exitCode, c.numericOnly, c.upperCase, kAfter,
                     kEditing, kRow, kColumn, cursor);
    EXPECT_EQ(text, c.expected);
    // Screen columns count from 1 and string positions from 0, hence the minus one.
    EXPECT_EQ(pc.Row(kRow).substr(kColumn - 1, c.text.size()), c.expected);
    EXPECT_EQ(cursor, c.cursor);
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(used, c.used);
    // An edit that ended too early would leave keys in the queue even if the text happened to be
    // right.
    EXPECT_EQ(pc.KeysLeft(), 0u);
  }
}

TEST(EditCell, PaintsInTheEditingAttributeAndLeavesTheAttributeAfter) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // Lays dots over columns 5 to 24 in another attribute; the field takes 10 to 13, so a write one
  // cell too far on either side shows.
  screen::PrintAt(video, std::string(20, '.'), kRow, 5, 0x1E);
  pc.Type({kKeyIns, CharKey('x'), kKeyEnter});
  std::string text = "ABCD";
  int16_t used = 0, exitCode = 0, cursor = 1;
  screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn, cursor);
  EXPECT_EQ(pc.Row(kRow).substr(4, 20), ".....xABC...........");
  for (int column = 5; column <= 24; ++column) {
    const bool inField = column >= kColumn && column < kColumn + 4;
    EXPECT_EQ(pc.Attribute(kRow, column), inField ? kAfter : 0x1E) << "column " << column;
  }
}

TEST(EditCell, TheCursorFollowsTheEditOnTheFieldsRow) {
  WatchingPc pc;
  screen::Video video(pc.machine);
  pc.Type({CharKey('a'), kKeyEnd, kKeyLeft, kKeyEnter});
  std::string text = "ABC";
  int16_t used = 0, exitCode = 0, cursor = 1;
  screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn, cursor);
  // Starts on 10, the typed "a" moves to 11, End stops on the last column 12 because the field is
  // full, and Left returns to 11. The fourth value is noted before Enter is read.
  EXPECT_EQ(pc.columns, (std::vector<int>{10, 11, 12, 11}));
  EXPECT_EQ(pc.rows, (std::vector<int>{5, 5, 5, 5}));
}

// The cursor shapes an adapter must show in each mode, start line in the high byte and end line in
// the low one.
struct ShapeCase {
  Adapter adapter;
  const char* name;
  uint16_t overwrite;
  uint16_t insert;
};

constexpr ShapeCase kShapes[] = {
    {Adapter::Mda, "Mda", 0x0C0D, 0x060D},
    {Adapter::Hercules, "Hercules", 0x0C0D, 0x060D},
    {Adapter::Cga, "Cga", 0x0607, 0x0307},
    {Adapter::EgaMono, "EgaMono", 0x0607, 0x0307},
    {Adapter::VgaMono, "VgaMono", 0x0607, 0x0307},
    {Adapter::VgaColour, "VgaColour", 0x0607, 0x0307},
    {Adapter::McgaColour, "McgaColour", 0x0607, 0x0307},
};

TEST(EditCell, TheCursorShapeShowsTheModeAndIsRestoredAtExit) {
  for (const ShapeCase& s : kShapes) {
    SCOPED_TRACE(s.name);
    WatchingPc pc(s.adapter);
    screen::Video video(pc.machine);
    const uint16_t entry = pc.machine.PeekWord(kBiosDataSegment, kBdaCursorShape);
    pc.Type({CharKey('a'), kKeyIns, CharKey('b'), kKeyIns, kKeyEnter});
    std::string text = "ABCDE";
    int16_t used = 0, exitCode = 0, cursor = 1;
    screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn,
                     cursor);
    // Each shape is noted before its key is read, so the first Ins shows only from the third entry
    // on and the second Ins only in the fifth.
    EXPECT_EQ(pc.shapes,
              (std::vector<uint16_t>{s.overwrite, s.overwrite, s.insert, s.insert, s.overwrite}));
    EXPECT_EQ(pc.machine.PeekWord(kBiosDataSegment, kBdaCursorShape), entry);
  }
}

// An entry cursor whose end line minus start line is more than 3 selects insert. 0x0307 gives 7 -
// 3 = 4 and inserts, 0x0407 gives 3 and overwrites.
struct EntryShapeCase {
  uint16_t shape;  // start line high, end line low
  const char* expected;
};

constexpr EntryShapeCase kEntryShapes[] = {
    {0x0607, "xBCDE"},                     // the underline: overwrite
    {0x0307, "xABCD"},                     // 5 lines: insert
    {0x0407, "xBCDE"},                     // 4 lines, end minus start 3: overwrite
    {0x0007, "xABCD"}, {0x0700, "xBCDE"},  // end above start: negative, overwrite
    {0x2000, "xBCDE"},                     // hidden
};

TEST(EditCell, TheEntryCursorChoosesInsertOrOverwrite) {
  for (const EntryShapeCase& e : kEntryShapes) {
    SCOPED_TRACE(e.shape);
    harness::ScriptedPc pc;
    screen::Video video(pc.machine);
    Regs regs;
    // BIOS video function 1 sets the cursor shape from CX, so the editor finds it in the BIOS data
    // area as a calling program would have left it.
    regs.ax = 0x0100;
    regs.cx = e.shape;
    VideoInterrupt(pc.machine, regs);
    pc.Type({CharKey('x'), kKeyEnter});
    std::string text = "ABCDE";
    int16_t used = 0, exitCode = 0, cursor = 1;
    screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn,
                     cursor);
    EXPECT_EQ(text, e.expected);
    // The entry shape must come back bit for bit, even the hidden and reversed ones that the
    // editor would not set itself.
    EXPECT_EQ(pc.machine.PeekWord(kBiosDataSegment, kBdaCursorShape), e.shape);
  }
}

TEST(EditCell, AnEmptyTextReturnsAtOnceAndLeavesItsResults) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  pc.Type(kKeyEnter);
  std::string text;
  // Distinct starting values, so that any write to one of the three results would be noticed.
  int16_t used = 7, exitCode = 8, cursor = 9;
  screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn, cursor);
  EXPECT_EQ(used, 7);
  EXPECT_EQ(exitCode, 8);
  EXPECT_EQ(cursor, 9);
  // The Enter stays queued: with no cells to edit, no key may be read.
  EXPECT_EQ(pc.KeysLeft(), 1u);
  EXPECT_EQ(video.state.AdapterCode, 7);
}

TEST(EditCell, EditsOnTheActivePage) {
  harness::ScriptedPc pc(Adapter::EgaColour);
  screen::Video video(pc.machine);
  Regs regs;
  // BIOS video function 5 selects the active page given in AL, here page 3.
  regs.ax = 0x0503;
  VideoInterrupt(pc.machine, regs);
  pc.Type({CharKey('z'), kKeyEnter});
  std::string text = "AB";
  int16_t used = 0, exitCode = 0, cursor = 1;
  screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn, cursor);
  EXPECT_EQ(pc.Row(kRow).substr(kColumn - 1, 2), "zB");
  // The same cell on page 0 must stay blank. Each row takes 80 cells of two bytes, so row 5,
  // column 10 lies at 4 * 160 + 9 * 2 = 658.
  EXPECT_EQ(pc.machine.PeekByte(0xB800, (kRow - 1) * 160 + (kColumn - 1) * 2), ' ');
  // The BIOS keeps one word per page with the column in its low byte, so page 3 is 6 bytes in. Its
  // columns count from 0: after one typed character the cursor is on screen column 11, stored as
  // 10, which equals kColumn.
  EXPECT_EQ(pc.machine.PeekByte(kBiosDataSegment, kBdaCursorPositions + 2 * 3), kColumn);
}

// On a CGA, touching video memory while the beam draws causes snow. The keys are chosen to go
// through insertion, deletion, clearing and restoring, since each of these repaints cells.
TEST(EditCell, OnACgaEveryAccessWaitsForTheRetrace) {
  harness::ScriptedPc pc(Adapter::Cga);
  screen::Video video(pc.machine);
  pc.Type(
      {kKeyIns, CharKey('x'), kKeyDel, kKeyEnd, kKeyCtrlEnd, kKeyAltU, kKeyCtrlHome, kKeyEnter});
  std::string text = "ABCDE";
  int16_t used = 0, exitCode = 0, cursor = 1;
  screen::EditCell(video, "", text, used, exitCode, 0, 0, kAfter, kEditing, kRow, kColumn, cursor);
  // Without this the next check would also pass if no access had been counted.
  EXPECT_GT(pc.machine.videoAccesses, 0u);
  EXPECT_EQ(pc.machine.videoAccessesOutsideRetrace, 0u);
}

}  // namespace
