// The program run without the editor, as a script or cron runs it: in a session of its
// own with no controlling terminal, standard input from /dev/null (or the structure),
// standard output and error into files.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver/field_load.h"
#include "driver/record_copier.h"
#include "driver/row_sources.h"
#include "tests/harness/dialect_bytes.h"
#include "tests/harness/program_run.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/shell.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tests/script/dialect_tables.h"

namespace {

using harness::ReadFile;
using harness::ShellQuoted;
using harness::Text;

const std::string kProgram = FLDCOPY_BINARY;
const std::string kData = FLDCOPY_TEST_DATA;
const std::string kSamples = FLDCOPY_SAMPLES;

using Outcome = harness::ProgramOutcome;

struct Scripted : ::testing::Test {
  harness::TempDir dir;
  std::string limits;  // shell words run before the program, such as a ulimit

  // fldcopy with these arguments (words for the shell) in the test's folder, in a new
  // session without a terminal; standard input from `input` written to a file, else
  // /dev/null.
  Outcome Fldcopy(const std::string& arguments, const std::string* input = nullptr) {
    if (input == nullptr)
      return harness::RunWithoutTerminal(kProgram, dir, arguments, "/dev/null", limits);
    dir.Write("stdin.txt", *input);
    return harness::RunWithoutTerminal(kProgram, dir, arguments, "stdin.txt", limits);
  }

  void People() { dir.Write("PEOPLE.DBF", ReadFile(kSamples + "/people.dbf")); }
};

using script_testing::DialectTable;

// Every dialect's table, and two whose names and widths the rules would refuse to type.
std::vector<DialectTable> EveryDialect() {
  std::vector<DialectTable> tables = script_testing::EveryDialect();
  // A C of 300 keeps its width's high byte where the places would be.
  harness::ThreeTable odd;
  odd.fields = {{"FIRST-NAME", 'C', 10, 0}, {"A B", 'C', 4, 0},  {"NAM\x84", 'C', 5, 0},
                {"CODE", 'C', 3, 0},        {"CODE", 'C', 3, 0}, {"TEXT", 'C', 300 - 256, 1}};
  odd.count = 1;
  odd.recordLength = 1 + 10 + 4 + 5 + 3 + 3 + 300;
  odd.records = {" Ada       two ma\x84ryoneuno" + std::string(300, 't')};
  const harness::DialectLayout sevenLayout = {0x04, 68, 48, 32, 33, 34, false, true, 0, 0, ""};
  tables.push_back(
      {"dBase III, names with punctuation, a blank, an 8-bit letter, one name twice, a C of 300",
       Text(harness::Bytes(odd)), "", ""});
  tables.push_back({"dBase 7, names longer than 10",
                    Text(harness::DialectBytes(sevenLayout,
                                               {{"TEN_CHARS_", 'C', 4},
                                                {"CUSTOMER_NUMBER", 'C', 6},
                                                {"A_VERY_LONG_FIELD_NAME_INDEED", 'C', 3}},
                                               {" abcd123456xyz", " efgh654321uvw"})),
                    "", ""});
  return tables;
}

// The fields of the table in OLD.DBF as the load reads them.
std::vector<driver::SourceField> SourceFieldsOfOld() {
  harness::ScriptedPc pc;
  driver::RunData run(pc.machine);
  int16_t status = -1;
  driver::LoadFieldTable(run, "OLD.DBF", status);
  EXPECT_EQ(status, 0);
  return {run.SourceFields.begin() + 1, run.SourceFields.end()};
}

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 0x0F];
  }
  return hex;
}

// The editor's save of the table as it was loaded, F2 and Y with no cell changed, dated
// today as the program dates its targets.
void EditorSave(const std::string& target) {
  harness::ScriptedPc pc;
  pc::LocalDate(pc.year, pc.month, pc.day);
  driver::RunData run(pc.machine);
  int16_t status = -1;
  driver::LoadFieldTable(run, "OLD.DBF", status);
  ASSERT_EQ(status, 0);
  driver::ResolveRowSources(run);
  driver::CopyRecords(run, "OLD.DBF", target, driver::kTrue);
  ASSERT_EQ(run.LastSave.status, 0);
}

// Python's json reads the JSON listing and writes it again in its own layout; the names'
// bytes as it reads them, one name a line in hex.
const char kJsonAgain[] =
    "/usr/bin/python3 -c '"
    "import json\n"
    "d = json.load(open(\"list.json\"))\n"
    "json.dump(d, open(\"s.txt\", \"w\"), indent=3, sort_keys=True)\n"
    "for f in d[\"fields\"]:\n"
    "  n = f[\"name\"]\n"
    "  print((n.encode(\"ascii\") if isinstance(n, str) else bytes(n)).hex())\n"
    "'";

// The listing applied unchanged, as text and as JSON that a JSON parser read and wrote
// again: the same save, names of odd and 8-bit bytes included.
TEST_F(Scripted, TheListAppliedUnchangedIsTheEditorsUnchangedSaveForEveryDialect) {
  for (const DialectTable& t : EveryDialect()) {
    SCOPED_TRACE(t.what);
    dir.Write("OLD.DBF", t.table);
    if (*t.memoExtension != 0) dir.Write(std::string("OLD") + t.memoExtension, t.memo);
    EditorSave("EDITOR.DBF");
    for (const bool json : {false, true}) {
      SCOPED_TRACE(json ? "JSON" : "text");
      const Outcome list = Fldcopy(json ? "--list --json OLD.DBF" : "--list OLD.DBF");
      ASSERT_EQ(list.status, 0) << list.err;
      EXPECT_EQ(list.err, "");
      dir.Write(json ? "list.json" : "s.txt", list.out);
      if (json) {
        std::string names;
        ASSERT_EQ(harness::RunCommand("cd " + ShellQuoted(dir.path()) + " && " + kJsonAgain, names),
                  0)
            << list.out;
        std::string expected;
        for (const driver::SourceField& field : SourceFieldsOfOld()) {
          expected += Hex(field.name) + "\n";
        }
        EXPECT_EQ(names, expected);
      }
      const Outcome apply = Fldcopy("--replace --structure s.txt OLD.DBF NEW.DBF");
      ASSERT_EQ(apply.status, 0) << apply.err;
      EXPECT_EQ(apply.err, "");
      EXPECT_EQ(dir.Read("NEW.DBF"), dir.Read("EDITOR.DBF")) << list.out;
      if (*t.memoExtension != 0) {
        EXPECT_EQ(dir.Read(std::string("NEW") + t.memoExtension),
                  dir.Read(std::string("EDITOR") + t.memoExtension));
      }
    }
  }
}

TEST_F(Scripted, ARunWithNoTerminalAtAllSavesFromStandardInput) {
  People();
  // The session setsid gives has no controlling terminal: /dev/tty cannot be opened.
  std::string ignored;
  EXPECT_NE(harness::RunCommand("setsid -w sh -c ': < /dev/tty' 2> /dev/null", ignored), 0);
  const std::string structure = "NAME C 20 0 NAME\n";
  const Outcome apply = Fldcopy("--structure - PEOPLE.DBF NEW.DBF", &structure);
  EXPECT_EQ(apply.status, 0);
  EXPECT_EQ(apply.err,
            "fldcopy: Note:  50 left out (CITY 10, BORN 10, SALARY 10, ACTIVE 10, DEPT 10).\n");
  EXPECT_EQ(apply.out, "");
  EXPECT_TRUE(dir.Exists("NEW.DBF"));
}

