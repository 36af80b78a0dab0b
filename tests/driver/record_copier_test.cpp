// The record copier: the target built from FieldTable, every record carried by name, and a
// save that replaces an existing target only with a whole table.
#include <gtest/gtest.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commit/temporary_files.h"
#include "driver/copy_notice.h"
#include "driver/field_load.h"
#include "driver/record_copier.h"
#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/keys.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/dialect_bytes.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::Bytes;
using copier_testing::DbfRead;
using copier_testing::DirectoryNames;
using copier_testing::Field;
using copier_testing::ReadFile;
using copier_testing::Record;
using copier_testing::RecordBytes;
using copier_testing::SetRows;
using copier_testing::Table;
using copier_testing::WriteFile;
using Names = std::vector<std::string>;

const std::string kBlankLine(80, ' ');
const std::string kPrecious = "an existing target that no failed save may touch";

std::string Message(std::string text) {
  text.resize(driver::kMessageLineLength, ' ');
  return text;
}

Table Numbered(int count) {
  Table table{{{"N", 'C', 4, 0}, {"REST", 'C', 36, 0}}, {}};
  for (int i = 1; i <= count; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    table.records.push_back(Record(table.fields, {number, "rest of the record"}));
  }
  return table;
}

struct Copier : ::testing::Test {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};

  void Source(const Table& table, const std::string& name = "OLD.DBF") {
    WriteFile(name, Bytes(table));
  }
  void Copy(int16_t includeDeletedFlag = driver::kFalse, const std::string& target = "NEW.DBF") {
    harness::Save(run, "OLD.DBF", target, includeDeletedFlag);
  }
  std::string Target() { return DbfRead(dir.path() + "/NEW.DBF"); }
  void ExpectProgressLineCleared() {
    EXPECT_EQ(pc.Row(23), kBlankLine);
    for (int column = 1; column <= 80; ++column)
      EXPECT_EQ(pc.Attribute(23, column), 0x0F) << column;
  }
  void ExpectQuietSuccess() {
    EXPECT_EQ(run.MessageLine, std::string(70, ' '));
    EXPECT_EQ(pc.Beeps(), 0);
    ExpectProgressLineCleared();
  }
};

const Table kPeople{{{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}, {"CITY", 'C', 8, 0}},
                    {" Smith     "
                     "   12"
                     "Leeds   ",
                     " Jones     "
                     "    7"
                     "York    "}};

TEST_F(Copier, CarriesEachValueByNameIntoTheNewStructure) {
  Source(kPeople);
  SetRows(run,
          {{"CITY", 'C', 8, 0}, {"NAME", 'C', 12, 0}, {"QTY", 'N', 5, 0}, {"NOTE", 'C', 4, 0}});
  Copy();
  EXPECT_EQ(Target(),
            "CITY:C:8:0 NAME:C:12:0 QTY:N:5:0 NOTE:C:4:0\n"
            "Leeds   |Smith       |   12|    \n"
            "York    |Jones       |    7|    \n"
            "deleted 0\n");
  // Header 32 + 4 x 32 + 1, two records of 30 bytes, the end marker.
  EXPECT_EQ(ReadFile("NEW.DBF").size(), 161u + 2 * 30 + 1);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
  ExpectQuietSuccess();
}

