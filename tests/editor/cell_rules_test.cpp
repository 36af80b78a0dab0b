// What each cell shows, accepts and refuses, with the hints and the refusal messages.
#include <gtest/gtest.h>

#include "pc/keys.h"
#include "tests/editor/editor_fixture.h"

namespace {

using editor_testing::EditorRun;
using editor_testing::Field;

constexpr uint16_t kTab = pc::kKeyTab;

const char kNameHint[] = "Don't edit names or we'll be unable to find them.  Use:  A-Z, 0-9, _";
const char kTypeHint[] = "Enter one of these: CNLMD";
const char kTypeRefusal[] = "This field must be one of these: CNLMD";
const char kDateWidth[] = "dBase DATE fields must be 8 characters wide.";
const char kMemoWidth[] = "dBase MEMO fields must be 10 characters wide.";
const char kLogicalWidth[] = "dBase LOGICAL fields must be 1 character wide.";
const char kNameRefusal[] = "Enter a name first, then move on.";
const char kZeroWidth[] = "The Width column may not be 0.  Enter a value there, then move on.";

std::string NumberRefusal(int bound) {
  return "Error:  this number must be > 0 and <" + std::to_string(bound) +
         "   ctrl-D = Delete Field";
}

TEST(TypeCell, AcceptsTheFiveLettersAndRefusesTheRest) {
  struct {
    const char* typed;
    char stored;  // 0: refused
  } cases[] = {{"n", 'N'}, {"C", 'C'}, {"l", 'L'}, {"m", 'M'}, {"d", 'D'},
               {"x", 0},   {"1", 0},   {" ", 0},   {"$", 0}};
  for (const auto& c : cases) {
    EditorRun e({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}});
    e.Keys({kTab});
    e.pc.TypeText(c.typed);
    e.Keys({kTab});
    EXPECT_FALSE(e.Go());
    if (c.stored != 0) {
      EXPECT_EQ(e.Type(2), c.stored) << c.typed;
      EXPECT_EQ(e.CursorCell(), 3) << c.typed;
      EXPECT_EQ(e.pc.Beeps(), 0) << c.typed;
    } else {
      EXPECT_EQ(e.Type(2), 'C') << c.typed;
      EXPECT_EQ(e.CursorCell(), 2) << c.typed;
      EXPECT_EQ(e.Message(), kTypeRefusal) << c.typed;
      EXPECT_EQ(e.pc.Beeps(), 1) << c.typed;
      EXPECT_EQ(e.pc.tones, (std::vector<harness::Tone>{{1200, 2}, {400, 3}})) << c.typed;
    }
  }
}

TEST(TypeCell, ACellClearedToBlankIsRefused) {
  EditorRun e({{"A", 'C', 5, 0}});
  e.Keys({kTab, pc::kKeyCtrlHome, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Message(), kTypeRefusal);
  EXPECT_EQ(e.pc.Beeps(), 1);
  EXPECT_EQ(e.CursorCell(), 2);
  EXPECT_EQ(e.pc.Char(8, 29), 'C');  // prepared afresh from the stored value
}

TEST(TypeCell, NPutsPlacesInTheRow) {
  EditorRun e({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}});
  e.Keys({kTab});
  e.pc.TypeText("n");
  e.Keys({kTab, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.CursorField(), 2);
  EXPECT_EQ(e.CursorCell(), 4);
}

TEST(TypeCell, LowerCaseSourceLettersShowUpperCased) {
  struct {
    char source;
    char shown;
    char stored;  // 0: refused
  } cases[] = {{'c', 'C', 'C'}, {'l', 'L', 'L'}, {'d', 'D', 'D'}, {'t', 'T', 0}, {'i', 'I', 0},
               {'s', 'S', 0},   {'j', 'J', 0},   {'k', 'K', 0},   {'$', '$', 0}};
  for (const auto& c : cases) {
    EditorRun e({{"A", c.source, 4, 0}});
    e.Keys({kTab});
    EditorRun shown({{"A", c.source, 4, 0}});
    shown.Keys({kTab});
    EXPECT_FALSE(shown.Go());
    EXPECT_EQ(shown.pc.Char(8, 29), c.shown) << c.source;
    e.Keys({kTab});
    EXPECT_FALSE(e.Go());
    EXPECT_EQ(e.Type(2), c.stored != 0 ? c.stored : c.source) << c.source;
    EXPECT_EQ(e.pc.Beeps(), c.stored != 0 ? 0 : 1) << c.source;
  }
}

// F, from a source, is kept while its Type cell comes back as it was; it cannot be typed.
TEST(TypeCell, AnUntouchedFStaysF) {
  EditorRun e({{"A", 'F', 12, 4}, {"B", 'C', 5, 0}});
  e.Keys({kTab, kTab, kTab, kTab});  // Type, Width, Places: F rows have places, as N rows do
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Type(2), 'F');
  EXPECT_EQ(e.Width(2), 12);
  EXPECT_EQ(e.Places(2), 4);
  EXPECT_EQ(e.CursorField(), 3);
  EXPECT_EQ(e.pc.Beeps(), 0);

  EditorRun typed({{"A", 'C', 12, 4}});
  typed.Keys({kTab});
  typed.pc.TypeText("f");
  typed.Keys({kTab});
  EXPECT_FALSE(typed.Go());
  EXPECT_EQ(typed.Type(2), 'C');
  EXPECT_EQ(typed.Message(), kTypeRefusal);
  EXPECT_EQ(typed.pc.Beeps(), 1);

  EditorRun changed({{"A", 'F', 12, 4}});
  changed.Keys({kTab});
  changed.pc.TypeText("n");
  changed.Keys({kTab});
  EXPECT_FALSE(changed.Go());
  EXPECT_EQ(changed.Type(2), 'N');
}