TEST_F(Scripted, ATableTheUserMayOnlyReadIsListed) {
  People();
  // The permissions are replaced and not added to, so the write permission is gone. Listing must
  // therefore open the table for reading alone.
  std::filesystem::permissions(dir / "PEOPLE.DBF", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  const Outcome list = Fldcopy("--list PEOPLE.DBF");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  EXPECT_NE(list.out.find("SALARY      N         9       2  SALARY\n"), std::string::npos);
}

TEST_F(Scripted, ANameWithABlankIsToldWithItsBlank) {
  dir.Write("my table.dbf", ReadFile(kSamples + "/people.dbf"));
  // The quotes keep the blank inside one argument. The messages show the name in capitals,
  // although the file on disk is spelled in small letters and is found under that spelling.
  const Outcome list = Fldcopy("--list 'my table.dbf'");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out.substr(0, list.out.find(':')), "# MY TABLE.DBF");
  const Outcome missing = Fldcopy("--list 'no such.dbf'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "fldcopy: I can't find file: NO SUCH.DBF\n");
}

TEST_F(Scripted, TheNewTableAndItsMemoFileKeepTheSpellingTheyWereGiven) {
  // This picks the dBase III table with its .DBT memo file by its place in the list, so a new
  // entry in EveryDialect must not be put before it.
  const DialectTable three = EveryDialect()[1];
  dir.Write("old.dbf", three.table);
  dir.Write("old.dbt", three.memo);
  dir.Write("s.txt", "NAME C 8 0 NAME\nNOTE M 10 0 NOTE\n");
  const Outcome apply = Fldcopy("--structure s.txt old.dbf New.Dbf");
  EXPECT_EQ(apply.status, 0) << apply.err;
  // The full listing also shows that no file with another spelling, and no temporary file, was
  // left behind. Capitals sort before small letters, which is why New.Dbf comes first.
  EXPECT_EQ(harness::DirectoryNames(dir.path()),
            (std::vector<std::string>{"New.Dbf", "New.dbt", "err.txt", "old.dbf", "old.dbt",
                                      "out.txt", "s.txt"}));
}

// A name is spelled by the names alone: a structure file whose name reads as the Original's
// in another case (both there, on a file system that tells them apart) never stands in for
// the table.
TEST_F(Scripted, AStructureFileNamedAsTheOriginalInAnotherCaseIsNotTakenForIt) {
  People();
  const Outcome listed = Fldcopy("--list PEOPLE.DBF");
  ASSERT_EQ(listed.status, 0) << listed.err;
  dir.Write("people.dbf", listed.out);
  const Outcome apply = Fldcopy("--structure people.dbf PEOPLE.DBF NEW.DBF");
  ASSERT_EQ(apply.status, 0) << apply.err;
  EXPECT_EQ(ReadFile(dir.path() + "/people.dbf"), listed.out);
  const Outcome made = Fldcopy("--list NEW.DBF");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out.substr(made.out.find('\n')), listed.out.substr(listed.out.find('\n')));
}