// The .CPG file beside the Original, which names its code page for GIS tools, goes beside
// the New table as it is, named as the table is; one of the New name that was there goes
// where the Original has none; and a --check writes none.
TEST_F(Copier, TheOriginalsCodePageFileGoesBesideTheNewTable) {
  Source(kPeople);
  SetRows(run, {{"NAME", 'C', 12, 0}});
  WriteFile("OLD.CPG", "UTF-8\r\n");
  Copy();
  EXPECT_EQ(ReadFile("NEW.CPG"), "UTF-8\r\n");
  Copy(driver::kFalse, "low.dbf");
  EXPECT_EQ(ReadFile("low.cpg"), "UTF-8\r\n");
  EXPECT_EQ(DirectoryNames(dir.path()),
            (Names{"NEW.CPG", "NEW.DBF", "OLD.CPG", "OLD.DBF", "low.cpg", "low.dbf"}));
  // The one there is replaced in one step, keeping its permissions.
  WriteFile("NEW.CPG", "1252");
  chmod((dir.path() + "/NEW.CPG").c_str(), 0640);
  Copy();
  EXPECT_EQ(ReadFile("NEW.CPG"), "UTF-8\r\n");
  struct stat st {};
  ASSERT_EQ(stat((dir.path() + "/NEW.CPG").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  std::filesystem::remove(dir.path() + "/OLD.CPG");
  run.Commit = driver::SaveCommit::Never;
  Copy();
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/NEW.CPG"));
  run.Commit = driver::SaveCommit::Always;
  Copy();
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF", "low.cpg", "low.dbf"}));
  // A directory of the name is no file of the table's to replace: the save is refused and
  // the table is as it was.
  WriteFile("OLD.CPG", "866");
  std::filesystem::create_directory(dir.path() + "/NEW.CPG");
  const std::string table = ReadFile("NEW.DBF");
  SetRows(run, {{"NAME", 'C', 5, 0}});
  pc.Type(pc::kKeyEnter);  // after the message
  Copy();
  EXPECT_EQ(run.LastSave.status, dos_codes::kAccessDenied) << run.MessageLine;
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/NEW.CPG"));
  EXPECT_EQ(ReadFile("NEW.DBF"), table);
}

// A dBase II table is read in its own layout and saved, as every target is, in dBase III's.
TEST_F(Copier, ADbaseTwoSourceIsSavedAsDbaseThree) {
  harness::TwoTable two;
  two.fields = {{"NAME", 'C', 6, 0}, {"QTY", 'N', 3, 0}};
  two.count = 2;
  two.records = {" Ann    42", "*Bob     7"};
  const std::vector<uint8_t> bytes = harness::Bytes(two);
  WriteFile("OLD.DBF", std::string(bytes.begin(), bytes.end()));
  SetRows(run, {{"NAME", 'C', 6, 0}, {"QTY", 'N', 3, 0}});
  Copy(driver::kTrue);
  ASSERT_EQ(run.MessageLine, std::string(70, ' '));
  EXPECT_EQ(Target(),
            "NAME:C:6:0 QTY:N:3:0\n"
            "Ann   | 42\n"
            "deleted 1\n");
  EXPECT_EQ(ReadFile("NEW.DBF")[0], '\x03');
  ExpectQuietSuccess();
}

TEST_F(Copier, CarriesEachValueByItsMeaningAndNamesTheFieldsItChanged) {
  struct {
    const char* what;
    std::vector<Field> source;
    std::string record;
    std::vector<Field> rows;
    std::string read;
    const char* note;
  } cases[] = {
      {"a renamed field gives blanks",
       kPeople.fields,
       kPeople.records[0],
       {{"FULLNAME", 'C', 10, 0}, {"CITY", 'C', 8, 0}},
       "          |Leeds   ",
       ""},
      {"widened, and narrowed over its padding",
       {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}},
       " ABCDEVWX  ",
       {{"A", 'C', 8, 0}, {"B", 'C', 3, 0}},
       "ABCDE   |VWX",
       ""},
      {"narrowed over its characters",
       {{"A", 'C', 5, 0}, {"B", 'C', 5, 0}},
       " ABCDEVWXYZ",
       {{"A", 'C', 2, 0}, {"B", 'C', 3, 0}},
       "AB|VWX",
       "Note:  2 cut to fit (A 1, B 1)."},
      {"a changed type keeps the meaning",
       {{"QTY", 'N', 5, 1}, {"FLAG", 'C', 3, 0}, {"WHEN", 'C', 10, 0}},
       "  12.5yes1990-01-01",
       {{"QTY", 'C', 5, 0}, {"FLAG", 'L', 1, 0}, {"WHEN", 'D', 8, 0}},
       "12.5 |Y|19900101",
       ""},
      {"what does not fit or convert is blank",
       {{"QTY", 'N', 5, 1}, {"FLAG", 'C', 3, 0}, {"WHEN", 'C', 10, 0}},
       "-12.5abc1990-02-30",
       {{"QTY", 'C', 4, 0}, {"FLAG", 'L', 1, 0}, {"WHEN", 'D', 8, 0}},
       "    | |        ",
       "Note:  1 too wide (QTY), 2 not converted (FLAG 1, WHEN 1)."},
      {"a date is no number: the note names the field",
       {{"WHEN", 'D', 8, 0}},
       " 20240229",
       {{"WHEN", 'N', 8, 0}},
       "        ",
       "Note:  1 not converted (WHEN)."},
      {"names stored in lower case",
       {{"name", 'C', 6, 0}, {"qty", 'N', 3, 0}},
       " Ann    42",
       {{"NAME", 'C', 6, 0}, {"QTY", 'N', 3, 0}},
       "Ann   | 42",
       ""},
  };
  for (const auto& c : cases) {
    Source({c.source, {c.record}});
    SetRows(run, c.rows);
    if (*c.note != '\0') pc.Type(pc::kKeyEnter);
    Copy();
    const std::string read = Target();
    EXPECT_EQ(read.substr(read.find('\n') + 1), c.read + "\ndeleted 0\n") << c.what;
    EXPECT_EQ(run.MessageLine, Message(c.note)) << c.what;
    copier_testing::ExpectPeersReadTheTarget(dir.path() + "/OLD.DBF", dir.path() + "/NEW.DBF");
    run.MessageLine = Message("");
  }
  EXPECT_EQ(pc.Beeps(), 3);
  EXPECT_EQ(pc.KeysLeft(), 0u);
}

TEST_F(Copier, NumbersKeepTheirValueAndTheChangedOnesAreCounted) {
  const std::vector<Field> fields{{"Q", 'N', 6, 2}, {"S", 'C', 6, 0}};
  Source({fields,
          {Record(fields, {"  1.25", "  42  "}), Record(fields, {"123.45", "-3"}),
           Record(fields, {" -0.50", "  4.5 "}), Record(fields, {"abcdef", "12345"}),
           Record(fields, {"", "x"}), Record(fields, {"123456", ""})}});
  SetRows(run, {{"Q", 'N', 5, 1}, {"S", 'N', 4, 0}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(Target(),
            "Q:N:5:1 S:N:4:0\n"
            "  1.3|  42\n"
            "123.5|  -3\n"
            " -0.5|   5\n"
            "     |****\n"
            "     |    \n"
            "*****|    \n"
            "deleted 0\n");
  EXPECT_EQ(run.MessageLine,
            Message("Note:  4 values too wide (now ***) or not numbers (now blank)."));
  EXPECT_EQ(pc.Row(21).substr(4, 70), run.MessageLine);
  EXPECT_EQ(pc.Beeps(), 1);
  EXPECT_EQ(pc.KeysLeft(), 0u);
}

TEST_F(Copier, TheNoticeCountsChangedValuesByKind) {
  const std::vector<Field> fields{{"Q", 'N', 8, 3}};
  Source({fields,
          {Record(fields, {"  12.345"}), Record(fields, {"1234.567"}), Record(fields, {" 123.456"}),
           Record(fields, {"  1.5E+2"}), Record(fields, {"12345678"}), Record(fields, {"  n/a"}),
           Record(fields, {"  -1.255"})}});
  SetRows(run, {{"Q", 'N', 5, 2}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(Target(),
            "Q:N:5:2\n"
            "12.35\n"
            " 1235\n"
            "123.5\n"
            "150.0\n"
            "*****\n"
            "     \n"
            "-1.26\n"
            "deleted 0\n");
  EXPECT_EQ(run.MessageLine,
            Message("Note:  1 too wide (***), 2 rounded to fit, 1 not numbers (blank)."));
  EXPECT_EQ(pc.Row(21).substr(4, 70), run.MessageLine);
  EXPECT_EQ(pc.Beeps(), 1);
  EXPECT_EQ(pc.KeysLeft(), 0u);
}

TEST_F(Copier, AFieldTheEditLeftAloneIsCarriedAsItsBytes) {
  // What other programs leave in fields: numbers in exponent form, a "*" fill, numbers
  // padded with zero bytes, more places than declared, 8-bit text, names in lower case.
  const std::vector<Field> fields{{"value", 'N', 12, 4}, {"big", 'N', 19, 11},
                                  {"Name", 'C', 6, 0},   {"when", 'D', 8, 0},
                                  {"ok", 'L', 1, 0},     {"count", 'N', 5, 0}};
  const std::vector<std::string> records{
      Record(fields, {"1.111049E-01", "53679478.6801000013",
                      "Mu\xDF"
                      "e",
                      "20240229", "T", std::string("42\0\0\0", 5)}),
      Record(fields, {"************", "   -2e5", "\xE9t\xE9", "        ", "?", "+7"}, '*'),
      Record(fields, {std::string("\0\0\0 1.5", 8), "", "", "", "", "  1.5"}),
  };
  Source({fields, records});
  std::vector<Field> rows = fields;
  for (Field& row : rows) {
    for (char& c : row.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  SetRows(run, rows);
  Copy(driver::kTrue);
  EXPECT_EQ(RecordBytes(ReadFile("NEW.DBF")), RecordBytes(ReadFile("OLD.DBF")));
  ExpectQuietSuccess();

  // Without the deletion flag only the flag bytes differ.
  Copy(driver::kFalse);
  std::string unflagged = RecordBytes(ReadFile("OLD.DBF"));
  unflagged[records[0].size()] = ' ';
  EXPECT_EQ(RecordBytes(ReadFile("NEW.DBF")), unflagged);

  // A field whose places changed goes through the number rule; the others stay bytes.
  // The "*" fill of a number too wide was there before the save and is no change of it.
  rows[0].places = 3;
  SetRows(run, rows);
  Copy(driver::kTrue);
  EXPECT_EQ(run.MessageLine, Message(""));
  const std::string read = Target();
  using namespace std::string_literals;
  EXPECT_EQ(read.substr(read.find('\n') + 1),
            "       0.111|53679478.6801000013|Mu\xC3\x9F"
            "e  |20240229|T|42\0\0\0\n"
            "       1.500|                   |      |        | |  1.5\n"
            "deleted 1\n"s);
  EXPECT_EQ(RecordBytes(ReadFile("NEW.DBF")).substr(records[0].size() + 1, 12), "************");
}

TEST_F(Copier, DeletedRecordsStayDeletedOnlyWhenTheFlagIsCarried) {
  const std::vector<Field> fields{{"A", 'C', 2, 0}};
  Source({fields, {Record(fields, {"k1"}), Record(fields, {"d2"}, '*'), Record(fields, {"k3"})}});
  SetRows(run, fields);
  Copy(driver::kTrue);
  EXPECT_EQ(Target(), "A:C:2:0\nk1\nk3\ndeleted 1\n");
  Copy(driver::kFalse);
  EXPECT_EQ(Target(), "A:C:2:0\nk1\nd2\nk3\ndeleted 0\n");
  ExpectQuietSuccess();
}

TEST_F(Copier, AnEmptySourceGivesTheNewStructureAlone) {
  Source({kPeople.fields, {}});
  SetRows(run, {{"NAME", 'C', 10, 0}});
  Copy();
  EXPECT_EQ(Target(), "NAME:C:10:0\ndeleted 0\n");
  EXPECT_EQ(ReadFile("NEW.DBF").size(), 32u + 32 + 1 + 1) << "the header, then 0x1A";
  ExpectQuietSuccess();
}

// Row 23 as it stands at each key check, that is after each record.
struct WatchingPc : harness::ScriptedPc {
  using ScriptedPc::ScriptedPc;
  std::vector<std::string> progress;
  void CheckKeys(pc::Machine& m) override {
    progress.push_back(Row(23));
    ScriptedPc::CheckKeys(m);
  }
};

// The number goes straight into its cells where the adapter allows it, and through the
// retrace rule on a CGA: the same screen either way.
TEST(CopierProgress, ShowsTheRecordNumberOnRowTwentyThree) {
  for (const pc::Adapter adapter : {pc::Adapter::VgaColour, pc::Adapter::Mda, pc::Adapter::Cga}) {
    SCOPED_TRACE(static_cast<int>(adapter));
    harness::TempDir dir;
    WatchingPc pc(adapter);
    driver::RunData run{pc.machine};
    WriteFile("OLD.DBF", Bytes(Numbered(12)));
    SetRows(run, {{"N", 'C', 4, 0}});
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
    ASSERT_EQ(pc.progress.size(), 12u);
    const std::string label = std::string(17, ' ') + "Working on record #  (Esc = Cancel) :  ";
    EXPECT_EQ(pc.progress[0], label + "1" + std::string(23, ' '));
    EXPECT_EQ(pc.progress[8], label + "9" + std::string(23, ' '));
    EXPECT_EQ(pc.progress[9], label + "10" + std::string(22, ' '));
    EXPECT_EQ(pc.progress[11], label + "12" + std::string(22, ' '));
    EXPECT_EQ(pc.Row(23), kBlankLine);
    EXPECT_EQ(pc.machine.videoAccessesOutsideRetrace, 0u);
  }
}

// A host that lets `quiet` key checks pass unasked after each one it answers, as the
// terminal's and the scripted run's hosts do; row 23 as it stands at each check it answers.
struct QuietPc : harness::ScriptedPc {
  explicit QuietPc(uint32_t checks) : quiet(checks) {}
  void CheckKeys(pc::Machine& m) override {
    progress.push_back(Row(23));
    ScriptedPc::CheckKeys(m);
    if (!pc::KeyWaiting(m)) m.quietKeyChecks = quiet;
  }
  uint32_t quiet;
  std::vector<std::string> progress;
};

// The records whose key checks the host lets pass are built one after another and their
// number shown once: at each check the host answers, the number is that of the record in
// hand, past 9, 99 and 999 and across the tables' windows, and the table made is the same
// as when every check reaches the host. Esc answered there still cancels the save.
TEST(CopierProgress, ChecksTheHostLetsPassLeaveTheScreenAndTheTableAsTheyWere) {
  Table table{{{"N", 'C', 4, 0}, {"REST", 'C', 250, 0}}, {}};
  for (int i = 1; i <= 6000; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", i);
    table.records.push_back(Record(table.fields, {number, std::string(200 + i % 50, 'r')}));
  }
  const std::string label = std::string(17, ' ') + "Working on record #  (Esc = Cancel) :  ";
  auto shown = [&](uint64_t n) {
    const std::string digits = std::to_string(n);
    return label + digits + std::string(24 - digits.size(), ' ');
  };
  std::string made;
  for (const uint32_t quiet : {0u, 7u, 999u, 1u << 20}) {
    SCOPED_TRACE(quiet);
    harness::TempDir dir;
    WriteFile("OLD.DBF", Bytes(table));
    QuietPc pc(quiet);
    driver::RunData run{pc.machine};
    SetRows(run, {{"N", 'C', 4, 0}, {"REST", 'C', 250, 0}});
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
    std::vector<std::string> expected;
    for (uint64_t n = 1; n <= 6000; n += uint64_t{quiet} + 1) expected.push_back(shown(n));
    EXPECT_EQ(pc.progress, expected);
    EXPECT_EQ(run.MessageLine, std::string(70, ' '));
    const std::string bytes = ReadFile("NEW.DBF");
    if (made.empty()) made = bytes;
    EXPECT_EQ(bytes, made);
  }
  harness::TempDir dir;
  WriteFile("OLD.DBF", Bytes(table));
  QuietPc pc(7);
  driver::RunData run{pc.machine};
  SetRows(run, {{"N", 'C', 4, 0}, {"REST", 'C', 250, 0}});
  pc.PressDuringWork(pc::kKeyEsc, 2);  // at the third check the host answers: record 17
  pc.Type(pc::kKeyEnter);
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
  ASSERT_GE(pc.progress.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(pc.progress.begin(), pc.progress.begin() + 3),
            (std::vector<std::string>{shown(1), shown(9), shown(17)}));
  EXPECT_EQ(run.MessageLine, Message("The save was cancelled: NEW.DBF was not changed."));
}

// Esc, which the progress line offers as Cancel, cancels the save: a New table that was
// there stays as it was, one that was not is not made, and the message line says so.
TEST_F(Copier, EscCancelsTheSaveAndLeavesTheNewTableAsItWas) {
  for (const bool there : {true, false}) {
    SCOPED_TRACE(there ? "over a New table" : "a new name");
    Source(Numbered(1000));
    if (there) {
      WriteFile("NEW.DBF", kPrecious);
    } else {
      unlink("NEW.DBF");
    }
    SetRows(run, {{"N", 'C', 4, 0}});
    pc.PressDuringWork(pc::kKeyEsc, 500);
    pc.Type(pc::kKeyEnter);
    Copy();
    EXPECT_EQ(run.MessageLine, Message("The save was cancelled: NEW.DBF was not changed."));
    EXPECT_EQ(run.LastSave.status, 0);
    EXPECT_EQ(pc.KeysLeft(), 0u);
    EXPECT_EQ(ReadFile("NEW.DBF"), there ? kPrecious : "");
    EXPECT_EQ(DirectoryNames(dir.path()), there ? (Names{"NEW.DBF", "OLD.DBF"}) : Names{"OLD.DBF"});
    ExpectProgressLineCleared();
  }
}

TEST_F(Copier, AnyOtherWaitingKeyIsTakenAndIgnored) {
  Source(Numbered(20));
  SetRows(run, {{"N", 'C', 4, 0}});
  pc.PressDuringWork(pc::CharKey('x'), 5);
  Copy();
  const std::string read = Target();
  EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 20 + 2);
  EXPECT_EQ(pc.KeysLeft(), 0u);
  ExpectQuietSuccess();
}

TEST_F(Copier, FailuresLeaveAnExistingTargetAsItWas) {
  const std::vector<Field> rows{{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}, {"CITY", 'C', 8, 0}};
  Table shortFile = kPeople;
  shortFile.count = 10;
  struct {
    const char* what;
    Table source;
    std::vector<Field> rows;
    std::string message;
  } cases[] = {
      {"an invalid name in row 5",
       kPeople,
       {rows[0], rows[1], rows[2], {"9LIVES", 'C', 3, 0}},
       "Error:  field #5. Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _."},
      {"a duplicate name in row 5",
       kPeople,
       {rows[0], rows[1], rows[2], {"qty", 'C', 3, 0}},
       "Error:  field #5. Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _."},
      {"a width the type refuses",
       kPeople,
       {rows[0], {"WHEN", 'D', 6, 0}},
       "Error:  field #3. Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _."},
      {"no field rows", kPeople, {}, "Error #: 107 occurred.  Check you manual for details."},
      {"a header promising more records than the file holds", shortFile, rows,
       "Error #: 38 occurred.  Check you manual for details."},
  };
  for (const auto& c : cases) {
    pc.tones.clear();
    Source(c.source);
    WriteFile("NEW.DBF", kPrecious);
    SetRows(run, c.rows);
    pc.Type(pc::kKeyEnter);
    Copy();
    EXPECT_EQ(run.MessageLine, Message(c.message)) << c.what;
    EXPECT_EQ(pc.Row(21).substr(4, 70), run.MessageLine) << c.what;
    EXPECT_EQ(pc.Beeps(), 1) << c.what;
    EXPECT_EQ(pc.KeysLeft(), 0u) << c.what;
    EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious) << c.what;
    EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"})) << c.what;
    ExpectProgressLineCleared();
  }
}

TEST_F(Copier, AReadOnlyTargetIsRefusedAsDosRefusesIt) {
  Source(kPeople);
  WriteFile("NEW.DBF", kPrecious);
  chmod("NEW.DBF", 0444);
  SetRows(run, {{"NAME", 'C', 10, 0}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(run.MessageLine, Message("Error #: 5 occurred.  Check you manual for details."));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
}

TEST_F(Copier, AFailedSaveWithoutATargetLeavesNoFile) {
  Source(kPeople);
  SetRows(run, {{"A-B", 'C', 3, 0}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(run.MessageLine,
            Message("Error:  field #2. Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _."));
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"OLD.DBF"}));
}

TEST_F(Copier, ASuccessfulSaveReplacesTheTargetAndCanRestructureTheSourceItself) {
  Source(kPeople);
  WriteFile("NEW.DBF", kPrecious);
  SetRows(run, {{"NAME", 'C', 5, 0}});
  Copy();
  EXPECT_EQ(Target(), "NAME:C:5:0\nSmith\nJones\ndeleted 0\n");
  harness::Save(run, "OLD.DBF", "OLD.DBF", driver::kFalse);
  EXPECT_EQ(DbfRead(dir.path() + "/OLD.DBF"), "NAME:C:5:0\nSmith\nJones\ndeleted 0\n");
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
  ExpectQuietSuccess();
}

// Two scripted runs without --replace for one New name: the second passed its check of the
// names before the first made the table. Its save, holding the lock the first let go,
// finds the table and leaves it.
TEST_F(Copier, ASaveThatMayNotReplaceTheTargetLooksAgainUnderTheLock) {
  Source(kPeople);
  WriteFile("NEW.DBF", kPrecious);
  SetRows(run, {{"NAME", 'C', 5, 0}});
  run.TargetName = "NEW.DBF";
  run.MayReplaceTarget = false;
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(run.LastSave.status, 80);
  EXPECT_EQ(run.MessageLine, Message("NEW.DBF exists.  Give --replace to replace it."));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
}

TEST_F(Copier, AReadOnlySourceIsReadAndKept) {
  Source(kPeople);
  const std::string before = ReadFile("OLD.DBF");
  chmod("OLD.DBF", 0444);
  SetRows(run, {{"NAME", 'C', 5, 0}});
  Copy();
  EXPECT_EQ(Target(), "NAME:C:5:0\nSmith\nJones\ndeleted 0\n");
  EXPECT_EQ(ReadFile("OLD.DBF"), before);
  ExpectQuietSuccess();
}

TEST_F(Copier, TheTemporaryTableIsWrittenInTheTargetsDirectory) {
  Source(kPeople);
  mkdir("SUB", 0777);
  SetRows(run, {{"CITY", 'C', 8, 0}});
  Copy(driver::kFalse, "SUB\\NEW.DBF");
  EXPECT_EQ(DbfRead(dir.path() + "/SUB/NEW.DBF"), "CITY:C:8:0\nLeeds   \nYork    \ndeleted 0\n");
  EXPECT_EQ(DirectoryNames(dir.path() + "/SUB"), (Names{"NEW.DBF"}));
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"OLD.DBF", "SUB"}));
  ExpectQuietSuccess();
}

// A dBase III memo file: a 512-byte header block whose first four bytes give the next free
// block, then block 1 with one text ended by two 0x1A.
std::string MemoFile(const std::string& text) {
  std::string bytes(1024, '\0');
  bytes[0] = 2;
  bytes.replace(512, text.size() + 2, text + "\x1A\x1A");
  return bytes;
}

// dBase III memo texts of 0 to 100,000 bytes and 8-bit text: a memo into a character
// field is its text, cut and counted where it does not fit, an empty one blank and
// uncounted; a character value into a memo field is a memo of its own after the old texts,
// which stay where the other memo fields point; a memo into a number is not converted.
TEST_F(Copier, MemoTextsAndCharactersChangePlaces) {
  const std::string big(100000, 'x');
  const std::vector<std::string> texts = {"kurz", big, "",
                                          "Stra\xDF"
                                          "e"};
  std::string memo = harness::DbtFile(texts, false);
  const std::vector<Field> fields{
      {"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}, {"KEEP", 'M', 10, 0}, {"COUNT", 'M', 10, 0}};
  std::vector<std::string> records;
  const char* names[] = {"Ann", "B\xF6rje", "Cy", ""};
  // The texts' blocks: the long one takes 196 of 512 bytes.
  const char* blocks[] = {"         1", "         2", "       198", "       199"};
  for (int i = 0; i < 4; ++i) {
    records.push_back(
        Record(fields, {names[i], blocks[i], blocks[i], i == 1 ? blocks[0] : blocks[2]}));
  }
  Source({fields, records, 0x83, -1, 0x57});  // code page 1252
  WriteFile("OLD.DBT", memo);
  SetRows(run,
          {{"NAME", 'M', 10, 0}, {"NOTE", 'C', 6, 0}, {"KEEP", 'M', 10, 0}, {"COUNT", 'N', 3, 0}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(run.LastSave.status, 0);
  EXPECT_EQ(run.MessageLine, Message("Note:  1 cut to fit (NOTE), 1 not converted (COUNT)."));
  EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true),
            "NAME:M:10:0 NOTE:C:6:0 KEEP:M:10:0 COUNT:N:3:0\n"
            "Ann|kurz|kurz|None\n"
            "B\xC3\xB6rje|xxxxxx|" +
                big +
                "|None\n"
                "Cy|||None\n"
                "None|Stra\xC3\x9F"
                "e|Stra\xC3\x9F"
                "e|None\n"
                "deleted 0\n");
  copier_testing::ExpectPeersReadTheTarget(dir.path() + "/OLD.DBF", dir.path() + "/NEW.DBF");
  // The old texts are there as they were, the new ones after them.
  const std::string target = ReadFile("NEW.DBT");
  EXPECT_EQ(target.substr(512, memo.size() - 512), memo.substr(512));
  EXPECT_EQ(target.size() % 512, 0u);
  const uint32_t next = static_cast<uint8_t>(target[0]) | static_cast<uint8_t>(target[1]) << 8 |
                        static_cast<uint8_t>(target[2]) << 16;
  EXPECT_EQ(next * 512, target.size());
}

// A memo file's header may count more blocks than the file holds, as far as 2^32 - 1: the
// new memos still go right after the file's last block, so that the target is not
// stretched to terabytes of nothing, nor its block numbers wrapped round onto the old texts.
TEST_F(Copier, NewMemosGoAfterTheFileWhateverItsHeaderCounts) {
  const std::vector<Field> fields{{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}};
  for (const uint32_t next : {0x7FFFFFFFu, 0xFFFFFFFFu}) {
    Source({fields, {Record(fields, {"Ann", "         1"}), Record(fields, {"Bo", ""})}, 0x83});
    std::string memo = MemoFile("Hello memo");
    for (int i = 0; i < 4; ++i) memo[static_cast<size_t>(i)] = static_cast<char>(next >> (8 * i));
    WriteFile("OLD.DBT", memo);
    SetRows(run, {{"NAME", 'M', 10, 0}, {"NOTE", 'M', 10, 0}});
    Copy();
    ExpectQuietSuccess();
    EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true),
              "NAME:M:10:0 NOTE:M:10:0\nAnn|Hello memo\nBo|None\ndeleted 0\n")
        << next;
    ASSERT_EQ(std::filesystem::file_size(dir.path() + "/NEW.DBT"), 4u * 512) << next;
    const std::string target = ReadFile("NEW.DBT");
    EXPECT_EQ(target.substr(0, 4), std::string("\x04\0\0\0", 4)) << next;
    EXPECT_EQ(target.substr(512, 512), memo.substr(512)) << next;
    EXPECT_EQ(target.substr(1024, 5), "Ann\x1A\x1A") << next;
  }
}

// A memo of blanks holds no value, as a character field of blanks holds none: into a
// field of another type it is blank and not counted.
TEST_F(Copier, AMemoOfBlanksIsNoValueToCount) {
  const std::vector<Field> fields{{"COUNT", 'M', 10, 0}};
  Source({fields, {Record(fields, {"         1"}), Record(fields, {"         2"})}, 0x83});
  WriteFile("OLD.DBT", harness::DbtFile({"   ", "12"}, false));
  SetRows(run, {{"COUNT", 'N', 3, 0}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(run.LastSave.status, 0);
  EXPECT_EQ(run.MessageLine, Message("Note:  1 not converted (COUNT)."));
}

// A table without memo fields whose character field becomes a memo field: the new memo
// file is the empty one's header, then the texts.
TEST_F(Copier, CharactersIntoAMemoFieldOfATableWithoutAMemoFile) {
  const std::vector<Field> fields{{"NAME", 'C', 8, 0}};
  Source({fields, {Record(fields, {"Ann"}), Record(fields, {""}), Record(fields, {"Bo"})}});
  SetRows(run, {{"NAME", 'M', 10, 0}});
  Copy();
  ExpectQuietSuccess();
  EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true), "NAME:M:10:0\nAnn\nNone\nBo\ndeleted 0\n");
  const std::string memo = ReadFile("NEW.DBT");
  EXPECT_EQ(memo.size(), 3u * 512);
  EXPECT_EQ(memo.substr(0, 4), std::string("\x03\0\0\0", 4));  // the next free block
  EXPECT_EQ(memo.substr(512, 5), "Ann\x1A\x1A");
  copier_testing::ExpectPeersReadTheTarget(dir.path() + "/OLD.DBF", dir.path() + "/NEW.DBF");
}

TEST_F(Copier, TheMemoFileGoesBesideATargetWithMemoFields) {
  const std::vector<Field> fields{{"NAME", 'C', 6, 0}, {"NOTES", 'M', 10, 0}};
  Table table{fields, {Record(fields, {"Ann", "         1"})}, 0x83};
  Source(table);
  WriteFile("old.dbt", MemoFile("Hello memo"));
  SetRows(run, {{"NOTES", 'M', 10, 0}, {"NAME", 'C', 8, 0}});
  Copy();
  EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true),
            "NOTES:M:10:0 NAME:C:8:0\nHello memo|Ann\ndeleted 0\n");
  EXPECT_EQ(ReadFile("NEW.DBT"), ReadFile("old.dbt"));
  EXPECT_EQ(static_cast<uint8_t>(ReadFile("NEW.DBF")[0]), 0x83);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "NEW.DBT", "OLD.DBF", "old.dbt"}));

  // Without memo fields in the target, no memo file is written.
  SetRows(run, {{"NAME", 'C', 8, 0}});
  Copy(driver::kFalse, "PLAIN.DBF");
  EXPECT_EQ(DirectoryNames(dir.path()),
            (Names{"NEW.DBF", "NEW.DBT", "OLD.DBF", "PLAIN.DBF", "old.dbt"}));
  ExpectQuietSuccess();
}

