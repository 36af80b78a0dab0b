// Tables shaped as other programs write them (GIS tools, Lazarus, DBD::XBase, LibreOffice):
// loaded, saved without an edit, and read back by python3-dbfread and shapelib's dbfdump;
// then restructured.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/field_load.h"
#include "driver/record_copier.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/shell.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::Bytes;
using copier_testing::Field;
using copier_testing::ReadFile;
using copier_testing::Record;
using copier_testing::RecordBytes;
using copier_testing::Table;
using copier_testing::WriteFile;

// dbfread as a user's program reads a table: text decoded by the table's code page.
std::string DbfReadDecoded(const std::string& path) {
  // Deleted records come out as lines of their own, marked with a leading "*", so a deletion flag
  // lost in the save shows up when two readings are compared.
  return harness::DbfRead(path, harness::DeletedShown::Lines, true);
}

// Error output is merged into the text and the exit status is not looked at, so a complaint from
// dbfdump becomes part of what the tests compare.
std::string DbfDump(const std::string& path) {
  std::string out;
  harness::RunCommand("dbfdump " + harness::ShellQuoted(path) + " 2>&1", out);
  return out;
}

std::vector<Field> ManyFields(int count) {
  std::vector<Field> fields;
  for (int i = 1; i <= count; ++i) fields.push_back({"FIELD" + std::to_string(i), 'C', 3, 0});
  return fields;
}

// The remainder keeps a value within the three characters that ManyFields declares: field 281 of
// record 1 gives 1968, stored as "968". Neighbouring fields differ, so a value that slips into the
// next field is noticed.
std::vector<std::string> ManyValues(int count, int record) {
  std::vector<std::string> values;
  for (int i = 1; i <= count; ++i) values.push_back(std::to_string((i * 7 + record) % 1000));
  return values;
}

// The fields are moved into the table first, so the loop must take them from table.fields; the
// parameter no longer holds them. A table of one record has none deleted.
Table WithRecords(std::vector<Field> fields, const std::vector<std::vector<std::string>>& values) {
  Table table{std::move(fields), {}};
  char flag = ' ';
  for (const auto& v : values) {
    table.records.push_back(Record(table.fields, v, flag));
    flag = flag == ' ' ? '*' : ' ';  // every second record deleted
  }
  return table;
}

// The order of the members matters: run is built on pc.machine, so pc has to be declared before
// it.
struct RealTables : ::testing::Test {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};

  // Loads OLD.DBF as the program does at start-up and saves it as NEW.DBF.
  void LoadAndSave() {
    // Starting at -1 makes a load that never sets the status fail the check, which then returns
    // before the save.
    int16_t status = -1;
    driver::LoadFieldTable(run, "OLD.DBF", status);
    ASSERT_EQ(status, 0);
    // kTrue carries the deletion flags. Without it the "*" records would be written as live ones
    // and the byte comparison would fail.
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
  }
};