// A structure file that is the New table in another case (the same name to DOS), or its
// memo file by a link, is the user's file: --replace never writes the table over it.
TEST_F(Scripted, TheStructureFileIsNeverWrittenOverByTheNewTable) {
  People();
  const Outcome listed = Fldcopy("--list PEOPLE.DBF");
  ASSERT_EQ(listed.status, 0) << listed.err;
  dir.Write("new.dbf", listed.out);
  Outcome apply = Fldcopy("--structure new.dbf PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(apply.status, 1);
  EXPECT_EQ(apply.err, "fldcopy: NEW.DBF exists.  Give --replace to replace it.\n");
  apply = Fldcopy("--structure new.dbf --replace PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(apply.status, 1);
  EXPECT_EQ(apply.err,
            "fldcopy: NEW.DBF is the structure file.  Give the New table another name.\n");
  EXPECT_EQ(ReadFile(dir.path() + "/new.dbf"), listed.out);
  // A check writes nothing, so it may read the structure from the file it names.
  EXPECT_EQ(Fldcopy("--structure new.dbf --check PEOPLE.DBF NEW.DBF").status, 0);
  EXPECT_EQ(ReadFile(dir.path() + "/new.dbf"), listed.out);
}

TEST_F(Scripted, AStructureWithNoFieldLineIsRefusedAndNothingIsWritten) {
  People();
  // An empty file and one holding just a comment and a blank line are the same to the program:
  // neither names a field, and a table with none cannot be written.
  for (const char* text : {"", "# only a comment\n\n"}) {
    SCOPED_TRACE(text);
    dir.Write("s.txt", text);
    const Outcome apply = Fldcopy("--structure s.txt PEOPLE.DBF NEW.DBF");
    EXPECT_EQ(apply.status, 1);
    EXPECT_EQ(apply.err,
              "fldcopy: s.txt: no field line; a New table needs one field at least.\n"
              "fldcopy: Nothing written.\n");
    // Comparing the whole folder catches more than a check for NEW.DBF would, for example a partly
    // written file under another name.
    EXPECT_EQ(harness::DirectoryNames(dir.path()),
              (std::vector<std::string>{"PEOPLE.DBF", "err.txt", "out.txt", "s.txt"}));
  }
}

TEST_F(Scripted, TheSampleTablesStructure) {
  People();
  const Outcome list = Fldcopy("--list people.dbf");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  // The columns are compared to the last blank. The two heading lines start with '#', which the
  // structure reader takes for a comment, so the output can be used as a structure without
  // editing.
  EXPECT_EQ(list.out,
            "# PEOPLE.DBF: dBase III, no code page (language driver 0x00)\n"
            "# name      type  width  places  from\n"
            "NAME        C        20       0  NAME\n"
            "CITY        C        15       0  CITY\n"
            "BORN        D         8       0  BORN\n"
            "SALARY      N         9       2  SALARY\n"
            "ACTIVE      L         1       0  ACTIVE\n"
            "DEPT        N         3       0  DEPT\n");
}

TEST_F(Scripted, ALineNamingItsSourceFieldTakesItsValues) {
  People();
  // One source field may feed several new ones: CITY goes into both CITY and the narrower TOWN.
  // The last line names no source, and DEPT then takes the field with its own name.
  const std::string structure =
      "FULL_NAME   C        20       0  NAME\n"
      "CITY        C        15       0  CITY\n"
      "TOWN        C        10       0  CITY\n"
      "DEPT        N         3       0\n";
  const Outcome apply = Fldcopy("--structure - PEOPLE.DBF NEW.DBF", &structure);
  ASSERT_EQ(apply.status, 0) << apply.err;
  const std::string read = harness::DbfRead(dir / "NEW.DBF", harness::DeletedShown::Count);
  EXPECT_EQ(read.substr(0, read.find('\n')), "FULL_NAME:C:20:0 CITY:C:15:0 TOWN:C:10:0 DEPT:N:3:0");
  // The values stand in the new order and at the new widths, 20, 15, 10 and 3. London appears
  // twice, once padded to 15 and once to 10, and the number keeps its right alignment.
  EXPECT_NE(read.find("Ada Lovelace        |London         |London    |  1"), std::string::npos)
      << read;
}

// A line gives a width whole, so a C of 1038 given 103, the digits its Width cell shows,
// becomes a C of 103, as it becomes one of 12.
TEST_F(Scripted, AWidthGivenReplacesOneWiderThanItsCell) {
  const harness::DialectLayout three = {0x03, 32, 32, 11, 16, 17, false, false, 0, 0, ""};
  const std::string record = " " + std::string("hello") + std::string(1033, ' ') + "A1";
  const std::vector<uint8_t> table =
      harness::DialectBytes(three, {{"TEXT", 'C', 1038}, {"CODE", 'C', 2}}, {record});
  dir.Write("WIDE.DBF", std::string(table.begin(), table.end()));
  for (const char* width : {"103", "12"}) {
    SCOPED_TRACE(width);
    const std::string structure = "TEXT C " + std::string(width) + " 0 TEXT\nCODE C 2 0 CODE\n";
    const Outcome apply = Fldcopy("--replace --structure - WIDE.DBF NEW.DBF", &structure);
    ASSERT_EQ(apply.status, 0) << apply.err;
    const std::string read = harness::DbfRead(dir / "NEW.DBF", harness::DeletedShown::Count);
    EXPECT_EQ(read.substr(0, read.find('\n')), "TEXT:C:" + std::string(width) + ":0 CODE:C:2:0");
    EXPECT_NE(read.find("hello"), std::string::npos) << read;
  }
}

// A number typed in a later dialect is at most 20 wide, as wide as that dialect's own
// programs open one; a wider one the table has passes as it came.
TEST_F(Scripted, ANumberGivenInALaterDialectIsAtMostTwentyWide) {
  const DialectTable four = EveryDialect()[2];
  const harness::DialectLayout layout = {0x8B, 32, 32, 11, 16, 17, false, false, 0, 0x57, ""};
  const struct {
    const char* line;
    const char* refusal;  // nullptr: saved
  } cases[] = {
      {"RATIO F 20 3 RATIO", nullptr},
      {"RATIO N 20 3 RATIO", nullptr},
      {"RATIO F 21 3 RATIO", "RATIO: The width must be from 1 to 20."},
      {"RATIO N 255 3 RATIO", "RATIO: The width must be from 1 to 20."},
      {"WIDE N 24 2 WIDE", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    dir.Write("OLD.DBF", four.table);
    dir.Write("OLD.DBT", four.memo);
    if (std::string(c.line).starts_with("WIDE")) {
      dir.Write("OLD.DBF", Text(harness::DialectBytes(layout, {{"WIDE", 'N', 24, 2}},
                                                      {" " + std::string(20, ' ') + "1.50"})));
    }
    dir.Write("s.txt", std::string(c.line) + "\n");
    const Outcome apply = Fldcopy("--replace --structure s.txt OLD.DBF NEW.DBF");
    if (c.refusal == nullptr) {
      EXPECT_EQ(apply.status, 0) << apply.err;
    } else {
      EXPECT_EQ(apply.status, 1);
      EXPECT_EQ(apply.err.substr(0, apply.err.find('\n')),
                std::string("fldcopy: s.txt:1: ") + c.refusal);
    }
  }
}

// A type changed keeps the row's width, as the Type cell does, and the save lays the field
// out anew: a number wider than the dialect's own programs open (a C of 30 made an N) is
// refused by its line, where a number that the table held as wide passes as it came, its
// places changed too.
TEST_F(Scripted, ATypeChangedToANumberKeepsNoWidthItsDialectCannotOpen) {
  const struct {
    const char* what;
    harness::DialectLayout layout;
    std::string memo;  // OLD.DBT, or OLD.FPT where it begins "FPT:"
    int largest;
  } dialects[] = {
      {"dBase III", {0x03, 32, 32, 11, 16, 17, false, false, 0, 0, ""}, "", 19},
      {"dBase IV",
       {0x8B, 32, 32, 11, 16, 17, false, false, 0, 0x57, ""},
       harness::DbtFile({}, true),
       20},
      {"FoxPro 2",
       {0xF5, 32, 32, 11, 16, 17, false, false, 0, 0, ""},
       "FPT:" + ReadFile(kData + "/FOXPRO2.FPT"),
       20},
      {"Visual FoxPro", {0x30, 32, 32, 11, 16, 17, true, false, 0, 0, ""}, "", 20},
      {"dBase 7", {0x04, 68, 48, 32, 33, 34, false, true, 0, 0, ""}, "", 20},
  };
  const struct {
    const char* line;
    bool saved;
  } cases[] = {
      {"TEXT N 30 0 TEXT", false}, {"TEXT F 30 2 TEXT", false}, {"DIGITS N 30 0 TEXT", false},
      {"WIDE N 24 3 WIDE", true},  {"WIDE F 24 2 WIDE", false}, {"TEXT N 18 0 TEXT", true},
  };
  for (const auto& d : dialects) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(d.what) + ": " + c.line);
      // dBase III's Type cell takes no F.
      if (d.largest == 19 && std::string(c.line).find(" F ") != std::string::npos) continue;
      std::filesystem::remove(dir / "NEW.DBF");
      dir.Write("OLD.DBF",
                Text(harness::DialectBytes(
                    d.layout, {{"TEXT", 'C', 30}, {"WIDE", 'N', 24, 2}},
                    {" " + std::string(28, ' ') + "12" + std::string(20, ' ') + "1.50"})));
      if (d.memo.starts_with("FPT:")) {
        dir.Write("OLD.FPT", d.memo.substr(4));
      } else if (!d.memo.empty()) {
        dir.Write("OLD.DBT", d.memo);
      }
      dir.Write("s.txt", std::string(c.line) + "\n");
      const Outcome apply = Fldcopy("--replace --structure s.txt OLD.DBF NEW.DBF");
      if (c.saved) {
        EXPECT_EQ(apply.status, 0) << apply.err;
        continue;
      }
      EXPECT_EQ(apply.status, 1);
      const std::string name = std::string(c.line).substr(0, std::string(c.line).find(' '));
      EXPECT_EQ(apply.err.substr(0, apply.err.find('\n')), "fldcopy: s.txt:1: " + name +
                                                               ": The width must be from 1 to " +
                                                               std::to_string(d.largest) + ".");
      EXPECT_FALSE(std::filesystem::exists(dir / "NEW.DBF"));
    }
  }
}

// A number made a type without places is saved with none: a line that gives it 0 places,
// as its listing then does, is taken, and the line of the saved table applies again.
TEST_F(Scripted, ATypeWithoutPlacesTakesALineOfNone) {
  People();
  const struct {
    const char* line;
    const char* field;
  } cases[] = {
      {"SALARY C 10 0 SALARY", "SALARY:C:10:0"},
      {"SALARY L 1 0 SALARY", "SALARY:L:1:0"},
      {"SALARY D 8 0 SALARY", "SALARY:D:8:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    dir.Write("s.txt", std::string("NAME C 20 0 NAME\n") + c.line + "\n");
    const Outcome apply = Fldcopy("--replace --structure s.txt PEOPLE.DBF NEW.DBF");
    ASSERT_EQ(apply.status, 0) << apply.err;
    const std::string read = harness::DbfRead(dir / "NEW.DBF", harness::DeletedShown::Count);
    EXPECT_EQ(read.substr(0, read.find('\n')), std::string("NAME:C:20:0 ") + c.field);
    const Outcome again = Fldcopy("--check --structure s.txt NEW.DBF AGAIN.DBF");
    EXPECT_EQ(again.status, 0) << again.err;
  }
}

// Each bad line told as FILE:LINE: FIELD: what is wrong, in the words of the file.
TEST_F(Scripted, EachBadLineIsToldByItsNumberAndNothingIsWritten) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"NAME C 20", "a field line is: name type width places [from]; this one has 3 words"},
      {"NAME C 300 0 NAME", "NAME: The width must be from 1 to 254."},
      {"BORN D 9 0 BORN", "BORN: dBase DATE fields must be 8 characters wide."},
      {"NAME X 20 0 NAME", "NAME: The type must be one of these: CNLMD"},
      {"NAME C 20 2 NAME", "NAME: A field of type C has no places; they stay 0."},
      {"SALARY N 9 16 SALARY", "SALARY: The places must be from 0 to 15."},
      {"NEW C 0 0", "NEW: The width may not be 0."},
      {"\"\" C 5 0", "\"\": A field needs a name."},
      {"A_VERY_LONG_NAME C 5 0",
       "A_VERY_LONG_NAME: A name has at most 10 characters; this one has 16."},
      {"NAME C 20 0 NOSUCH", "NAME: PEOPLE.DBF has no field NOSUCH."},
      {"BAD-NAME C 5 0", "BAD-NAME: Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _."},
      {"SALARY N 9 9 SALARY", "SALARY: Its places must be fewer than its width."},
  };
  People();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The line's number, 4, is not its row's in the editor's list, 3.
    dir.Write("s.txt", std::string("# the fields\n\nCITY C 15 0 CITY\n") + c.line + "\n");
    const Outcome apply = Fldcopy("--structure s.txt PEOPLE.DBF NEW.DBF");
    EXPECT_EQ(apply.status, 1);
    EXPECT_EQ(apply.err.substr(0, apply.err.find('\n')),
              std::string("fldcopy: s.txt:4: ") + c.message);
    // The file's words, not the screen's: no row number, key, cell or column.
    for (const char* screenWord : {"field #", "ctrl-D", "cell", "column", "move on"}) {
      EXPECT_EQ(apply.err.find(screenWord), std::string::npos) << screenWord;
    }
    EXPECT_EQ(harness::DirectoryNames(dir.path()),
              (std::vector<std::string>{"PEOPLE.DBF", "err.txt", "out.txt", "s.txt"}));
  }
}