// A memo field added to a table without one, or a memo file gone missing, gives the
// target an empty memo file, so that it has the file its memo fields call for: readers
// refuse a table with memo fields and no memo file. It replaces the old target's.
TEST_F(Copier, AMemoFieldWithoutASourceMemoFileGetsAnEmptyOne) {
  Source(kPeople);
  WriteFile("NEW.DBF", kPrecious);
  WriteFile("NEW.DBT", kPrecious);
  SetRows(run, {{"NAME", 'C', 10, 0}, {"NOTES", 'M', 10, 0}});
  Copy();
  std::string empty(512, '\0');
  empty[0] = 1;  // the next free block: the one after the header
  EXPECT_EQ(ReadFile("NEW.DBT"), empty);
  EXPECT_EQ(static_cast<uint8_t>(ReadFile("NEW.DBF")[0]), 0x83);
  EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true),
            "NAME:C:10:0 NOTES:M:10:0\nSmith|None\nJones|None\ndeleted 0\n");
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "NEW.DBT", "OLD.DBF"}));
  ExpectQuietSuccess();
}

// The memo file is carried whole, as it was when the copy began, whatever its header
// counts: a header that counts too few blocks, or none, still leaves every text the
// records point at; what is written to the file meanwhile is not carried, so the copy
// ends.
struct GrowingMemoPc : harness::ScriptedPc {
  void CheckKeys(pc::Machine& m) override {
    if (!grown && Row(23).find("Copying memo") != std::string::npos) {
      grown = true;
      std::FILE* memo = std::fopen("old.dbt", "ab");
      const std::string more(1 << 20, 'g');
      std::fwrite(more.data(), 1, more.size(), memo);
      std::fclose(memo);
    }
    ScriptedPc::CheckKeys(m);
  }
  bool grown = false;
};

