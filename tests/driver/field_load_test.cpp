// Loading the source's field descriptors into FieldTable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/field_load.h"
#include "driver/program.h"
#include "editor/field_list_editor.h"
#include "pc/keys.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/dialect_bytes.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::Field;
using copier_testing::Table;

// Copies the row with an explicit length, so zero bytes stay in the string and count in the
// comparisons below.
std::string RowBytes(const driver::FieldRow& row) {
  return std::string(reinterpret_cast<const char*>(row.bytes.data()), row.bytes.size());
}

// Joins the whole table, unused rows included, so comparing two snapshots shows a change to any
// byte of it.
std::string AllRows(const driver::RunData& run) {
  std::string bytes;
  for (const driver::FieldRow& row : run.FieldTable) bytes += RowBytes(row);
  return bytes;
}

// Names carry the field's number and widths run through 1 to 50, so a row shows which field it
// came from: field 49 is 50 wide, field 50 is 1 wide again.
std::vector<Field> ManyFields(int count) {
  std::vector<Field> fields;
  for (int i = 1; i <= count; ++i) fields.push_back({"F" + std::to_string(i), 'C', 1 + i % 50, 0});
  return fields;
}

// run is built on pc.machine, and members are initialized in declaration order, so pc must stay
// above run. status starts at -1 so that a load which never sets it cannot pass for a success.
struct Loader : ::testing::Test {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};
  int16_t status = -1;

  // Each call replaces OLD.DBF but keeps run as it is; a test that loads twice has to clear the
  // table and the count itself.
  void Load(const Table& table) {
    copier_testing::WriteFile("OLD.DBF", copier_testing::Bytes(table));
    driver::LoadFieldTable(run, "OLD.DBF", status);
  }
};

TEST_F(Loader, ThreeFieldsGiveRowsOneToFour) {
  Load({{{"NAME", 'C', 10, 0}, {"QTY", 'N', 7, 2}, {"WHEN", 'd', 8, 0}}, {}});
  EXPECT_EQ(status, 0);
  // Row 1 is the deleted flag, so field n lands in row n + 1 and three fields count as four.
  EXPECT_EQ(run.FieldCount, 4);
  // A row is 32 bytes: the name in bytes 0 to 9, the type letter in byte 11, the width in byte 16.
  // The flag's name is cut to ten characters.
  std::string flagRow(32, '\0');
  flagRow.replace(0, 10, "Deleted Fl");
  flagRow[11] = 'C';
  flagRow[16] = 1;
  EXPECT_EQ(RowBytes(run.FieldTable[1]), flagRow);
  std::string nameRow(32, '\0');
  // Short names are padded with blanks to ten characters, while byte 10 stays zero.
  nameRow.replace(0, 10, "NAME      ");
  nameRow[11] = 'C';
  nameRow[16] = 10;
  EXPECT_EQ(RowBytes(run.FieldTable[2]), nameRow);
  EXPECT_EQ(driver::RowName(run.FieldTable[3]), "QTY");
  EXPECT_EQ(driver::RowType(run.FieldTable[3]), 'N');
  EXPECT_EQ(driver::RowWidth(run.FieldTable[3]), 7);
  EXPECT_EQ(driver::RowPlaces(run.FieldTable[3]), 2);
  EXPECT_EQ(driver::RowType(run.FieldTable[4]), 'd') << "type letters come as stored";
  EXPECT_EQ(RowBytes(run.FieldTable[5]), std::string(32, '\0'));
}

TEST_F(Loader, TenCharacterNameFillsTheNameBytes) {
  Load({{{"ABCDEFGHIJ", 'C', 3, 0}, {"lower", 'N', 4, 1}}, {}});
  // The length 11 takes in the zero byte after the name; without it the literal would end at that
  // byte.
  EXPECT_EQ(RowBytes(run.FieldTable[2]).substr(0, 11), std::string("ABCDEFGHIJ\0", 11));
  EXPECT_EQ(RowBytes(run.FieldTable[3]).substr(0, 10), "lower     ") << "names come as stored";
}