// NAME C 20 cut to 8, SALARY N 9 2 narrowed to N 6 2 (8100.25 and 6900.75 keep one place
// only), and SALARY copied into PAY N 3 as well, where no salary fits; the other fields
// as they are.
const std::string kNarrowing =
    "NAME        C         8       0  NAME\n"
    "CITY        C        15       0  CITY\n"
    "BORN        D         8       0  BORN\n"
    "SALARY      N         6       2  SALARY\n"
    "PAY         N         3       0  SALARY\n"
    "ACTIVE      L         1       0  ACTIVE\n"
    "DEPT        N         3       0  DEPT\n";
const std::string kNarrowingNote =
    "fldcopy: Note:  10 cut to fit (NAME), 10 too wide (PAY), 2 rounded to fit (SALARY).\n";

// The listing of the sample table with a typo in a renamed line (NMAE, no source field:
// a new field, and NAME left out), DEPT left out, and SALARY's places from 2 to 0.
const std::string kTypo =
    "NMAE        C        20       0\n"
    "CITY        C        15       0  CITY\n"
    "BORN        D         8       0  BORN\n"
    "SALARY      N         9       0  SALARY\n"
    "ACTIVE      L         1       0  ACTIVE\n";
const std::string kTypoNote =
    "fldcopy: Note:  20 left out (NAME 10, DEPT 10), 4 rounded to fewer places (SALARY).\n";

