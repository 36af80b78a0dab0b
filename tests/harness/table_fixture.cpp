/*
 * Prepares driver runs from test data, carries out copies and lets other programs describe the
 * resulting tables. A test usually lays rows with SetRows, calls Save and compares the text from
 * DbfRead or OgrInfo. Those two merge the error output into the result, so a reader that fails
 * shows up in the compared text instead of as a status.
 */
#include "tests/harness/table_fixture.h"

#include <algorithm>
#include <filesystem>

#include "driver/field_load.h"
#include "driver/field_table.h"
#include "driver/record_copier.h"
#include "driver/row_sources.h"
#include "tests/harness/shell.h"

namespace harness {

std::string Record(const std::vector<Field>& fields, const std::vector<std::string>& values,
                   char flag) {
  std::string record(1, flag);
  for (size_t i = 0; i < fields.size(); ++i) {
    // Missing values become blanks and surplus ones are ignored. Padding goes on the right, so "7"
    // in a field of width 3 is stored as "7" and two blanks; a test that wants it right-aligned
    // must pad it itself.
    std::string value = i < values.size() ? values[i] : "";
    value.resize(static_cast<size_t>(fields[i].width), ' ');
    record += value;
  }
  return record;
}

void SetRows(driver::RunData& run, const std::vector<Field>& fields) {
  // Both are cleared first, so that rows and origins from an earlier layout do not survive behind
  // a shorter one.
  run.FieldTable = {};
  run.RowOrigin = {};
  driver::SetRowName(run.FieldTable[1], "Deleted Fl");
  driver::SetRowType(run.FieldTable[1], 'C');
  driver::SetRowWidth(run.FieldTable[1], 1);
  for (size_t i = 0; i < fields.size(); ++i) {
    // Row 1 is the deletion flag, so field 0 goes to row 2.
    driver::FieldRow& row = run.FieldTable[i + 2];
    driver::SetRowName(row, fields[i].name);
    driver::SetRowType(row, static_cast<uint8_t>(fields[i].type));
    driver::SetRowWidth(row, static_cast<uint8_t>(fields[i].width));
    driver::SetRowPlaces(row, static_cast<uint8_t>(fields[i].places));
  }
  // The flag row counts too: two fields give 3.
  run.FieldCount = static_cast<int16_t>(fields.size() + 1);
}

void LoadSourceFields(driver::RunData& run, const std::string& sourceName) {
  // The driver's call needs these two, but their results are not passed on; a test sees a failed
  // load by the absence of source fields.
  int16_t status = 0;
  dbase::Dialect dialect = dbase::Dialect::DBase3;
  driver::LoadSourceFields(run, sourceName, status, dialect);
}

void Save(driver::RunData& run, const std::string& sourceName, const std::string& targetName,
          int16_t includeDeletedFlag) {
  // The order matters: rows are resolved against the source list that this load fills, and the
  // copy then follows the resolved rows.
  LoadSourceFields(run, sourceName);
  driver::ResolveRowSources(run);
  driver::CopyRecords(run, sourceName, targetName, includeDeletedFlag);
}

std::string DbfRead(const std::string& path, DeletedShown deleted, bool memoText) {
  // Passed with -c in single quotes, so the script itself uses double quotes only.
  static const char kScript[] =
      "import sys, dbfread\n"
      "memo = sys.argv[2] == \"1\"\n"
      "t = dbfread.DBF(sys.argv[1], raw=not memo, ignore_missing_memofile=not memo)\n"
      "show = lambda v: v.decode(\"latin-1\") if isinstance(v, bytes) else str(v)\n"
      "print(\" \".join(\"%s:%s:%d:%d\" % (f.name, f.type, f.length, f.decimal_count) for f in "
      "t.fields))\n"
      "for r in t: print(\"|\".join(show(v) for v in r.values()))\n"
      "if sys.argv[3] == \"count\": print(\"deleted\", len(list(t.deleted)))\n"
      "else:\n"
      "  for r in t.deleted: print(\"*\" + \"|\".join(show(v) for v in r.values()))\n";
  // Without memo text the values stay raw bytes, padding included, and latin-1 turns each byte
  // into one character, so decoding cannot fail. A missing memo file is then tolerated as well.
  const std::string command = std::string("/usr/bin/python3 -c '") + kScript + "' '" + path + "' " +
                              (memoText ? "1" : "0") +
                              (deleted == DeletedShown::Count ? " count" : " lines") + " 2>&1";
  std::string out;
  RunCommand(command, out);
  return out;
}

std::string OgrInfo(const std::string& options, const std::string& path) {
  std::string out;
  // The options stay unquoted so that the shell splits "-al -q" into two words, while the path
  // must remain one.
  RunCommand("ogrinfo -ro " + options + " " + ShellQuoted(path) + " 2>&1", out);
  return out;
}

std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  // The iterator gives no particular order, so sorting is what makes the list comparable.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace harness