// Each case is written twice, as OLD.DBF with its own header and as PLAIN.DBF with an ordinary
// one. The saved table is held against OLD.DBF byte by byte and against PLAIN.DBF through the two
// outside readers.
TEST_F(RealTables, AnUnchangedSaveGivesTheRecordsByteForByteAndTheCodePage) {
  const std::vector<Field> wide{{"AREA", 'N', 24, 15},
                                {"LENGTH", 'N', 20, 4},
                                {"X", 'N', 22, 11},
                                {"POP", 'N', 32, 3},
                                {"DESCR", 'C', 255, 0}};
  const std::vector<Field> floats{
      {"SHAPE_LEN", 'F', 19, 11}, {"RATIO", 'F', 13, 11}, {"ID", 'N', 9, 0}};
  const std::vector<Field> nine{
      {"NAME", 'C', 20, 0}, {"AMOUNT", 'N', 19, 11}, {"WHEN", 'D', 8, 0}, {"OK", 'L', 1, 0}};
  // The literal is split before "e" because a hex escape takes in every hex digit that follows it,
  // and "\xDFe" would be read as one number.
  Table codePage =
      WithRecords({{"NAME", 'C', 12, 0}, {"CITY", 'C', 10, 0}}, {{"M\xFC\xDF"
                                                                  "e",
                                                                  "K\xF6ln"},
                                                                 {"Ren\xE9", "Li\xE8ge"},
                                                                 {"Ann", "York"}});
  codePage.languageDriver = 0x57;  // ANSI, Windows 1252
  Table lazarus = WithRecords(nine, {{"Lazarus", "53679478.6801000013", "20240229", "T"},
                                     {"", "*******************", "", "?"}});
  // Four fields give 160 bytes, one less than with the end mark, so the end of the field list can
  // be told only from the header length.
  lazarus.headerLength = 32 + 32 * 4;  // the descriptors end at H, with no 0x0D
  Table padded = WithRecords(ManyFields(281), {ManyValues(281, 1), ManyValues(281, 2)});
  // 281 fields need 32 + 281 x 32 + 1 = 9025 bytes, which leaves 32 spare before the first record.
  // A reader must find the records by the header length, not by the 0x0D.
  padded.headerLength = 9057;  // room after the 0x0D, as some writers leave
  struct {
    const char* what;
    Table table;
    bool readable = true;  // dbfread takes no number padded with zero bytes
  } cases[] = {
      {"code page 0x57 and 8-bit text", codePage},
      {"N wider than 19, C of 255",
       WithRecords(wide, {{"     1234.567890123456789", "12345678901234.1234", "  -12.34567890123",
                           "1234567890123456789012345678.123", std::string(255, 'x')},
                          {"", "", "", "", "short"},
                          {"0.000000000000001", "1E5", "-1.5e-3", "+42", "tail"}})},
      {"type F in exponent form",
       WithRecords(floats, {{"1.111049E-01", "2.5E-03", "1"},
                            {"  -3.14159265359", "", "2"},
                            {"1234567.12345678", "*************", "3"}})},
      {"numbers other programs write",
       WithRecords(nine, {{"Zero-padded", std::string("12.5\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 19),
                           "20240101", "F"},
                          {"Star fill", "*******************", "        ", " "}}),
       false},
      {"descriptors to the header length", lazarus},
      {"281 fields and a header of 9057 bytes", padded},
      {"30 fields", WithRecords(ManyFields(30), {ManyValues(30, 1), ManyValues(30, 2)})},
  };
  for (const auto& c : cases) {
    // What the peers read in the table as they read it: not every peer takes every
    // header that the program takes, so a plain header with the same fields stands in.
    Table plain = c.table;
    // This drops a special length such as 160 or 9057 but keeps the fields, records and code page.
    plain.headerLength = -1;
    WriteFile("PLAIN.DBF", Bytes(plain));
    WriteFile("OLD.DBF", Bytes(c.table));
    LoadAndSave();
    EXPECT_EQ(run.MessageLine, std::string(70, ' ')) << c.what;
    const std::string source = ReadFile("OLD.DBF");
    const std::string target = ReadFile("NEW.DBF");
    // Whole files cannot be compared here, since the source's header may have an unusual length
    // that the target need not repeat.
    EXPECT_EQ(RecordBytes(target), RecordBytes(source)) << c.what;
    // Byte 29 of the header holds the code page mark, 0x57 in the first case.
    EXPECT_EQ(target.at(29), source.at(29)) << c.what;
    EXPECT_EQ(target.at(28), 0) << c.what << ": no index is written";
    const std::string read = DbfReadDecoded(dir.path() + "/NEW.DBF");
    EXPECT_EQ(read, DbfReadDecoded(dir.path() + "/PLAIN.DBF")) << c.what;
    // Only this check is skipped for the zero-padded numbers; the two readings above must still
    // agree.
    if (c.readable) {
      EXPECT_EQ(read.find("Traceback"), std::string::npos) << c.what << "\n" << read;
    }
    EXPECT_EQ(DbfDump(dir.path() + "/NEW.DBF"), DbfDump(dir.path() + "/PLAIN.DBF")) << c.what;
  }
}

// The single byte F6 is "ö" in Windows 1252 and must come back as the UTF-8 pair C3 B6, which
// depends on the target's header still naming that code page.
TEST_F(RealTables, TheCodePageLetsReadersDecodeTheText) {
  Table table = WithRecords({{"NAME", 'C', 8, 0}}, {{"K\xF6ln"}});
  table.languageDriver = 0x57;
  WriteFile("OLD.DBF", Bytes(table));
  LoadAndSave();
  EXPECT_EQ(DbfReadDecoded(dir.path() + "/NEW.DBF"), "NAME:C:8:0\nK\xC3\xB6ln\n");
}

// A GIS table narrowed, widened, thinned and given a field; values compared as numbers by
// dbfread.
TEST_F(RealTables, AWideNumberNarrowsAndACharacterFieldWidens) {
  const std::vector<Field> fields{
      {"AREA", 'N', 24, 15}, {"NAME", 'C', 5, 0}, {"SHAPE_LEN", 'F', 19, 11}, {"CODE", 'C', 3, 0}};
  WriteFile(
      "OLD.DBF",
      Bytes(WithRecords(fields, {{"        12.123456789012345", "Leeds", "1.111049E-01", "A1"},
                                 {" -98765432.0000000000001", "York", "  0.00000000001", "B2"}})));
  int16_t status = -1;
  // The load has to come before SetRows, which then puts the edited structure in place of the one
  // loaded.
  driver::LoadFieldTable(run, "OLD.DBF", status);
  ASSERT_EQ(status, 0);
  // Values are matched by name: CODE has no row and is dropped, while ADDED has no source and
  // stays blank, read as None. SHAPE_LEN is unchanged and keeps its exponent form.
  copier_testing::SetRows(run, {{"AREA", 'N', 19, 10},
                                {"NAME", 'C', 12, 0},
                                {"SHAPE_LEN", 'F', 19, 11},
                                {"ADDED", 'N', 4, 0}});
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
  // Losing decimal places is not reported here. With ten places -98765432 would need 20 characters
  // in a field of 19, so it is stored with fewer, and the message line still stays blank.
  EXPECT_EQ(run.MessageLine, std::string(70, ' '));
  EXPECT_EQ(DbfReadDecoded(dir.path() + "/NEW.DBF"),
            "AREA:N:19:10 NAME:C:12:0 SHAPE_LEN:F:19:11 ADDED:N:4:0\n"
            "12.123456789|Leeds|0.1111049|None\n"
            "*-98765432.0|York|1e-11|None\n");
  // dbfread turns the number into a float and loses the final zero; dbfdump shows the stored text,
  // which proves that ten places were written.
  EXPECT_NE(DbfDump(dir.path() + "/NEW.DBF").find("12.1234567890"), std::string::npos);
}

}  // namespace