TEST(TypeCell, AnInsertedRowShowsAndTakesC) {
  EditorRun e({{"A", 'N', 5, 0}});
  e.Keys({pc::kKeyCtrlA});
  e.pc.TypeText("x");
  e.Keys({kTab, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Type(2), 'C');
  EXPECT_EQ(e.Message(), "Enter 1 -254");
}

// Shift-Tab from Name reaches the Width cell without passing the Type cell, which would
// store its letter; on an N row it would reach Places.
void ToWidthCell(EditorRun& e, char type) {
  if (type == 'N' || type == 'F') {
    e.Keys({kTab, kTab});
  } else {
    e.Keys({pc::kKeyShiftTab});
  }
}

// Widths typed into the Width cell of a row of a given type, then Tab.
TEST(WidthCell, LimitsByType) {
  struct {
    char type;
    int before;
    const char* typed;
    int stored;  // -1: refused
    std::string message;
  } cases[] = {
      {'C', 10, "254", 254, ""},
      {'C', 10, "255", -1, NumberRefusal(255)},
      {'C', 10, "0", -1, NumberRefusal(255)},
      {'C', 10, "-3", -1, NumberRefusal(255)},
      {'N', 10, "19", 19, ""},
      {'N', 10, "20", -1, NumberRefusal(20)},
      {'C', 10, "7.5", 7, ""},
      {'C', 10, "1E2", 1, ""},
      {'C', 10, "+5", -1, NumberRefusal(255)},
      {'C', 10, "$9", -1, NumberRefusal(255)},
      {'D', 10, "10", -1, kDateWidth},
      {'D', 10, "8", 8, ""},
      {'M', 4, "4", -1, kMemoWidth},
      {'M', 4, "10", 10, ""},
      {'L', 2, "2", -1, kLogicalWidth},
      {'L', 2, "1", 1, ""},
      {'t', 3, "2", -1, NumberRefusal(2)},
      {'i', 3, "2", 2, ""},
      {'s', 3, "4", 4, ""},
      {'$', 3, "9", -1, NumberRefusal(9)},
      // "c" allows more than a width byte holds: 255 is the most the row can keep.
      {'c', 3, "255", 255, ""},
      {'c', 3, "300", -1, NumberRefusal(256)},
      // F, the floating numeric, has the limits of N.
      {'F', 3, "19", 19, ""},
      {'F', 3, "20", -1, NumberRefusal(20)},
      // A type the table does not know gets the limit of C.
      {'G', 3, "254", 254, ""},
      {'G', 3, "255", -1, NumberRefusal(255)},
  };
  for (const auto& c : cases) {
    EditorRun e({{"A", c.type, c.before, 0}, {"B", 'C', 5, 0}});
    ToWidthCell(e, c.type);
    e.Replace(c.typed);
    e.Keys({kTab});
    EXPECT_FALSE(e.Go());
    const std::string what = std::string(1, c.type) + " " + c.typed;
    if (c.stored >= 0) {
      EXPECT_EQ(e.Width(2), c.stored) << what;
      EXPECT_EQ(e.pc.Beeps(), 0) << what;
    } else {
      EXPECT_EQ(e.Width(2), c.before) << what;
      EXPECT_EQ(e.Message(), c.message) << what;
      EXPECT_EQ(e.pc.Beeps(), 1) << what;
      EXPECT_EQ(e.CursorField(), 2) << what;
      EXPECT_EQ(e.CursorCell(), 3) << what;
    }
  }
}

// A width or places the user did not touch is the source's and stays, past the limits of
// what may be typed; typed values keep the limits, so such a field can still be narrowed.
TEST(WidthCell, AnUntouchedWidthOrPlacesStaysAsTheSourceHasIt) {
  struct {
    Field source;
    const char* width;   // typed over the Width cell; nullptr: left as it is
    const char* places;  // the same for Places, on an N or F row
    int storedWidth;
    int storedPlaces;
    std::string message;  // of a refusal; empty: none
  } cases[] = {
      {{"A", 'N', 24, 15}, nullptr, nullptr, 24, 15, ""},
      {{"A", 'F', 20, 16}, nullptr, nullptr, 20, 16, ""},
      {{"A", 'N', 32, 3}, nullptr, nullptr, 32, 3, ""},
      {{"A", 'C', 255, 0}, nullptr, nullptr, 255, 0, ""},
      {{"A", 'N', 24, 15}, "19", "10", 19, 10, ""},
      {{"A", 'N', 24, 15}, "20", nullptr, 24, 15, NumberRefusal(20)},
      {{"A", 'N', 24, 15}, nullptr, "16", 24, 15, NumberRefusal(16)},
      {{"A", 'C', 255, 0}, "255", nullptr, 255, 0, ""},  // typed as it was: not changed
      {{"A", 'C', 255, 0}, "256", nullptr, 255, 0, NumberRefusal(255)},
  };
  for (const auto& c : cases) {
    const bool numeric = c.source.type != 'C';
    EditorRun e({c.source, {"B", 'C', 5, 0}});
    e.Keys({kTab, kTab});
    if (c.width != nullptr) e.Replace(c.width);
    e.Keys({kTab});
    // After a refused width the same cell is edited again: nothing more is typed.
    if (numeric && (c.message.empty() || c.places != nullptr)) {
      if (c.places != nullptr) e.Replace(c.places);
      e.Keys({kTab});
    }
    EXPECT_FALSE(e.Go());
    const std::string what = c.source.type + std::to_string(c.source.width) + " " +
                             (c.width ? c.width : "-") + " " + (c.places ? c.places : "-");
    EXPECT_EQ(e.Width(2), c.storedWidth) << what;
    EXPECT_EQ(e.Places(2), c.storedPlaces) << what;
    EXPECT_EQ(e.Type(2), c.source.type) << what;
    if (c.message.empty()) {
      EXPECT_EQ(e.pc.Beeps(), 0) << what;
      EXPECT_EQ(e.CursorField(), 3) << what;
    } else {
      EXPECT_EQ(e.Message(), c.message) << what;
      EXPECT_EQ(e.pc.Beeps(), 1) << what;
      EXPECT_EQ(e.CursorField(), 2) << what;
    }
  }
  // A fixed width keeps its test: an untouched 10 on a row made "D" is held until 8.
  EditorRun date({{"A", 'C', 10, 0}, {"B", 'C', 5, 0}});
  date.Keys({kTab});
  date.pc.TypeText("d");
  date.Keys({kTab, kTab});
  EXPECT_FALSE(date.Go());
  EXPECT_EQ(date.Message(), kDateWidth);
  EXPECT_EQ(date.pc.Beeps(), 1);
}

TEST(WidthCell, HintsByType) {
  struct {
    char type;
    std::string hint;
  } cases[] = {{'C', "Enter 1 -254"}, {'N', "Enter 1 -19"}, {'D', kDateWidth},
               {'M', kMemoWidth},     {'L', kLogicalWidth}, {'c', "Enter 1 -255"},
               {'i', "Enter 1 -2"},   {'k', "Enter 1 -8"},  {' ', "Enter 1 -254"},
               {'F', "Enter 1 -19"},  {'G', "Enter 1 -254"}};
  for (const auto& c : cases) {
    EditorRun e({{"A", c.type, 1, 0}});
    ToWidthCell(e, c.type);
    EXPECT_FALSE(e.Go());
    EXPECT_EQ(e.Message(), c.hint) << c.type;
    EXPECT_EQ(e.pc.Beeps(), 0) << c.type;
  }
}

TEST(WidthCell, AZeroWidthShowsOneAndTabStoresIt) {
  EditorRun e({{"A", 'C', 0, 0}, {"B", 'C', 5, 0}});
  e.Keys({kTab, kTab});
  EditorRun shown({{"A", 'C', 0, 0}});
  shown.Keys({kTab, kTab});
  EXPECT_FALSE(shown.Go());
  EXPECT_EQ(shown.pc.Row(8).substr(37, 3), "1  ");
  e.Keys({kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Width(2), 1);
  EXPECT_EQ(e.CursorField(), 3);
}

TEST(WidthCell, ADateRowOfWidthTenIsHeldUntilEight) {
  EditorRun e({{"A", 'C', 10, 0}, {"B", 'C', 5, 0}});
  e.Keys({kTab});
  e.pc.TypeText("d");
  e.Keys({kTab});  // the Width cell shows the date rule without a beep
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Type(2), 'D');
  EXPECT_EQ(e.Width(2), 10);
  EXPECT_EQ(e.Message(), kDateWidth);
  EXPECT_EQ(e.pc.Beeps(), 0);

  for (uint16_t key : {kTab, pc::kKeyDown, pc::kKeyCtrlD, pc::kKeyF2}) {
    EditorRun held({{"A", 'D', 10, 0}, {"B", 'C', 5, 0}});
    held.Keys({kTab, kTab, key});
    EXPECT_FALSE(held.Go());
    EXPECT_EQ(held.Message(), kDateWidth) << key;
    EXPECT_EQ(held.pc.Beeps(), 1) << key;
    EXPECT_EQ(held.run.FieldCount, 3) << key;
    EXPECT_EQ(held.CursorField(), 2) << key;
    EXPECT_EQ(held.CursorCell(), 3) << key;
  }

  // Never visited in its Width cell, the row keeps width 10.
  EditorRun skipped({{"A", 'C', 10, 0}, {"B", 'C', 5, 0}});
  skipped.Keys({kTab});
  skipped.pc.TypeText("d");
  skipped.Keys({pc::kKeyDown});
  EXPECT_FALSE(skipped.Go());
  EXPECT_EQ(skipped.Type(2), 'D');
  EXPECT_EQ(skipped.Width(2), 10);
}

TEST(PlacesCell, ZeroToFifteen) {
  struct {
    int width;
    const char* typed;
    int stored;  // -1: refused
  } cases[] = {{8, "0", 0}, {8, "15", 15}, {8, "16", -1}, {8, "-1", -1}, {1, "5", 5}};
  for (const auto& c : cases) {
    EditorRun e({{"A", 'N', c.width, 2}, {"B", 'C', 5, 0}});
    e.Keys({pc::kKeyShiftTab});
    e.Replace(c.typed);
    e.Keys({kTab});
    EXPECT_FALSE(e.Go());
    if (c.stored >= 0) {
      EXPECT_EQ(e.Places(2), c.stored) << c.typed;
      EXPECT_EQ(e.CursorField(), 3) << c.typed;
    } else {
      EXPECT_EQ(e.Places(2), 2) << c.typed;
      EXPECT_EQ(e.Message(), NumberRefusal(16)) << c.typed;
      EXPECT_EQ(e.pc.Beeps(), 1) << c.typed;
    }
  }
}

TEST(PlacesCell, HintAndCellText) {
  EditorRun e({{"A", 'N', 8, 2}});
  e.Keys({pc::kKeyShiftTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Message(), "Enter 1 - 15");
  EXPECT_EQ(e.pc.Row(8).substr(48, 3), "2  ");
}

TEST(NameCell, AnEmptyNameIsRefusedExceptOnTheLastRow) {
  EditorRun e({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}});
  e.Keys({pc::kKeyCtrlHome, kTab});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Message(), kNameRefusal);
  EXPECT_EQ(e.pc.Beeps(), 1);
  EXPECT_EQ(e.Name(2), "A");
  EXPECT_EQ(e.CursorCell(), 1);
  EXPECT_EQ(e.pc.Row(8).substr(9, 10), "A         ");

  EditorRun last({{"A", 'C', 5, 0}, {"B", 'C', 5, 0}});
  last.Keys({pc::kKeyDown, pc::kKeyCtrlHome, kTab, kTab, kTab});
  EXPECT_FALSE(last.Go());
  EXPECT_EQ(last.Name(3), "B");
  EXPECT_EQ(last.run.FieldCount, 4);
  EXPECT_EQ(last.pc.Beeps(), 0);
  EXPECT_EQ(last.pc.Row(9).substr(9, 10), "B         ");  // shown again at the repaint
}

