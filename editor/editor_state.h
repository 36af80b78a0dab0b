#pragma once
// The field-list editor's working state for one call, and the routines of its files that
// share it. Everything here lives inside one call of EditFieldList.
#include <cstdint>
#include <string>
#include <string_view>

#include "driver/run_data.h"
#include "driver/text.h"

namespace editor {

// Exit codes as EditCell reports them: Enter and Esc by character, control keys as minus
// their character code, extended keys as minus their scan code.
constexpr int16_t kExitNone = 0;
constexpr int16_t kExitEnter = 13;
constexpr int16_t kExitEsc = 27;
constexpr int16_t kExitTab = -9;
constexpr int16_t kExitShiftTab = -15;
constexpr int16_t kExitUp = -72;
constexpr int16_t kExitDown = -80;
constexpr int16_t kExitPgUp = -73;
constexpr int16_t kExitPgDn = -81;
constexpr int16_t kExitCtrlPgUp = -132;
constexpr int16_t kExitCtrlPgDn = -118;
constexpr int16_t kExitCtrlA = -1;
constexpr int16_t kExitCtrlD = -4;
constexpr int16_t kExitF2 = -60;

constexpr int16_t kNameColumn = 1;
constexpr int16_t kTypeColumn = 2;
constexpr int16_t kWidthColumn = 3;
constexpr int16_t kPlacesColumn = 4;

// Screen columns of the four cells, the same in the list and under the cursor.
constexpr int16_t kNameScreenColumn = 10;
constexpr int16_t kTypeScreenColumn = 29;
constexpr int16_t kWidthScreenColumn = 38;
constexpr int16_t kPlacesScreenColumn = 49;

// ListWindow: screen rows 7 to 19.
constexpr int16_t kWindowTop = 7;
constexpr int16_t kWindowLines = 13;

constexpr int16_t kEditorAttribute = 0x70;   // black on light grey
constexpr int16_t kEditingAttribute = 0x0F;  // bright white on black

struct EditorState {
  EditorState(driver::RunData& r, int16_t firstEditRow);

  driver::RunData& run;
  const int16_t FirstEditRow;

  int16_t CurrentRow;
  int16_t CurrentColumn = kNameColumn;
  int16_t TopRow = 1;
  int16_t PreviousRow = 1;
  int16_t RedrawList = driver::kTrue;
  int16_t LastColumn = kWidthColumn;
  int16_t HintColumn = 0;
  int16_t ExitCode = kExitNone;

  // The cell being edited: its text (its length is the cell's width), screen position and
  // whether only number characters may be typed.
  std::string CellText;
  // The text as prepared, which the commit holds the edit's text to: a value the user did
  // not touch is kept as the source has it, even where typing it would be refused.
  std::string PreparedText;
  int16_t CellRow = kWindowTop;
  int16_t CellColumn = kNameScreenColumn;
  int16_t NumericOnly = 0;

  // Texts built per key, kept here so that their buffers are reused.
  std::string message;
  std::string item;
  const std::string noText;
};

// True while no field row is left (every field deleted): the cursor then rests on the
// deletion-flag row, which nothing typed is stored into.
inline bool NoFieldRow(const EditorState& ed) { return ed.run.FieldCount < ed.FirstEditRow; }

// The screen, the list and the counters.
void PaintScreen(EditorState& ed);
void RepaintList(EditorState& ed);
void WriteCounters(EditorState& ed);

// The steps around a cell's edit, by the cells' rules (rules/cell_rules.h).
void PrepareCell(EditorState& ed);
void CommitCell(EditorState& ed);
void LeaveRowCheck(EditorState& ed);
// The last cell of the current row the cursor reaches: Places for a type that takes
// places, else Width.
int16_t LastColumnOf(const EditorState& ed);
void ShowAndBeep(EditorState& ed);
// A refused value's message and beep. The keys typed meanwhile are dropped, as a question
// drops them: a held key meets one refusal, not one more for every repeat it queued.
void ShowRefusal(EditorState& ed);
// Lays a text into MessageLine without showing it.
void SetMessageText(EditorState& ed, std::string_view text);

// F2 and Esc.
void SaveTable(EditorState& ed);
void LeaveEditor(EditorState& ed);

}  // namespace editor