// As many as the list's three-digit row numbers show: row 999 holds field 998.
TEST_F(Loader, AtMost998FieldsAreLoaded) {
  // The count keeps rising after the rows run out: 999 fields give a count of 1000 with row 999
  // the last one filled. FieldCount alone is therefore no bound for indexing FieldTable.
  struct {
    int fields;
    int16_t count;
    int filledRows;
  } cases[] = {{30, 31, 31}, {998, 999, 999}, {999, 1000, 999}, {1005, 1006, 999}};
  for (const auto& c : cases) {
    run.FieldTable = {};
    run.FieldCount = 0;
    Load({ManyFields(c.fields), {}});
    EXPECT_EQ(status, 0) << c.fields;
    EXPECT_EQ(run.FieldCount, c.count) << c.fields;
    const int last = c.filledRows;
    // The last row holds field last - 1: with 30 fields, row 31 is F30, 31 wide; at the limit, row
    // 999 is F998, 49 wide.
    EXPECT_EQ(driver::RowName(run.FieldTable[last]), "F" + std::to_string(last - 1)) << c.fields;
    EXPECT_EQ(driver::RowWidth(run.FieldTable[last]), 1 + (last - 1) % 50) << c.fields;
    for (int row = c.filledRows + 1; row <= driver::kFieldTableRows; ++row) {
      EXPECT_EQ(RowBytes(run.FieldTable[static_cast<size_t>(row)]), std::string(32, '\0'))
          << c.fields << " fields, row " << row;
    }
  }
}

TEST_F(Loader, AFileThatIsNotATableLeavesFieldTableUntouched) {
  // A marked row tells a table left alone from one that was cleared.
  driver::SetRowName(run.FieldTable[1], "UNTOUCHED");
  const std::string before = AllRows(run);
  copier_testing::WriteFile("OLD.DBF", "This is a letter, not a table.\r\n");
  driver::LoadFieldTable(run, "OLD.DBF", status);
  EXPECT_EQ(status, 115);
  EXPECT_EQ(run.FieldCount, 0);
  EXPECT_EQ(AllRows(run), before);

  driver::LoadFieldTable(run, "MISSING.DBF", status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(AllRows(run), before);
}

TEST(LoadingThroughTheDriver, NotATableEndsWithTheInvalidFileLines) {
  harness::TempDir dir;
  copier_testing::WriteFile("JUNK.DBF", std::string(600, 'x'));
  harness::ScriptedPc pc;
  pc.consoleToScreen = false;
  pc.machine.dos.commandTail = " junk.dbf new.dbf";
  driver::RunFldcopy(pc.machine, editor::EditFieldList);
  const std::string tail =
      "\r\n\r\n\r\nError #115 occurred reading the dBase header of JUNK.DBF\r\n\r\n"
      "Invalid dBase DBF file!  Can't continue.  Ending.\r\n\r\n";
  // Stops here on short output, where the subtraction below would wrap around and substr would
  // throw.
  ASSERT_GE(pc.console.size(), tail.size()) << pc.console;
  EXPECT_EQ(pc.console.substr(pc.console.size() - tail.size()), tail) << pc.console;
  EXPECT_EQ(pc.Beeps(), 0);
}

// A dBase 7 name longer than a row's 10 characters loads: its row shows the first 10 with
// a mark that the name goes on, and an unchanged save writes it whole with its values.
TEST(LoadingThroughTheDriver, ADBaseSevenNameLongerThanTheListLoadsAndIsKept) {
  harness::TempDir dir;
  const harness::DialectLayout seven = {0x04, 68, 48, 32, 33, 34, false, true, 0, 0x57, "DBWINUS0"};
  // The first name is exactly ten characters and the second is longer. The record is a blank, then
  // "abcd" and "efghij" for the widths 4 and 6.
  const std::vector<uint8_t> bytes = harness::DialectBytes(
      seven, {{"TEN_CHARS_", 'C', 4}, {"CUSTOMER_NUMBER", 'C', 6}}, {" abcdefghij"});
  copier_testing::WriteFile("SEVEN.DBF", std::string(bytes.begin(), bytes.end()));
  harness::ScriptedPc scripted;
  scripted.machine.dos.commandTail = " SEVEN.DBF NEW.DBF";
  // The keys are queued beforehand because RunFldcopy returns only when the whole session is over.
  scripted.Type({pc::kKeyF2, pc::CharKey('n'), pc::kKeyEsc});
  EXPECT_EQ(driver::RunFldcopy(scripted.machine, editor::EditFieldList), 0);
  const std::string copy = copier_testing::ReadFile("NEW.DBF");
  ASSERT_EQ(copy.size(), bytes.size());
  // Everything but the date of the last update (bytes 1 to 3).
  EXPECT_EQ(copy.substr(4), std::string(bytes.begin() + 4, bytes.end()));
}

}  // namespace