TEST(CopierMemo, TheMemoFileIsCarriedWholeAsItWasWhenTheCopyBegan) {
  const std::vector<Field> fields{{"NOTES", 'M', 10, 0}};
  struct {
    const char* what;
    uint8_t nextFreeBlock;
  } cases[] = {{"a header that counts its blocks", 2},
               {"a header that counts too few", 1},
               {"a header that counts none", 0}};
  for (const auto& c : cases) {
    harness::TempDir dir;
    WriteFile("OLD.DBF", Bytes(Table{fields, {Record(fields, {"         1"})}, 0x83}));
    std::string memo = MemoFile("Hello memo") + std::string(100 * 1024, 'z');
    memo[0] = static_cast<char>(c.nextFreeBlock);
    WriteFile("old.dbt", memo);
    GrowingMemoPc pc;
    driver::RunData run{pc.machine};
    SetRows(run, {{"NOTES", 'M', 10, 0}});
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
    EXPECT_TRUE(pc.grown) << c.what;
    EXPECT_EQ(ReadFile("NEW.DBT"), memo) << c.what;
    EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true), "NOTES:M:10:0\nHello memo\ndeleted 0\n")
        << c.what;
    EXPECT_EQ(run.MessageLine, std::string(70, ' ')) << c.what;
  }
}

