#pragma once
// The field-list editor on the scripted PC: rows laid into FieldTable on the spot, keys
// from a script, the screen and the rows read back.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "driver/run_data.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_fixture.h"

namespace editor_testing {

using harness::DirectoryNames;
using harness::Field;
using harness::Record;

// Row 1 "Deleted Fl", then one row per field; FieldCount follows. Names OLD.DBF, NEW.DBF.
void SetRows(driver::RunData& run, const std::vector<Field>& fields);

// A dBase III table made with the table kit; each record is the deletion flag and then
// the values end to end.
void WriteTable(driver::RunData& run, const std::string& name, const std::vector<Field>& fields,
                const std::vector<std::string>& records);

// What python3-dbfread makes of a table, each deleted record on a line with "*" in front.
inline std::string DbfRead(const std::string& path) {
  return harness::DbfRead(path, harness::DeletedShown::Lines);
}

// `count` fields named F2, F3, ... (by row number), type "C", width 5.
std::vector<Field> Numbered(int count);

// A list line as the editor writes it, columns 4 to 52 with trailing blanks cut.
std::string ListLine(int row, const std::string& name, char type, int width, int places);

struct EditorRun {
  explicit EditorRun(const std::vector<Field>& fields);

  // Keys, then text typed over a cleared cell (ctrl-Home blanks it first).
  void Keys(std::initializer_list<uint16_t> keys) { pc.Type(keys); }
  void Replace(const std::string& text);
  // Runs the editor until Esc (true) or until the script runs out while it waits (false).
  bool Go();

  std::string Name(int row) const;
  char Type(int row) const;
  int Width(int row) const;
  int Places(int row) const;
  // The 70 characters of the message line, trailing blanks cut.
  std::string Message() const;
  // Columns 4 to 52 of window line `line` (1 to 13), trailing blanks cut.
  std::string Line(int line) const;
  // The row number shown on window line `line`, 0 when the line is blank.
  int LineNumber(int line) const;
  // The number shown at row 16 (fields) or 19 (record length), column 67.
  std::string Counter(int row) const;
  // The cell under the cursor: its FieldTable row and its column, 1 Name to 4 Places,
  // from the cursor's place on the screen and the row on the first window line.
  int CursorField() const;
  int CursorCell() const;
  // True when every byte of rows after FieldCount is zero.
  bool SpareRowsZero() const;

  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};
};

}  // namespace editor_testing