TEST_F(Scripted, CheckTellsWhatASaveWouldChangeAndWritesNothing) {
  People();
  dir.Write("s.txt", kNarrowing);
  const Outcome check = Fldcopy("--check --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.out,
            "NAME        cut to fit                10 values, records 1, 2, 3, 4, 5, ...\n"
            "PAY         too wide                  10 values, records 1, 2, 3, 4, 5, ...\n"
            "SALARY      rounded to fit             2 values, records 4, 6\n");
  EXPECT_EQ(check.err, kNarrowingNote);
  EXPECT_FALSE(dir.Exists("NEW.DBF"));

  // A new field starts blank: that loses nothing.
  dir.Write("s.txt", Fldcopy("--list PEOPLE.DBF").out + "NOTE C 10 0\n");
  const Outcome clean = Fldcopy("--check --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "NOTE        starts blank\n");
  EXPECT_EQ(clean.err, "fldcopy: Check: a save would change no value.\n");
  EXPECT_FALSE(dir.Exists("NEW.DBF"));
}

TEST_F(Scripted, CheckTellsTheFieldsLeftOutTheNewBlankOnesAndTheValuesRoundedToFewerPlaces) {
  People();
  dir.Write("s.txt", kTypo);
  const Outcome check = Fldcopy("--check --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.out,
            "NAME        left out                  10 values, records 1, 2, 3, 4, 5, ...\n"
            "DEPT        left out                  10 values, records 1, 2, 3, 4, 5, ...\n"
            "NMAE        starts blank\n"
            "SALARY      rounded to fewer places    4 values, records 2, 4, 6, 9\n");
  EXPECT_EQ(check.err, kTypoNote);

  // The same as JSON, as Python's json reads it.
  const Outcome json = Fldcopy("--check --json --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(json.status, 3);
  EXPECT_EQ(json.err, kTypoNote);
  dir.Write("report.json", json.out);
  std::string read;
  ASSERT_EQ(harness::RunCommand("cd " + ShellQuoted(dir.path()) +
                                    " && /usr/bin/python3 -c '"
                                    "import json\n"
                                    "r = json.load(open(\"report.json\"))\n"
                                    "print(r[\"original\"], r[\"new\"], r[\"records\"], "
                                    "r[\"changes_values\"])\n"
                                    "for f in r[\"fields\"]:\n"
                                    "  print(f[\"name\"], f[\"kind\"], f[\"values\"], "
                                    "f[\"first_records\"])\n"
                                    "print(r[\"note\"])\n"
                                    "'",
                                read),
            0)
      << json.out;
  EXPECT_EQ(read,
            "PEOPLE.DBF NEW.DBF 10 True\n"
            "NAME left_out 10 [1, 2, 3, 4, 5]\n"
            "DEPT left_out 10 [1, 2, 3, 4, 5]\n"
            "NMAE starts_blank 0 []\n"
            "SALARY rounded_to_fewer_places 4 [2, 4, 6, 9]\n"
            "Note:  20 left out (NAME 10, DEPT 10), 4 rounded to fewer places (SALARY).\n");
  EXPECT_FALSE(dir.Exists("NEW.DBF"));
}

// A check whose report standard output does not take (a full disk) fails and says so, as a
// listing does: a script never takes its status for what the lost report said. So do the
// help and the version.
TEST_F(Scripted, AReportThatCannotBeWrittenFails) {
  People();
  dir.Write("same.txt", Fldcopy("--list PEOPLE.DBF").out);
  dir.Write("typo.txt", kTypo);
  // The text report of a check that finds nothing has no line to lose.
  const struct {
    const char* options;
    const char* structure;
  } cases[] = {
      {"--check", "typo.txt"}, {"--check --json", "typo.txt"}, {"--check --json", "same.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " " + c.structure);
    std::string ignored;
    const int status = harness::RunCommand(
        "cd " + ShellQuoted(dir.path()) + " && setsid -w " + ShellQuoted(kProgram) + " " +
            c.options + " --structure " + c.structure + " PEOPLE.DBF NEW.DBF </dev/null" +
            " >/dev/full 2>err.txt",
        ignored);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(dir.Read("err.txt"),
              "fldcopy: can't write the check's report: No space left on device\n");
    EXPECT_FALSE(dir.Exists("NEW.DBF"));
  }
  for (const char* option : {"--help", "--version"}) {
    std::string ignored;
    const int status =
        harness::RunCommand("cd " + ShellQuoted(dir.path()) + " && " + ShellQuoted(kProgram) + " " +
                                option + " >/dev/full 2>err.txt",
                            ignored);
    EXPECT_EQ(status, 1) << option;
    EXPECT_EQ(dir.Read("err.txt"), std::string("fldcopy: can't write the ") + (option + 2) +
                                       ": No space left on device\n");
  }
}

// A value left out is any but its field's blank: not blanks or zero bytes, a logical's "?"
// or a memo block of 0; a deleted record's values count as well when its mark is kept.
TEST_F(Scripted, AValueLeftOutIsAnyButItsFieldsBlank) {
  harness::ThreeTable table;
  table.version = 0x83;
  table.fields = {{"ID", 'C', 2, 0},
                  {"FLAG", 'L', 1, 0},
                  {"NOTE", 'M', 10, 0},
                  {"QTY", 'N', 3, 0},
                  {"NAME", 'C', 4, 0}};
  table.count = 4;
  table.records = {" 1 T         1  0abcd", " 2 ?             ",
                   std::string(" 3  0000000000   ") + std::string(4, '\0'),
                   "*4 F         2 12x   "};
  dir.Write("OLD.DBF", Text(harness::Bytes(table)));
  dir.Write("OLD.DBT", harness::DbtFile({"one", "two"}, false));
  dir.Write("s.txt", "ID C 2 0 ID\n");
  const Outcome check = Fldcopy("--check --structure s.txt OLD.DBF NEW.DBF");
  EXPECT_EQ(check.status, 3);
  EXPECT_EQ(check.out,
            "FLAG        left out                   2 values, records 1, 4\n"
            "NOTE        left out                   2 values, records 1, 4\n"
            "QTY         left out                   2 values, records 1, 4\n"
            "NAME        left out                   2 values, records 1, 4\n");
  EXPECT_EQ(check.err, "fldcopy: Note:  8 left out (FLAG 2, NOTE 2, QTY 2, NAME 2).\n");
}

// A name of odd or 8-bit bytes is told in the note as the structure file writes it, on
// standard error and in the JSON report, which JSON's readers take: no byte of it is a
// letter of a code page there.
TEST_F(Scripted, TheNoteNamesAFieldAsTheStructureFileDoes) {
  harness::ThreeTable table;
  table.fields = {{"ID", 'C', 2, 0}, {"NAM\x84", 'C', 3, 0}, {"A B", 'C', 2, 0}};
  table.count = 1;
  table.records = {" 1 \x84x ab"};
  dir.Write("OLD.DBF", Text(harness::Bytes(table)));
  dir.Write("s.txt", "ID C 2 0 ID\n");
  const std::string note = "fldcopy: Note:  2 left out (\"NAM\\x84\" 1, \"A\\x20B\" 1).\n";
  EXPECT_EQ(Fldcopy("--structure s.txt OLD.DBF NEW.DBF").err, note);
  const Outcome json = Fldcopy("--check --json --structure s.txt OLD.DBF CHECK.DBF");
  EXPECT_EQ(json.status, 3);
  EXPECT_EQ(json.err, note);
  dir.Write("report.json", json.out);
  std::string read;
  ASSERT_EQ(harness::RunCommand("cd " + ShellQuoted(dir.path()) +
                                    " && /usr/bin/python3 -c '"
                                    "import json\n"
                                    "r = json.load(open(\"report.json\", encoding=\"utf-8\"))\n"
                                    "print(r[\"fields\"][0][\"name\"], r[\"note\"])\n"
                                    "'",
                                read),
            0)
      << json.out;
  EXPECT_EQ(read, "[78, 65, 77, 132] Note:  2 left out (\"NAM\\x84\" 1, \"A\\x20B\" 1).\n");
}

TEST_F(Scripted, StrictRefusesASaveThatWouldLoseOrChangeValues) {
  People();
  for (const std::string* structure : {&kNarrowing, &kTypo}) {
    SCOPED_TRACE(*structure);
    dir.Write("s.txt", *structure);
    const Outcome strict = Fldcopy("--strict --structure s.txt PEOPLE.DBF NEW.DBF");
    EXPECT_EQ(strict.status, 3);
    // Told first, so that the note is read as what a save would have done.
    EXPECT_EQ(strict.err,
              "fldcopy: Nothing written: --strict, and the save would lose or change values:\n" +
                  (structure == &kTypo ? kTypoNote : kNarrowingNote));
    EXPECT_EQ(harness::DirectoryNames(dir.path()),
              (std::vector<std::string>{"PEOPLE.DBF", "err.txt", "out.txt", "s.txt"}));
  }
  // Without --strict the save is made and its whole note told.
  const Outcome save = Fldcopy("--structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(save.status, 0);
  EXPECT_EQ(save.err, kTypoNote);
  EXPECT_TRUE(dir.Exists("NEW.DBF"));

  // A new field that starts blank loses nothing.
  dir.Write("s.txt", Fldcopy("--list PEOPLE.DBF").out + "NOTE C 10 0\n");
  const Outcome blank = Fldcopy("--strict --replace --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(blank.status, 0);
  EXPECT_EQ(blank.err, "");
  const std::string read = harness::DbfRead(dir / "NEW.DBF", harness::DeletedShown::Count);
  EXPECT_EQ(read.substr(0, read.find('\n')),
            "NAME:C:20:0 CITY:C:15:0 BORN:D:8:0 SALARY:N:9:2 ACTIVE:L:1:0 DEPT:N:3:0 NOTE:C:10:0");
}

TEST_F(Scripted, TheExitStatuses) {
  People();
  dir.Write("s.txt", Fldcopy("--list PEOPLE.DBF").out);
  const struct {
    const char* arguments;
    int status;
    const char* err;  // its first line
  } cases[] = {
      {"--structure s.txt PEOPLE.DBF NEW.DBF", 0, ""},
      {"--structure s.txt PEOPLE.DBF NEW.DBF", 1,
       "fldcopy: NEW.DBF exists.  Give --replace to replace it."},
      {"--replace --structure s.txt PEOPLE.DBF NEW.DBF", 0, ""},
      {"--structure s.txt NONE.DBF NEW.DBF", 1, "fldcopy: I can't find file: NONE.DBF"},
      {"--list NONE.DBF", 1, "fldcopy: I can't find file: NONE.DBF"},
      {"--structure s.txt --frobnicate PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: unknown option --frobnicate"},
      {"--structure s.txt PEOPLE.DBF", 2,
       "fldcopy: --structure takes a file and two names: an Original and a New table."},
      {"--list", 2, "fldcopy: --list takes one name: the Original table."},
      {"--check PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --check, --strict, --deleted and --replace go with --structure."},
      {"--deleted=maybe --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --deleted takes keep, undelete or pack, not maybe."},
      // Other programs read "drop" as a pack; this one once made the records live by it.
      {"--deleted=drop --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --deleted takes keep, undelete or pack, not drop."},
      {"--deleted pack --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --deleted takes its value as --deleted=keep|undelete|pack."},
      {"--structure s.txt --code-page UTF-8 PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --code-page takes its value as --code-page=CP."},
      {"--structure s.txt PEOPLE.DBF NEW.DBF --source-code-page", 2,
       "fldcopy: --source-code-page takes its value as --source-code-page=CP."},
      {"--structure s.txt --structure=s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --structure goes once."},
      {"--json --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --json goes with --list or --check."},
      {"--check --strict --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --check and --strict go one at a time."},
      {"--structure none.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: can't read the structure file none.txt: No such file or directory"},
      {"--structure /dev/zero PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: can't read the structure file /dev/zero: File too large"},
      {"--code-page=klingon --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --code-page names no code page known here: klingon."},
      {"--source-code-page=866 --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --source-code-page goes with --code-page."},
      {"--code-page=866 --list PEOPLE.DBF", 2, "fldcopy: --code-page goes with --structure."},
      {"--code-page=866 --code-page=437 --structure s.txt PEOPLE.DBF NEW.DBF", 2,
       "fldcopy: --code-page goes once."},
      {"--code-page=UTF-8 --structure s.txt PEOPLE.DBF UTF.DBF", 1,
       "fldcopy: PEOPLE.DBF names no code page (no language driver, no .CPG file)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Fldcopy(c.arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
    // A usage error: what is wrong, then where the options are told, and no more.
    if (c.status == 2 && std::string(c.err).find("can't read") == std::string::npos) {
      EXPECT_EQ(run.err, c.err + std::string("\nTry 'fldcopy --help' for more information.\n"));
    }
  }
}

// Past the file size limit a write fails as on a full disk: the save says so and the old
// pair stays, with no lock file or temporary file beside it.
TEST_F(Scripted, AFileSizeLimitIsAFullDiskAndKeepsTheOldPair) {
  dir.Write("OLD.DBF", ReadFile(kData + "/FOXPRO2.DBF"));
  dir.Write("OLD.FPT", ReadFile(kData + "/FOXPRO2.FPT"));
  // The existing pair has contents that the save could not produce, so a changed byte in either
  // file shows that it was touched.
  dir.Write("NEW.DBF", ReadFile(kSamples + "/people.dbf"));
  dir.Write("NEW.FPT", "the old memo file");
  // The list is made before the limit is set, since the limit would apply to the program's output
  // file as well.
  dir.Write("s.txt", Fldcopy("--list OLD.DBF").out);
  limits = "ulimit -f 1 && ";  // 512 bytes, less than either new file
  const Outcome run = Fldcopy("--replace --structure s.txt OLD.DBF NEW.DBF");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "fldcopy: Error #: 39 occurred.  Check you manual for details.\n");
  EXPECT_EQ(dir.Read("NEW.DBF"), ReadFile(kSamples + "/people.dbf"));
  EXPECT_EQ(dir.Read("NEW.FPT"), "the old memo file");
  std::string listing;
  // The C locale sorts by byte value, so capitals come first whatever the user's language is.
  // Exactly these seven names may be present.
  harness::RunCommand("LC_ALL=C ls " + ShellQuoted(dir.path()), listing);
  EXPECT_EQ(listing, "NEW.DBF\nNEW.FPT\nOLD.DBF\nOLD.FPT\nerr.txt\nout.txt\ns.txt\n");
}

// Many scripted saves to one New name at once, from two Originals, round after round, and
// a round while another holds the pair's lock: the New name always holds one save's table
// beside that save's memo file; a save that found the pair busy says so and changes
// nothing; nothing else is left in the directory.
TEST_F(Scripted, ManySavesAtOnceNeverMixThePairAndABusyPairIsTold) {
  dir.Write("A.DBF", ReadFile(kData + "/FOXPRO2.DBF"));
  dir.Write("A.FPT", ReadFile(kData + "/FOXPRO2.FPT"));
  dir.Write("B.DBF", ReadFile(kData + "/VISUAL.DBF"));
  dir.Write("B.FPT", ReadFile(kData + "/VISUAL.FPT"));
  for (const char* source : {"A", "B"}) {
    dir.Write(std::string("s") + source, Fldcopy(std::string("--list ") + source + ".DBF").out);
    const Outcome save = Fldcopy(std::string("--structure s") + source + " " + source + ".DBF " +
                                 "REF" + source + ".DBF");
    ASSERT_EQ(save.status, 0) << save.err;
  }
  const std::string busy = "fldcopy: Error:  Another save is writing NEW.DBF.  Try again later.\n";
  constexpr int kSaves = 24;
  for (const bool held : {false, false, false, true}) {
    SCOPED_TRACE(held ? "the pair's lock held" : "free");
    // Every save started before any can end; each tells its status and messages after.
    const std::string saves =
        "for i in $(seq " + std::to_string(kSaves) + "); do s=A; [ $((i % 2)) = 0 ] && s=B; (" +
        ShellQuoted(kProgram) +
        " --structure s$s --replace $s.DBF NEW.DBF 2>e.$i; echo $? >st.$i) & done; wait";
    std::string ignored;
    const std::string in = "cd " + ShellQuoted(dir.path()) + " && ";
    ASSERT_EQ(harness::RunCommand(in + (held ? "flock NEW.LCK sh -c " + ShellQuoted(saves) : saves),
                                  ignored),
              0);
    for (int i = 1; i <= kSaves; ++i) {
      const std::string status = dir.Read("st." + std::to_string(i));
      const std::string err = dir.Read("e." + std::to_string(i));
      if (held) {
        EXPECT_EQ(status + err, "1\n" + busy) << i;
      } else {
        EXPECT_TRUE(status + err == "0\n" || status + err == "1\n" + busy) << status << err;
      }
    }
    // The lock file the holder made is its own; the saves that never held it leave it.
    ASSERT_EQ(harness::RunCommand(in + "rm e.* st.*" + (held ? " NEW.LCK" : ""), ignored), 0);
    const std::string table = dir.Read("NEW.DBF");
    const char* from = table == dir.Read("REFA.DBF") ? "A" : "B";
    EXPECT_EQ(table, dir.Read(std::string("REF") + from + ".DBF"));
    EXPECT_EQ(dir.Read("NEW.FPT"), dir.Read(std::string("REF") + from + ".FPT"));
    std::string listing;
    harness::RunCommand("LC_ALL=C ls " + ShellQuoted(dir.path()), listing);
    EXPECT_EQ(listing,
              "A.DBF\nA.FPT\nB.DBF\nB.FPT\nNEW.DBF\nNEW.FPT\nREFA.DBF\nREFA.FPT\nREFB.DBF\n"
              "REFB.FPT\nerr.txt\nout.txt\nsA\nsB\n");
  }
}

// A journal of the form that names the Original as its table is never finished onto it by
// a run that reads it: --list lists the Original, and says where the journal is.
TEST_F(Scripted, AListNeverFinishesAJournalOntoTheOriginal) {
  People();
  const std::string original = dir.Read("PEOPLE.DBF");
  ASSERT_EQ(mkdir((dir / "FCABC123.TMP").c_str(), 0700), 0);
  dir.Write("FCABC123.TMP/NAMES", std::string("PEOPLE.DBF\0\0\0", 13));
  dir.Write("FCABC123.TMP/NEW-TABLE", harness::OneValueTable("not the people"));
  const Outcome list = Fldcopy("--list PEOPLE.DBF");
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err,
            "fldcopy: Could not finish the save of PEOPLE.DBF: its files are in FCABC123.TMP.\n");
  EXPECT_NE(list.out.find("NAME"), std::string::npos);
  EXPECT_EQ(dir.Read("PEOPLE.DBF"), original);
  EXPECT_EQ(dir.Read("FCABC123.TMP/NEW-TABLE"), harness::OneValueTable("not the people"));
}

// --replace replaces the New pair, never another table's memo file: a New KEEP.BAK beside
// KEEP.DBF and its KEEP.DBT is refused, naming KEEP.DBF.
TEST_F(Scripted, ReplaceNeverTakesAnotherTablesMemoFile) {
  dir.Write("OLD.DBF", ReadFile(kData + "/FOXPRO2.DBF"));
  dir.Write("OLD.FPT", ReadFile(kData + "/FOXPRO2.FPT"));
  dir.Write("KEEP.DBF", ReadFile(kData + "/VISUAL.DBF"));
  dir.Write("KEEP.FPT", ReadFile(kData + "/VISUAL.FPT"));
  dir.Write("s.txt", Fldcopy("--list OLD.DBF").out);
  const Outcome save = Fldcopy("--replace --structure s.txt OLD.DBF KEEP.BAK");
  EXPECT_EQ(save.status, 1);
  EXPECT_EQ(save.err,
            "fldcopy: Error:   KEEP.FPT is KEEP.DBF's memo file.  Choose another New name.\n");
  EXPECT_EQ(dir.Read("KEEP.FPT"), ReadFile(kData + "/VISUAL.FPT"));
  EXPECT_FALSE(dir.Exists("KEEP.BAK"));
}

// A message that repeats a word of the user's repeats its first 40 characters: a width of
// a million digits, a name of a hundred thousand letters are not told back whole.
TEST_F(Scripted, AMessageCutsTheWordItRepeats) {
  People();
  const std::string digits(1'000'000, '1'), letters(100'000, 'A');
  const struct {
    std::string structure;
    std::string told;
  } cases[] = {
      {"NAME C " + digits + " 0\n", "fldcopy: s.txt:1: the width " + digits.substr(0, 40) +
                                        "... is not a number from 0 to 65535\n"},
      {"NAME C 10 0 " + letters + "\n",
       "fldcopy: s.txt:1: NAME: PEOPLE.DBF has no field " + letters.substr(0, 40) + "....\n"},
  };
  for (const auto& c : cases) {
    dir.Write("s.txt", c.structure);
    const Outcome save = Fldcopy("--structure s.txt PEOPLE.DBF NEW.DBF");
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(save.err.substr(0, save.err.find('\n') + 1), c.told);
    EXPECT_LT(save.err.size(), 300u);
  }
  const Outcome option = Fldcopy("--deleted=" + letters + " --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(option.status, 2);
  EXPECT_LT(option.err.size(), 300u);
}

// A link to nothing under the New memo file's name (or the table's) is told by its name:
// the save neither follows it nor takes it for a file that is not there.
TEST_F(Scripted, ALinkToNothingAsTheNewMemoFileIsToldByName) {
  dir.Write("OLD.DBF", ReadFile(kData + "/FOXPRO2.DBF"));
  dir.Write("OLD.FPT", ReadFile(kData + "/FOXPRO2.FPT"));
  dir.Write("s.txt", Fldcopy("--list OLD.DBF").out);
  for (const char* name : {"NEW.FPT", "NEW.DBF"}) {
    ASSERT_EQ(symlink("NOWHERE", (dir / name).c_str()), 0);
    const Outcome save = Fldcopy("--replace --structure s.txt OLD.DBF NEW.DBF");
    EXPECT_EQ(save.status, 1);
    EXPECT_EQ(save.err, std::string("fldcopy: Error:  ") + name +
                            " links to nothing.  Remove it and save again.\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / name));
    std::filesystem::remove(dir / name);
  }
}

uint32_t RecordCount(const std::string& table) {
  return static_cast<uint8_t>(table[4]) | static_cast<uint8_t>(table[5]) << 8 |
         static_cast<uint8_t>(table[6]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(table[7])) << 24;
}

// A dBase III table with a memo file, its second record deleted: kept with its mark by
// default, undeleted, or left out by a pack, whose header counts the records it kept;
// what dbfread reads of each, memo texts included.
TEST_F(Scripted, DeletedRecordsAreKeptUndeletedOrPackedByName) {
  harness::ThreeTable three;
  three.version = 0x83;
  three.fields = {{"NAME", 'C', 8, 0}, {"NOTE", 'M', 10, 0}};
  three.count = 3;
  three.records = {" Ann              1", "*Bob              2", " Cy                "};
  dir.Write("OLD.DBF", Text(harness::Bytes(three)));
  dir.Write("OLD.DBT", harness::DbtFile({"first", "second"}, false));
  dir.Write("s.txt", Fldcopy("--list OLD.DBF").out);
  const struct {
    const char* option;
    uint32_t records;
    const char* read;  // the live records, then the deleted ones marked "*"
    const char* err;
  } cases[] = {
      {"", 3, "Ann|first\nCy|None\n*Bob|second\n", ""},
      {"--deleted=keep", 3, "Ann|first\nCy|None\n*Bob|second\n", ""},
      {"--deleted=undelete", 3, "Ann|first\nBob|second\nCy|None\n", ""},
      {"--deleted=pack", 2, "Ann|first\nCy|None\n",
       "fldcopy: Packed: left out 1 deleted record (record 2).\n"},
      // Asked for by name, the records a pack leaves out are no loss to --strict.
      {"--strict --deleted=pack", 2, "Ann|first\nCy|None\n",
       "fldcopy: Packed: left out 1 deleted record (record 2).\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const Outcome save =
        Fldcopy(std::string(c.option) + " --replace --structure s.txt OLD.DBF NEW.DBF");
    EXPECT_EQ(save.status, 0);
    EXPECT_EQ(save.err, c.err);
    const std::string table = dir.Read("NEW.DBF");
    EXPECT_EQ(RecordCount(table), c.records);
    const std::string read = harness::DbfRead(dir / "NEW.DBF", harness::DeletedShown::Lines, true);
    EXPECT_EQ(read.substr(read.find('\n') + 1), c.read);
  }

  const Outcome check = Fldcopy("--check --deleted=pack --structure s.txt OLD.DBF CHECK.DBF");
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err,
            "fldcopy: Check: a save would change no value.\n"
            "fldcopy: Check: a pack would leave out 1 deleted record (record 2).\n");
  const Outcome json = Fldcopy("--check --json --deleted=pack --structure s.txt OLD.DBF CHECK.DBF");
  EXPECT_NE(
      json.out.find("  \"deleted_left_out\": 1,\n  \"deleted_left_out_first_records\": [2],\n"),
      std::string::npos)
      << json.out;
  EXPECT_FALSE(dir.Exists("CHECK.DBF"));
}

// A shapefile's shapes go with its table's records one for one: no pack of its table.
TEST_F(Scripted, APackOfAShapefilesTableIsRefused) {
  People();
  dir.Write("people.shp", "shapes");
  dir.Write("s.txt", Fldcopy("--list PEOPLE.DBF").out);
  const Outcome pack = Fldcopy("--deleted=pack --structure s.txt PEOPLE.DBF NEW.DBF");
  EXPECT_EQ(pack.status, 1);
  EXPECT_EQ(pack.err,
            "fldcopy: PEOPLE.DBF is a shapefile's table: a pack would misalign shapes.\n"
            "fldcopy: Use --deleted=keep or --deleted=undelete.  Nothing written.\n");
  EXPECT_FALSE(dir.Exists("NEW.DBF"));
  EXPECT_EQ(Fldcopy("--deleted=undelete --structure s.txt PEOPLE.DBF NEW.DBF").status, 0);
}

// With standard error on a terminal, the progress line counts the records out of the
// Original's total, with the share done, and is cleared at the end, before the run says
// what the save did: each of its lines, on standard error or output (the same terminal),
// begins a line of its own.
TEST_F(Scripted, OnATerminalTheProgressCountsOutOfTheTotal) {
  People();
  const std::string listing = Fldcopy("--list PEOPLE.DBF").out;
  dir.Write("s.txt", listing);
  dir.Write("nodept.txt", listing.substr(0, listing.find("DEPT ")));
  dir.Write("onpty.py",
            "import os, pty, subprocess, sys\n"
            "m, s = pty.openpty()\n"
            "p = subprocess.run(sys.argv[1:], stdout=s, stderr=s, stdin=subprocess.DEVNULL)\n"
            "os.close(s)\n"
            "out = b''\n"
            "while True:\n"
            "  try:\n"
            "    d = os.read(m, 4096)\n"
            "  except OSError:\n"
            "    break\n"
            "  if not d:\n"
            "    break\n"
            "  out += d\n"
            "sys.stdout.write(out.decode('latin-1'))\n"
            "sys.exit(p.returncode)\n");
  const struct {
    const char* arguments;
    int status;
    const char* said;  // the first line the run says after the save; none: nothing
  } cases[] = {
      {"--structure s.txt PEOPLE.DBF NEW.DBF", 0, nullptr},
      {"--replace --structure nodept.txt PEOPLE.DBF NEW.DBF", 0, "fldcopy: Note:  10 left out"},
      {"--check --structure nodept.txt PEOPLE.DBF NEW.DBF", 3, "DEPT        left out"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string shown;
    ASSERT_EQ(
        harness::RunCommand("cd " + ShellQuoted(dir.path()) + " && /usr/bin/python3 onpty.py " +
                                ShellQuoted(kProgram) + " " + c.arguments,
                            shown),
        c.status)
        << shown;
    const std::string first = "\rfldcopy: Working on record # 1 of 10 (10%)";
    EXPECT_EQ(shown.substr(0, first.size()), first) << shown;
    if (c.said == nullptr) {
      EXPECT_EQ(shown.substr(shown.size() - 1), "\r") << "the line is cleared at the end";
      continue;
    }
    // The progress written over with blanks, then the line from its start.
    const size_t said = shown.find(c.said);
    ASSERT_NE(said, std::string::npos) << shown;
    EXPECT_EQ(shown.substr(said - 2, 2), " \r") << shown;
  }
}

TEST_F(Scripted, HelpGivesTheFormatEveryOptionAndTheStatuses) {
  const Outcome help = Fldcopy("--help");
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"--list ORIGINAL.DBF", "--structure FILE", "--check", "--strict",
                           "--deleted=keep|undelete|pack", "--replace", "# name      type  width",
                           "FULL_NAME   C        30       0  NAME", "3 when --check",
                           "TABLE.BAK,\n                        TABLE.TBK and TABLE.CBK"}) {
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
  }
}

// "Привет" and two names of Cyrillic letters in code page 866: one that takes 6 bytes in
// UTF-8, one that takes 16.
const std::string kPrivet = "\x8F\xE0\xA8\xA2\xA5\xE2";
const std::string kShortName = "\x8F\xE0\xA8";
const std::string kLongName = "\x8F\xE0\xA8\xA2\xA5\xE2\xE1\xE2";

// Each dialect writes its own byte for the code page, or 0 and a .CPG file; dBase 7 names
// its language driver too, or nothing once it has none.
TEST_F(Scripted, TheNewCodePageIsNamedByEachDialectsByteOrByACpgFile) {
  const struct {
    const char* what;
    harness::DialectLayout layout;
    std::string memo;
    const char* codePage;
    uint8_t byte;
    std::string languageName;  // dBase 7
  } cases[] = {
      {"dBase III", {0x03, 32, 32, 11, 16, 17, false, false, 0, 0x26, ""}, "", "437", 0x01, ""},
      {"dBase IV",
       {0x8B, 32, 32, 11, 16, 17, false, false, 0, 0x26, ""},
       harness::DbtFile({kPrivet}, true),
       "cp437",
       0x1B,
       ""},
      {"dBase IV",
       {0x8B, 32, 32, 11, 16, 17, false, false, 0, 0x26, ""},
       harness::DbtFile({kPrivet}, true),
       "windows-1251",
       0xC9,
       ""},
      {"dBase 7",
       {0x04, 68, 48, 32, 33, 34, false, true, 0, 0x26, "DB866RU0"},
       "",
       "IBM437",
       0x1B,
       "DB437US0"},
      {"dBase 7",
       {0x04, 68, 48, 32, 33, 34, false, true, 0, 0x26, "DB866RU0"},
       "",
       "utf8",
       0x00,
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " into " + c.codePage);
    std::vector<harness::DialectField> fields = {{"NAME", 'C', 12}};
    std::string record = " " + kPrivet + "      ";
    if (!c.memo.empty()) {
      fields.push_back({"NOTE", 'M', 10});
      record += "         1";
    }
    dir.Write("OLD.DBF", Text(harness::DialectBytes(c.layout, fields, {record})));
    if (!c.memo.empty()) dir.Write("OLD.DBT", c.memo);
    dir.Write("s.txt", Fldcopy("--list OLD.DBF").out);
    const Outcome apply = Fldcopy(std::string("--replace --structure s.txt --code-page=") +
                                  c.codePage + " OLD.DBF NEW.DBF");
    ASSERT_EQ(apply.status, 0) << apply.err;
    // Code page 437 has no Cyrillic letters.
    const bool lacks = std::string(c.codePage).find("437") != std::string::npos;
    EXPECT_EQ(apply.err.find("not in the code page (NAME") != std::string::npos, lacks)
        << apply.err;
    const std::string table = dir.Read("NEW.DBF");
    EXPECT_EQ(static_cast<uint8_t>(table[29]), c.byte);
    if (c.layout.seven) {
      EXPECT_EQ(table.substr(32, 32),
                c.languageName + std::string(32 - c.languageName.size(), '\0'));
    }
    EXPECT_EQ(dir.Exists("NEW.CPG"), c.byte == 0);
    if (c.byte == 0) {
      EXPECT_EQ(dir.Read("NEW.CPG"), "UTF-8");
    }
    const Outcome list = Fldcopy("--list NEW.DBF");
    EXPECT_NE(list.out.find(c.byte == 0 ? "UTF-8 (NEW.CPG, language driver 0x00)"
                                        : "(language driver 0x"),
              std::string::npos)
        << list.out;
    const Outcome json = Fldcopy("--list --json NEW.DBF");
    EXPECT_NE(json.out.find(c.byte == 0 ? "\"code_page\": 65001,\n  \"code_page_file\": \"NEW.CPG\""
                                        : "\"code_page\": "),
              std::string::npos)
        << json.out;
    std::filesystem::remove(dir / "NEW.CPG");
  }
}

// A name kept from the Original goes into the new code page, and one that no longer fits
// its room there, or lacks a character, refuses the save by its line.
TEST_F(Scripted, ANameThatOutgrowsItsRoomInTheNewCodePageIsRefused) {
  harness::ThreeTable three;
  three.fields = {{kShortName, 'C', 6, 0}, {kLongName, 'C', 6, 0}};
  three.count = 1;
  three.records = {" " + kPrivet + kPrivet};
  std::vector<uint8_t> bytes = harness::Bytes(three);
  bytes[29] = 0x26;
  dir.Write("OLD.DBF", Text(bytes));
  const std::string listing = Fldcopy("--list OLD.DBF").out;
  dir.Write("s.txt", listing);
  const Outcome utf8 = Fldcopy("--structure s.txt --code-page=UTF-8 OLD.DBF NEW.DBF");
  EXPECT_EQ(utf8.status, 1);
  EXPECT_EQ(
      utf8.err.substr(0, utf8.err.find('\n')),
      "fldcopy: s.txt:4: \"\\x8F\\xE0\\xA8\\xA2\\xA5\\xE2\\xE1\\xE2\": Its name is 16 bytes in "
      "UTF-8; 10 fit.");
  const Outcome us = Fldcopy("--structure s.txt --code-page=437 OLD.DBF NEW.DBF");
  EXPECT_EQ(us.status, 1);
  EXPECT_EQ(us.err.substr(0, us.err.find('\n')),
            "fldcopy: s.txt:3: \"\\x8F\\xE0\\xA8\": Its name has a character code page 437 lacks.");
  EXPECT_FALSE(dir.Exists("NEW.DBF"));
  EXPECT_FALSE(dir.Exists("NEW.CPG"));

  // Without the long one: the short name in UTF-8's bytes, the value whole in a wider field.
  dir.Write("s.txt", "\"\\x8F\\xE0\\xA8\" C 12 0 \"\\x8F\\xE0\\xA8\"\n");
  const Outcome apply = Fldcopy("--structure s.txt --code-page=UTF-8 OLD.DBF NEW.DBF");
  ASSERT_EQ(apply.status, 0) << apply.err;
  const std::string table = dir.Read("NEW.DBF");
  EXPECT_EQ(table.substr(32, 11), std::string("При") + std::string(5, '\0'));
  EXPECT_EQ(table.substr(66, 12), "Привет");

  // A name given anew is the line's, in any code page: the long one renamed, its shape
  // as it came or changed, saves, its values in UTF-8.
  for (const char* width : {"6", "12"}) {
    SCOPED_TRACE(width);
    dir.Write("s.txt", std::string("GREETING C ") + width +
                           " 0 \"\\x8F\\xE0\\xA8\\xA2\\xA5\\xE2\\xE1\\xE2\"\n");
    const Outcome renamed =
        Fldcopy("--replace --structure s.txt --code-page=UTF-8 OLD.DBF NEW.DBF");
    ASSERT_EQ(renamed.status, 0) << renamed.err;
    const std::string saved = dir.Read("NEW.DBF");
    EXPECT_EQ(saved.substr(32, 11), std::string("GREETING") + std::string(3, '\0'));
    EXPECT_EQ(saved.substr(66, 6), std::string("Привет").substr(0, 6));
  }
}

}  // namespace