TEST(NameCell, KeepsWhatIsTypedUpperCased) {
  EditorRun e({{"a", 'C', 5, 0}, {"B", 'C', 5, 0}, {"lower", 'C', 5, 0}});
  e.Replace("b-c d.e");
  e.Keys({pc::kKeyDown});
  e.Replace("  B");
  e.Keys({pc::kKeyDown, pc::kKeyDown});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Name(2), "B-C D.E");
  EXPECT_EQ(e.Name(3), "B");      // leading blanks trimmed; two rows may share a name
  EXPECT_EQ(e.Name(4), "lower");  // passed through, not typed: kept as the source has it
  EXPECT_EQ(e.pc.Beeps(), 0);
}

TEST(Hints, FollowTheColumnNotTheRow) {
  EditorRun type({{"A", 'C', 5, 0}});
  type.Keys({kTab});
  EXPECT_FALSE(type.Go());
  EXPECT_EQ(type.Message(), kTypeHint);

  EditorRun back({{"A", 'C', 5, 0}});
  back.Keys({kTab, pc::kKeyShiftTab});
  EXPECT_FALSE(back.Go());
  EXPECT_EQ(back.Message(), kNameHint);

  // Down the Width column from a C row onto an N row keeps the hint for 254.
  EditorRun down({{"A", 'C', 5, 0}, {"B", 'N', 5, 0}});
  down.Keys({kTab, kTab, pc::kKeyDown});
  EXPECT_FALSE(down.Go());
  EXPECT_EQ(down.Message(), "Enter 1 -254");

  // A refusal stays on the line while the same cell is edited again.
  EditorRun refused({{"A", 'C', 5, 0}});
  refused.Keys({kTab, kTab});
  refused.Replace("999");
  refused.Keys({kTab});
  EXPECT_FALSE(refused.Go());
  EXPECT_EQ(refused.Message(), NumberRefusal(255));

  // A fixed width shows its rule each time its cell is prepared, in any column order.
  EditorRun fixed({{"A", 'C', 5, 0}, {"B", 'L', 1, 0}});
  fixed.Keys({kTab, kTab, pc::kKeyDown});
  EXPECT_FALSE(fixed.Go());
  EXPECT_EQ(fixed.Message(), kLogicalWidth);
  EXPECT_EQ(fixed.pc.Beeps(), 0);
}

