/*
 * Runs the field list editor in-process on a scripted PC and reads the results back from its
 * screen and field table. A test sets the rows, types keys ahead through the shared `pc`, then
 * calls Go, which runs the editor over them. Afterwards the accessors read `run` for the stored
 * fields and `pc` for what is displayed. ListLine builds the text that Line should return for a
 * row, and WriteTable makes real tables through the table kit.
 */
#include "tests/editor/editor_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "dbase/table_kit.h"

#include "editor/field_list_editor.h"
#include "pc/keys.h"

namespace editor_testing {

namespace {

std::string CutTrailingBlanks(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

}  // namespace

// Names follow the list rows, which start at 2 for the editor: a count of 3 gives F2, F3 and F4.
std::vector<Field> Numbered(int count) {
  std::vector<Field> fields;
  for (int i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i + 2), 'C', 5, 0});
  return fields;
}

std::string ListLine(int row, const std::string& name, char type, int width, int places) {
  std::string line(49, ' ');
  // Screen columns 5, 10, 29, 38 and 49 are offsets 1, 6, 25, 34 and 45 from column 4.
  auto put = [&line](size_t at, const std::string& text) { line.replace(at, text.size(), text); };
  // The number must fit in `size` digits: a longer one would make the unsigned subtraction wrap
  // round.
  auto right = [](int number, size_t size) {
    std::string digits = std::to_string(number);
    return std::string(size - digits.size(), ' ') + digits;
  };
  put(1, right(row, 3));
  put(6, name);
  put(25, std::string(1, type));
  put(34, right(width, 3));
  put(45, right(places, 2));
  return CutTrailingBlanks(line);
}

EditorRun::EditorRun(const std::vector<Field>& fields) { editor_testing::SetRows(run, fields); }

void SetRows(driver::RunData& run, const std::vector<Field>& fields) {
  harness::SetRows(run, fields);
  run.SourceName = "OLD.DBF";
  run.TargetName = "NEW.DBF";
}

void EditorRun::Replace(const std::string& text) {
  pc.Type(pc::kKeyCtrlHome);
  pc.TypeText(text);
}

// The fields must all be added before FinishCreate, and the records come after it. Each record is
// passed on as given, so the caller lays it out to the field widths.
void WriteTable(driver::RunData& run, const std::string& name, const std::vector<Field>& fields,
                const std::vector<std::string>& records) {
  dbase::TableKit& kit = run.kit;
  int16_t handle = 0;
  int16_t status = 0;
  int16_t version = 3;
  dbase::OpenTable(kit, handle, status, name, version, 1);
  for (const Field& field : fields) {
    int16_t position = 0;
    dbase::AddField(kit, handle, status, position, field.name, std::string(1, field.type),
                    static_cast<int16_t>(field.width), static_cast<int16_t>(field.places));
    if (status != 0) throw std::runtime_error("AddField " + field.name);
  }
  dbase::FinishCreate(kit, handle, status);
  for (const std::string& record : records) {
    int32_t number = 0;
    dbase::WriteRecord(kit, handle, status, number, record);
    if (status != 0) throw std::runtime_error("WriteRecord");
  }
  dbase::CloseTable(kit, handle, status, 1);
  if (status != 0) throw std::runtime_error("CloseTable " + std::to_string(status));
}

// True when the editor returns by itself, false when ScriptEnded breaks it off; `run` and the
// screen can be inspected either way.
bool EditorRun::Go() {
  int16_t mode = 0;
  int16_t firstEditRow = 2;
  // The fields a save finds each row's values in, as the program's load reads them.
  if (run.SourceFields.empty()) harness::LoadSourceFields(run, run.SourceName);
  try {
    editor::EditFieldList(run, mode, firstEditRow);
  } catch (const harness::ScriptEnded&) {
    return false;
  }
  return true;
}

std::string EditorRun::Name(int row) const { return driver::RowName(run.FieldTable[row]); }
char EditorRun::Type(int row) const {
  return static_cast<char>(driver::RowType(run.FieldTable[row]));
}
int EditorRun::Width(int row) const { return driver::RowWidth(run.FieldTable[row]); }
int EditorRun::Places(int row) const { return driver::RowPlaces(run.FieldTable[row]); }

std::string EditorRun::Message() const { return CutTrailingBlanks(pc.Row(21).substr(4, 70)); }

std::string EditorRun::Line(int line) const {
  return CutTrailingBlanks(pc.Row(6 + line).substr(3, 49));
}

// Reads the three cells that ListLine fills at offset 1; a blank line gives 0.
int EditorRun::LineNumber(int line) const {
  return std::atoi(pc.Row(6 + line).substr(4, 3).c_str());
}

std::string EditorRun::Counter(int row) const {
  std::string text = CutTrailingBlanks(pc.Row(row).substr(66, 5));
  // An all-blank counter is already empty here, and substr from npos would throw, so the text's
  // size is used instead.
  return text.substr(
      text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
}

int EditorRun::CursorField() const {
  // The row number on the window's first line tells which row heads the window.
  return LineNumber(1) + pc.CursorRow() - 7;
}

int EditorRun::CursorCell() const {
  const int column = pc.CursorColumn();
  // The bounds are the columns where Places, Width and Type start, tested from the right; column
  // 40 gives 3, the Width cell.
  if (column >= 49) return 4;
  if (column >= 38) return 3;
  if (column >= 29) return 2;
  return 1;
}

bool EditorRun::SpareRowsZero() const {
  // The table is indexed by row number, so the last row is included; a full table has no spare
  // rows and gives true.
  for (int row = run.FieldCount + 1; row <= driver::kFieldTableRows; ++row) {
    for (uint8_t byte : run.FieldTable[row].bytes) {
      if (byte != 0) return false;
    }
  }
  return true;
}

}  // namespace editor_testing