// A memo file cut short while it is copied no longer holds every text the records point
// at: the save fails as for a table cut short, and the target stays as it was.
struct ShrinkingMemoPc : harness::ScriptedPc {
  void CheckKeys(pc::Machine& m) override {
    if (!shrunk && Row(23).find("Copying memo") != std::string::npos) {
      shrunk = truncate("old.dbt", 70 * 1024) == 0;
    }
    ScriptedPc::CheckKeys(m);
  }
  bool shrunk = false;
};

TEST(CopierMemo, AMemoFileCutShortDuringTheCopyFailsTheSave) {
  harness::TempDir dir;
  const std::vector<Field> fields{{"NOTES", 'M', 10, 0}};
  WriteFile("OLD.DBF", Bytes(Table{fields, {Record(fields, {"         1"})}, 0x83}));
  WriteFile("old.dbt", MemoFile("Hello memo") + std::string(200 * 1024, 'z'));
  WriteFile("NEW.DBF", kPrecious);
  ShrinkingMemoPc pc;
  driver::RunData run{pc.machine};
  SetRows(run, {{"NOTES", 'M', 10, 0}});
  pc.Type(pc::kKeyEnter);  // the message waits for a key
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
  ASSERT_TRUE(pc.shrunk);
  EXPECT_EQ(run.MessageLine, Message("Error #: 38 occurred.  Check you manual for details."));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF", "old.dbt"}));
}

