#include "editor/typed_row.h"

#include <algorithm>

#include "driver/row_sources.h"
#include "driver/text.h"
#include "editor/editor_state.h"

namespace editor {
namespace {

// The cells' room on the screen: a name of 10 characters, one type letter, three digits.
constexpr size_t kNameCellWidth = driver::kRowNameBytes;
constexpr int32_t kLargestCellNumber = 999;

// Types `text` into the current cell as the editor's cell takes it back; false, with the
// message the cell rule laid into MessageLine, when the rule refused it.
bool TypeCell(EditorState& ed, int16_t column, const std::string& text, std::string& refusal) {
  ed.PreviousRow = ed.CurrentRow;  // typed into: the row is checked as the cursor leaves it
  ed.CurrentColumn = column;
  PrepareCell(ed);
  ed.CellText = driver::Upper(text);
  ed.CellText.resize(std::max(ed.CellText.size(), ed.PreparedText.size()), ' ');
  ed.ExitCode = kExitTab;
  CommitCell(ed);
  // Every refusal of a cell rule shows its message and takes the key back.
  if (ed.ExitCode != kExitNone) return true;
  refusal = driver::Trim(ed.run.MessageLine);
  return false;
}

}  // namespace

bool TypeRow(driver::RunData& run, int16_t rowNumber, const TypedCells& cells,
             std::string& refusal) {
  // A row before the last: an empty name is refused there rather than left untyped.
  const int16_t fieldCount = run.FieldCount;
  if (run.FieldCount <= rowNumber) run.FieldCount = static_cast<int16_t>(rowNumber + 1);
  EditorState ed(run, 2);
  ed.CurrentRow = rowNumber;
  ed.PreviousRow = 0;
  const driver::FieldRow& row = run.FieldTable[static_cast<size_t>(rowNumber)];
  bool typed = true;
  // The name cell reads as given when the name laid into it is what it holds; an
  // inserted row's empty name is no name to leave as it came.
  // A name longer than the cell (dBase 7's) reads as given when it is its origin's.
  driver::FieldRow given;
  driver::SetRowName(given, cells.name);
  const driver::SourceField* origin = driver::OriginOf(run, rowNumber);
  const bool nameAsGiven =
      cells.name.size() <= kNameCellWidth
          ? std::equal(given.bytes.begin(), given.bytes.begin() + kNameCellWidth, row.bytes.begin())
          : origin != nullptr && driver::NameAsLoaded(run, rowNumber) && origin->name == cells.name;
  if (!nameAsGiven || NameIsEmpty(row)) {
    if (cells.name.size() > kNameCellWidth) {
      refusal = "A Name cell holds " + driver::Digits(kNameCellWidth) +
                " characters; this name has " +
                driver::Digits(static_cast<int64_t>(cells.name.size())) + ".";
      typed = false;
    } else {
      typed = TypeCell(ed, kNameColumn, cells.name, refusal);
    }
  }
  if (typed &&
      (cells.type.size() != 1 || cells.type[0] != static_cast<char>(driver::RowType(row)))) {
    typed = TypeCell(ed, kTypeColumn, cells.type, refusal);
  }
  if (typed && cells.width != driver::RowWholeWidth(row)) {
    // Four digits do not fit the cell; the rule's refusal names the widths it takes.
    const int32_t width = std::min(cells.width, kLargestCellNumber + 1);
    typed = TypeCell(ed, kWidthColumn, driver::Digits(width), refusal);
  }
  if (typed && cells.places != driver::RowPlaces(row)) {
    if (LastColumnOf(ed) != kPlacesColumn) {
      refusal = "A field of type " + std::string(1, static_cast<char>(driver::RowType(row))) +
                " has no Places cell; its places stay " + driver::Digits(driver::RowPlaces(row)) +
                ".";
      typed = false;
    } else {
      const int32_t places = std::min(cells.places, kLargestCellNumber + 1);
      typed = TypeCell(ed, kPlacesColumn, driver::Digits(places), refusal);
    }
  }
  if (typed && ed.PreviousRow == rowNumber) {
    // The check of a row the cursor leaves: no width of 0.
    ed.CurrentRow = static_cast<int16_t>(rowNumber + 1);
    ed.ExitCode = kExitTab;
    LeaveRowCheck(ed);
    if (ed.ExitCode == kExitNone) {
      refusal = driver::Trim(run.MessageLine);
      typed = false;
    }
  }
  run.FieldCount = fieldCount;
  return typed;
}

}  // namespace editor