TEST(LeaveRow, AZeroWidthHoldsTheCursorOnItsRow) {
  EditorRun e({{"A", 'C', 0, 0}, {"B", 'C', 5, 0}});
  e.Keys({pc::kKeyDown});
  EXPECT_FALSE(e.Go());
  EXPECT_EQ(e.Message(), kZeroWidth);
  EXPECT_EQ(e.pc.Beeps(), 1);
  EXPECT_EQ(e.CursorField(), 2);

  // Only the width counts: an empty type on the row left behind passes.
  EditorRun type({{"A", ' ', 5, 0}, {"B", 'C', 5, 0}});
  type.Keys({pc::kKeyDown});
  EXPECT_FALSE(type.Go());
  EXPECT_EQ(type.CursorField(), 3);
  EXPECT_EQ(type.pc.Beeps(), 0);
}

// Keys typed during a refusal's beep are dropped, as a held key repeats them: the next
// key typed after it is the one seen, and the refusal sounds once.
TEST(Refusals, KeysTypedDuringTheBeepAreDropped) {
  struct {
    std::vector<Field> fields;
    std::vector<uint16_t> refused;  // the keys that meet the refusal
  } cases[] = {
      {{{"A", 'C', 0, 0}, {"B", 'C', 5, 0}}, {pc::kKeyDown}},
      {{{"A", 'C', 5, 0}}, {kTab, pc::CharKey('x'), kTab}},
      {{{"A", 'C', 5, 0}},
       {kTab, kTab, pc::kKeyCtrlHome, pc::CharKey('9'), pc::CharKey('9'), pc::CharKey('9'), kTab}},
  };
  for (const auto& c : cases) {
    EditorRun e(c.fields);
    for (uint16_t key : c.refused) e.Keys({key});
    for (int i = 0; i < 5; ++i) e.pc.PressDuringWork(c.refused.back(), 0);
    e.Keys({pc::kKeyEsc});
    EXPECT_TRUE(e.Go()) << c.refused.size();
    EXPECT_EQ(e.pc.Beeps(), 1) << c.refused.size();
    EXPECT_EQ(e.pc.KeysLeft(), 0u);
  }
}

}  // namespace