// The memo copy shows the kilobytes copied where the record numbers go and stops at Esc: the
// save is cancelled, and the target left as it was (a memo file cut short would not hold
// its texts), as the message line says.
struct EscDuringMemoPc : harness::ScriptedPc {
  void CheckKeys(pc::Machine& m) override {
    if (progress.empty() && Row(23).find("Copying memo") != std::string::npos) {
      progress = Row(23);
      PressDuringWork(pc::kKeyEsc, 0);
      Type(pc::kKeyEnter);  // for the message
    }
    ScriptedPc::CheckKeys(m);
  }
  std::string progress;
};

TEST(CopierMemo, EscStopsTheMemoCopyAndLeavesTheTarget) {
  harness::TempDir dir;
  const std::vector<Field> fields{{"NOTES", 'M', 10, 0}};
  WriteFile("OLD.DBF", Bytes(Table{fields, {Record(fields, {"         1"})}, 0x83}));
  std::string memo = MemoFile("Hello memo");
  memo[0] = static_cast<char>(300 % 256);  // 300 blocks: 150 KB, three pieces of 64 KB
  memo[1] = static_cast<char>(300 / 256);
  memo.resize(300 * 512, 'm');
  WriteFile("OLD.DBT", memo);
  WriteFile("NEW.DBF", kPrecious);
  WriteFile("NEW.DBT", kPrecious);
  EscDuringMemoPc pc;
  driver::RunData run{pc.machine};
  SetRows(run, {{"NOTES", 'M', 10, 0}});
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
  EXPECT_EQ(pc.progress, std::string(17, ' ') + "Copying memo texts, KB (Esc = Cancel): 64" +
                             std::string(80 - 17 - 41, ' '));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(ReadFile("NEW.DBT"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "NEW.DBT", "OLD.DBF", "OLD.DBT"}));
  EXPECT_EQ(pc.Row(23), kBlankLine);
  EXPECT_EQ(run.MessageLine, Message("The save was cancelled: NEW.DBF was not changed."));
}

// A memo file that became a pipe after the start is refused at the save, which goes on
// neither waiting nor reading for ever.
TEST_F(Copier, AMemoFileThatIsAPipeIsRefusedAtTheSave) {
  const std::vector<Field> fields{{"NOTES", 'M', 10, 0}};
  Source(Table{fields, {Record(fields, {"         1"})}, 0x83});
  ASSERT_EQ(mkfifo("old.dbt", 0600), 0);
  WriteFile("NEW.DBF", kPrecious);
  SetRows(run, {{"NOTES", 'M', 10, 0}});
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_EQ(run.MessageLine, Message("Error #: 5 occurred.  Check you manual for details."));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF", "old.dbt"}));
}

// Replacing a table and its memo file: the old table leaves its name first, the memo file
// follows, the new table comes last, and the old one is deleted. When the new memo file
// cannot take its place (here its name is a directory's), the old table gets its name
// back and nothing of the save is left.
TEST_F(Copier, AReplacedTableAndMemoFileChangeTogetherOrNotAtAll) {
  const std::vector<Field> fields{{"NOTES", 'M', 10, 0}};
  Source(Table{fields, {Record(fields, {"         1"})}, 0x83});
  WriteFile("old.dbt", MemoFile("Hello memo"));
  SetRows(run, {{"NOTES", 'M', 10, 0}});
  WriteFile("NEW.DBF", kPrecious);
  mkdir("NEW.DBT", 0755);
  pc.Type(pc::kKeyEnter);
  Copy();
  EXPECT_NE(run.MessageLine, std::string(70, ' '));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "NEW.DBT", "OLD.DBF", "old.dbt"}));

  rmdir("NEW.DBT");
  WriteFile("NEW.DBT", kPrecious);
  run.MessageLine = std::string(70, ' ');
  Copy();
  EXPECT_EQ(ReadFile("NEW.DBT"), ReadFile("old.dbt"));
  EXPECT_EQ(DbfRead(dir.path() + "/NEW.DBF", true), "NOTES:M:10:0\nHello memo\ndeleted 0\n");
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "NEW.DBT", "OLD.DBF", "old.dbt"}));
}

// Runs a save in a child process, so that it can meet a file size limit or a signal
// without the test itself doing so. The child's exit status and message come back.
struct ChildSave {
  int exitStatus = -1;
  std::string message;
};

template <typename Body>
ChildSave InChild(Body body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string message = body();
    if (write(pipeEnds[1], message.data(), message.size()) < 0) _exit(99);
    _exit(0);
  }
  close(pipeEnds[1]);
  ChildSave result;
  char buffer[256];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
    result.message.append(buffer, static_cast<size_t>(got));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// In a child: a write past 64 KB fails with EFBIG, as on a full disk.
void FillDiskAt64Kb() {
  signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{64 * 1024, 64 * 1024};
  setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(Copier, AFullDiskLeavesTheTargetAsItWas) {
  Source(Numbered(5000));  // 205 KB of records
  WriteFile("NEW.DBF", kPrecious);
  SetRows(run, {{"N", 'C', 4, 0}, {"REST", 'C', 36, 0}});
  const ChildSave save = InChild([&] {
    FillDiskAt64Kb();
    pc.Type(pc::kKeyEnter);
    Copy();
    return run.MessageLine;
  });
  EXPECT_EQ(save.exitStatus, 0);
  EXPECT_EQ(save.message, Message("Error #: 39 occurred.  Check you manual for details."));
  EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
}

// A new memo that cannot be written fails the save in the middle of records built one
// after another (the host letting their key checks pass) as it does when every check
// reaches the host: the same message, the target as it was.
TEST(CopierMemo, ANewMemoThatCannotBeWrittenFailsTheSaveWhateverTheHostLetsPass) {
  for (const uint32_t quiet : {0u, 1u << 20}) {
    SCOPED_TRACE(quiet);
    harness::TempDir dir;
    WriteFile("OLD.DBF", Bytes(Numbered(5000)));
    WriteFile("NEW.DBF", kPrecious);
    QuietPc pc(quiet);
    driver::RunData run{pc.machine};
    SetRows(run, {{"N", 'C', 4, 0}, {"REST", 'M', 10, 0}});
    const ChildSave save = InChild([&] {
      FillDiskAt64Kb();
      pc.Type(pc::kKeyEnter);
      harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
      return run.MessageLine;
    });
    EXPECT_EQ(save.exitStatus, 0);
    EXPECT_EQ(save.message, Message("Error #: 39 occurred.  Check you manual for details."));
    EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
    EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
  }
}

// A source that a read-only file system holds (here a read-only bind mount, made in a
// mount namespace of the child's own) is loaded and copied.
TEST_F(Copier, ASourceOnAReadOnlyFileSystemLoadsAndIsCopied) {
  mkdir("RO", 0755);
  Source(kPeople, "RO/OLD.DBF");
  const ChildSave save = InChild([&]() -> std::string {
    const std::string ro = dir.path() + "/RO";
    if (unshare(CLONE_NEWNS) != 0) return "no mount namespace";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount(ro.c_str(), ro.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, ro.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
      return "no read-only bind mount";
    }
    int16_t status = -1;
    driver::LoadFieldTable(run, "RO/OLD.DBF", status);
    if (status != 0) return "load status " + std::to_string(status);
    harness::Save(run, "RO/OLD.DBF", "NEW.DBF", driver::kFalse);
    return run.MessageLine;
  });
  if (save.message.rfind("no ", 0) == 0) GTEST_SKIP() << save.message;
  EXPECT_EQ(save.exitStatus, 0);
  EXPECT_EQ(save.message, std::string(70, ' '));
  EXPECT_EQ(Target(),
            "NAME:C:10:0 QTY:N:5:0 CITY:C:8:0\nSmith     |   12|Leeds   \nJones     |    7|York    "
            "\ndeleted 0\n");
}

// A target in the root directory, by either spelling: here the root of a directory the
// child has made its root.
TEST_F(Copier, ATargetInTheRootDirectoryIsSaved) {
  Source(kPeople);
  SetRows(run, {{"CITY", 'C', 8, 0}});
  const ChildSave save = InChild([&]() -> std::string {
    if (chroot(dir.path().c_str()) != 0 || chdir("/") != 0) return "no chroot";
    Copy(driver::kFalse, "/X.DBF");
    std::string messages = run.MessageLine;
    Copy(driver::kFalse, "C:\\Y.DBF");
    return messages + run.MessageLine;
  });
  if (save.message == "no chroot") GTEST_SKIP() << save.message;
  EXPECT_EQ(save.message, std::string(140, ' '));
  EXPECT_EQ(DbfRead(dir.path() + "/X.DBF"), "CITY:C:8:0\nLeeds   \nYork    \ndeleted 0\n");
  EXPECT_EQ(DbfRead(dir.path() + "/Y.DBF"), "CITY:C:8:0\nLeeds   \nYork    \ndeleted 0\n");
  EXPECT_EQ(DirectoryNames(dir.path()), (Names{"OLD.DBF", "X.DBF", "Y.DBF"}));
}

// As the terminal's handlers do: temporary files go before the program does.
extern "C" void RemoveTemporariesAndLeave(int) {
  commit::RemoveTemporaryFiles();
  _exit(3);
}

struct SignallingPc : harness::ScriptedPc {
  explicit SignallingPc(int signal) : signal_(signal) {}
  void CheckKeys(pc::Machine& m) override {
    if (++checks == 100) raise(signal_);
    ScriptedPc::CheckKeys(m);
  }
  int checks = 0;
  int signal_;
};

// A signal that the handlers see cleans up; SIGKILL, which nobody sees, leaves no table
// either, for the temporary table has no name: only the pair's lock file, which nobody
// holds and which the next save of the table takes and removes.
TEST(CopierSignal, ASignalMidSaveLeavesTheTargetAndNoTemporaryFile) {
  for (const int sent : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(sent);
    harness::TempDir dir;
    WriteFile("OLD.DBF", Bytes(Numbered(1000)));
    WriteFile("NEW.DBF", kPrecious);
    const ChildSave save = InChild([sent] {
      signal(SIGTERM, RemoveTemporariesAndLeave);
      SignallingPc pc(sent);
      driver::RunData run{pc.machine};
      SetRows(run, {{"N", 'C', 4, 0}});
      harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
      return std::string("the save ran to its end");
    });
    EXPECT_EQ(save.exitStatus, sent == SIGTERM ? 3 : -1) << save.message;
    EXPECT_EQ(ReadFile("NEW.DBF"), kPrecious);
    const Names left =
        sent == SIGKILL ? Names{"NEW.DBF", "NEW.LCK", "OLD.DBF"} : Names{"NEW.DBF", "OLD.DBF"};
    EXPECT_EQ(DirectoryNames(dir.path()), left);
    harness::ScriptedPc pc;
    driver::RunData run{pc.machine};
    SetRows(run, {{"N", 'C', 4, 0}});
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kFalse);
    EXPECT_EQ(run.LastSave.status, 0);
    EXPECT_EQ(DirectoryNames(dir.path()), (Names{"NEW.DBF", "OLD.DBF"}));
  }
}

}  // namespace

namespace {

// The note fits the message line: the kinds with what became of their values while they
// fit so, named alone when all four occurred.
TEST(CopyNotice, FitsTheMessageLine) {
  const struct {
    std::array<uint32_t, 4> counts;  // too wide, rounded, not numbers, not converted
    std::string notice;
  } cases[] = {
      {{0, 0, 0, 0}, ""},
      {{2, 0, 1, 0}, "Note:  3 values too wide (now ***) or not numbers (now blank)."},
      {{99, 99, 99, 0}, "Note:  99 too wide (***), 99 rounded to fit, 99 not numbers (blank)."},
      {{99999, 99999, 99999, 0}, "Note:  99999 too wide, 99999 rounded, 99999 not numbers."},
      {{0, 1, 0, 2}, "Note:  1 rounded to fit, 2 not converted (blank)."},
      {{1, 2, 3, 4}, "Note:  1 too wide, 2 rounded, 3 not numbers, 4 not converted."},
      {{999, 999, 999, 999},
       "Note:  999 too wide, 999 rounded, 999 not numbers, 999 not converted."},
  };
  driver::CopyPlan plan;
  plan.fields = {{"QTY", true}};  // numbers alone: the note counts their kinds
  for (const auto& c : cases) {
    driver::ChangedValues changed;
    driver::CountChangesOf(plan, changed);
    const driver::Change kinds[] = {driver::Change::TooWide, driver::Change::Rounded,
                                    driver::Change::NotNumber, driver::Change::NotConverted};
    for (size_t k = 0; k < 4; ++k) {
      for (uint32_t i = 0; i < c.counts[k]; ++i) changed.Count(kinds[k], 0);
    }
    const std::string notice = driver::ChangedValuesNotice(changed, plan);
    EXPECT_EQ(notice, c.notice);
    EXPECT_LE(notice.size(), driver::kMessageLineLength) << notice;
  }
}

}  // namespace
