// A restructure in place without the editor, as a script runs it: the table keeps its name,
// the old pair becomes T.BAK and T.TBK byte for byte, the peers read the new table's values,
// and what stands beside the table (a shapefile's files, index files) is left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/fat_volume.h"
#include "tests/harness/program_run.h"
#include "tests/harness/shell.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"
#include "tests/script/dialect_tables.h"

namespace {

using harness::ReadFile;
using harness::ShellQuoted;
using harness::Text;
using Names = std::vector<std::string>;

const std::string kProgram = FLDCOPY_BINARY;
const std::string kSamples = FLDCOPY_SAMPLES;

using Outcome = harness::ProgramOutcome;

struct InPlace : ::testing::Test {
  harness::TempDir dir;

  // fldcopy in the test's folder without a terminal, as scripted_run_test runs it; its
  // output files go, so that the folder holds the table's files alone.
  Outcome Fldcopy(const std::string& arguments) {
    Outcome run = harness::RunWithoutTerminal(kProgram, dir, arguments);
    std::filesystem::remove(dir / "out.txt");
    std::filesystem::remove(dir / "err.txt");
    return run;
  }
  // The structure of the table as --list gives it, and a field ADDED C 5 after its fields.
  void WriteStructure(const std::string& table) {
    const Outcome list = Fldcopy("--list " + table);
    ASSERT_EQ(list.status, 0) << list.err;
    dir.Write("s.txt", list.out + "ADDED       C         5       0\n");
  }
};

using script_testing::DialectTable;

// Every dialect's table, and a dBase III table without a memo file beside them.
std::vector<DialectTable> EveryDialect() {
  std::vector<DialectTable> tables = script_testing::EveryDialect();
  harness::ThreeTable plain;
  plain.fields = {{"NAME", 'C', 8, 0}, {"QTY", 'N', 5, 1}};
  plain.count = 2;
  plain.records = {" Caf\xE9    12.5", " Weg        0"};
  tables.insert(tables.begin() + 1, {"dBase III", Text(harness::Bytes(plain)), "", ""});
  return tables;
}

// In place, the table is what a save of the same structure into another name makes, byte
// for byte with its memo file, its backup the old pair byte for byte; the peers read every
// value of the original in it, and the new field blank.
TEST_F(InPlace, EachDialectWithAndWithoutAMemoFile) {
  for (const DialectTable& t : EveryDialect()) {
    SCOPED_TRACE(t.what);
    for (const std::string& name : harness::DirectoryNames(dir.path()))
      std::filesystem::remove_all(dir / name);
    const std::string memo = std::string("T") + t.memoExtension;
    dir.Write("T.DBF", t.table);
    if (*t.memoExtension != 0) dir.Write(memo, t.memo);
    const auto read = [&](bool memoText) {
      return t.peersRead ? harness::DbfRead(dir / "T.DBF", harness::DeletedShown::Lines, memoText)
                         : "";
    };
    const std::string raw = read(false), texts = read(true);
    ASSERT_NO_FATAL_FAILURE(WriteStructure("T.DBF"));
    const Outcome elsewhere = Fldcopy("--structure s.txt T.DBF ELSEWHERE.DBF");
    ASSERT_EQ(elsewhere.status, 0) << elsewhere.err;

    const Outcome apply = Fldcopy("--structure s.txt --in-place T.DBF");
    ASSERT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(apply.err, "");
    EXPECT_EQ(dir.Read("T.DBF"), dir.Read("ELSEWHERE.DBF"));
    EXPECT_EQ(dir.Read("T.BAK"), t.table);
    Names left = {"ELSEWHERE.DBF", "T.BAK", "T.DBF", "s.txt"};
    if (*t.memoExtension != 0) {
      EXPECT_EQ(dir.Read(memo), dir.Read(std::string("ELSEWHERE") + t.memoExtension));
      EXPECT_EQ(dir.Read("T.TBK"), t.memo);
      left = {"ELSEWHERE.DBF",
              std::string("ELSEWHERE") + t.memoExtension,
              "T.BAK",
              "T.DBF",
              memo,
              "T.TBK",
              "s.txt"};
    }
    EXPECT_EQ(harness::DirectoryNames(dir.path()), left);
    if (!t.peersRead) continue;
    // Each record as it read before, as stored, and the new field's five blanks after it.
    std::string expected;
    size_t line = 0;
    for (size_t end = raw.find('\n'); end != std::string::npos;
         line = end + 1, end = raw.find('\n', line)) {
      expected += raw.substr(line, end - line) + (line == 0 ? " ADDED:C:5:0" : "|     ") + "\n";
    }
    EXPECT_EQ(read(false), expected);
    // The memo texts too, where the new field reads as nothing at each record's end.
    std::string after = read(true);
    after.replace(after.find(" ADDED:C:5:0"), 12, "");
    for (size_t at = after.find("|\n"); at != std::string::npos; at = after.find("|\n", at))
      after.erase(at, 1);
    EXPECT_EQ(after, texts);
  }
}

// --no-backup keeps none, and leaves an older backup as it was; --check and a --strict that
// refuses write nothing, the table and its backup as they were.
TEST_F(InPlace, NoBackupCheckAndStrict) {
  const std::string people = ReadFile(kSamples + "/people.dbf");
  dir.Write("PEOPLE.DBF", people);
  dir.Write("PEOPLE.BAK", "an older backup");
  ASSERT_NO_FATAL_FAILURE(WriteStructure("PEOPLE.DBF"));

  const Outcome check = Fldcopy("--check --structure s.txt --in-place PEOPLE.DBF");
  EXPECT_EQ(check.status, 0) << check.err;
  dir.Write("narrow.txt", "NAME C 5 0 NAME\n");
  const Outcome strict = Fldcopy("--strict --structure narrow.txt --in-place PEOPLE.DBF");
  EXPECT_EQ(strict.status, 3) << strict.err;
  EXPECT_EQ(dir.Read("PEOPLE.DBF"), people);
  EXPECT_EQ(dir.Read("PEOPLE.BAK"), "an older backup");

  const Outcome none = Fldcopy("--structure s.txt --in-place --no-backup PEOPLE.DBF");
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_NE(dir.Read("PEOPLE.DBF"), people);
  EXPECT_EQ(dir.Read("PEOPLE.BAK"), "an older backup");
  EXPECT_EQ(harness::DirectoryNames(dir.path()),
            (Names{"PEOPLE.BAK", "PEOPLE.DBF", "narrow.txt", "s.txt"}));
}

// The backup a save in place kept, T.BAK, has T.TBK for its memo file: T.DBT, the memo file
// of its name, is T.DBF's, which a save of T.BAK in place would write over.
TEST_F(InPlace, ABackupSavedInPlaceNeverWritesTheTablesMemoFile) {
  const DialectTable three = script_testing::EveryDialect()[1];
  dir.Write("T.DBF", three.table);
  dir.Write("T.DBT", three.memo);
  ASSERT_NO_FATAL_FAILURE(WriteStructure("T.DBF"));
  ASSERT_EQ(Fldcopy("--structure s.txt --in-place T.DBF").status, 0);
  const std::string table = dir.Read("T.DBF"), memo = dir.Read("T.DBT");
  const Outcome save = Fldcopy("--structure s.txt --in-place --no-backup T.BAK");
  EXPECT_EQ(save.status, 1);
  EXPECT_EQ(save.err, "fldcopy: Error:   T.DBT is T.DBF's memo file.  Save it to a new name.\n");
  EXPECT_EQ(dir.Read("T.DBF"), table);
  EXPECT_EQ(dir.Read("T.DBT"), memo);
}

// The table keeps its permissions, and its owner and group where the user may give them;
// its backup is the old file itself.
TEST_F(InPlace, TheTableKeepsItsModeOwnerAndGroup) {
  dir.Write("PEOPLE.DBF", ReadFile(kSamples + "/people.dbf"));
  ASSERT_EQ(chmod((dir / "PEOPLE.DBF").c_str(), 0640), 0);
  // Only root gives a file away.
  if (geteuid() == 0) {
    ASSERT_EQ(chown((dir / "PEOPLE.DBF").c_str(), 4321, 4321), 0);
  }
  struct stat old {};
  ASSERT_EQ(stat((dir / "PEOPLE.DBF").c_str(), &old), 0);
  ASSERT_NO_FATAL_FAILURE(WriteStructure("PEOPLE.DBF"));
  const Outcome apply = Fldcopy("--structure s.txt --in-place people.dbf");
  ASSERT_EQ(apply.status, 0) << apply.err;
  struct stat now {
  }, backup{};
  ASSERT_EQ(stat((dir / "PEOPLE.DBF").c_str(), &now), 0);
  ASSERT_EQ(stat((dir / "PEOPLE.BAK").c_str(), &backup), 0);
  EXPECT_EQ(now.st_mode & 07777, 0640u);
  EXPECT_EQ(now.st_uid, old.st_uid);
  EXPECT_EQ(now.st_gid, old.st_gid);
  EXPECT_NE(now.st_ino, old.st_ino);
  EXPECT_EQ(backup.st_ino, old.st_ino);
}

// A shapefile's other files, and the index files beside the table, are left as they were;
// the index files are named in one line, and the table no longer asks for its production
// index (byte 28).
TEST_F(InPlace, AShapefilesFilesAndTheIndexFilesAreLeftAsTheyWere) {
  harness::ThreeTable roads;
  roads.fields = {{"NAME", 'C', 10, 0}, {"LANES", 'N', 2, 0}};
  roads.count = 2;
  roads.records = {" Main St    2", " High St    4"};
  std::string table = Text(harness::Bytes(roads));
  table[28] = 0x01;
  dir.Write("roads.dbf", table);
  const Names others = {"roads.cpg", "roads.mdx", "roads.prj", "roads.shp", "roads.shx"};
  for (const std::string& name : others) dir.Write(name, "the file " + name);
  ASSERT_NO_FATAL_FAILURE(WriteStructure("roads.dbf"));
  // A pack would leave the shapes of deleted records without their records.
  const Outcome pack = Fldcopy("--structure s.txt --deleted=pack --in-place roads.dbf");
  EXPECT_EQ(pack.status, 1);
  EXPECT_EQ(pack.err.substr(0, pack.err.find('\n')),
            "fldcopy: ROADS.DBF is a shapefile's table: a pack would misalign shapes.");
  EXPECT_EQ(dir.Read("roads.dbf"), table);
  EXPECT_FALSE(dir.Exists("roads.bak"));
  const Outcome apply = Fldcopy("--structure s.txt --in-place roads.dbf");
  ASSERT_EQ(apply.status, 0) << apply.err;
  EXPECT_EQ(apply.err, "fldcopy: Note:  roads.mdx not rebuilt: rebuild it before use.\n");
  for (const std::string& name : others) EXPECT_EQ(dir.Read(name), "the file " + name);
  EXPECT_EQ(dir.Read("roads.dbf")[28], '\0');
  EXPECT_EQ(dir.Read("roads.bak"), table);
  const std::string read = harness::DbfRead(dir / "roads.dbf", harness::DeletedShown::Count);
  EXPECT_EQ(read,
            "NAME:C:10:0 LANES:N:2:0 ADDED:C:5:0\nMain St   | 2|     \nHigh St   | 4|     \n"
            "deleted 0\n");
}

// A .CPG file keeps its own spelling, as a shapefile's other files do: the new one takes the
// old one's name (a lower-case "D.cpg" beside "D.DBF"), its backup the same spelling, and only
// where there is none is a new one spelled as the table's extension is. Of two in different
// cases, the one read is the one carried and kept as the backup; and a backup, NAME.BAK, has
// its code page in its NAME.CBK.
TEST_F(InPlace, ACodePageFileKeepsItsSpellingAndTheOneReadIsTheOneCarried) {
  const std::string people = ReadFile(kSamples + "/people.dbf");
  const auto names = [&] {
    Names found;
    for (const std::string& name : harness::DirectoryNames(dir.path()))
      if (name != "s.txt") found.push_back(name);
    return found;
  };
  const auto clear = [&] {
    for (const std::string& name : harness::DirectoryNames(dir.path()))
      std::filesystem::remove(dir / name);
  };
  const auto firstLine = [&](const std::string& table) {
    const Outcome list = Fldcopy("--list " + table);
    return list.out.substr(0, list.out.find('\n'));
  };
  {
    SCOPED_TRACE("a shapefile's lower-case .cpg");
    dir.Write("D.DBF", people);
    dir.Write("D.cpg", "UTF-8");
    ASSERT_NO_FATAL_FAILURE(WriteStructure("D.DBF"));
    const Outcome apply = Fldcopy("--structure s.txt --in-place D.DBF");
    ASSERT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(names(), (Names{"D.BAK", "D.DBF", "D.cbk", "D.cpg"}));
    EXPECT_EQ(dir.Read("D.cpg"), "UTF-8");
    EXPECT_EQ(dir.Read("D.cbk"), "UTF-8");
    EXPECT_EQ(firstLine("D.BAK"), "# D.BAK: dBase III, UTF-8 (D.cbk, language driver 0x00)");
  }
  clear();
  {
    SCOPED_TRACE("two .CPG files of one name in different cases");
    dir.Write("p.dbf", people);
    dir.Write("p.cpg", "1252");
    dir.Write("P.CPG", "866");
    EXPECT_EQ(firstLine("p.dbf"),
              "# P.DBF: dBase III, code page 1252 (p.cpg, language driver 0x00)");
    ASSERT_NO_FATAL_FAILURE(WriteStructure("p.dbf"));
    const Outcome apply = Fldcopy("--structure s.txt --in-place p.dbf");
    ASSERT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(names(), (Names{"P.CPG", "p.bak", "p.cbk", "p.cpg", "p.dbf"}));
    EXPECT_EQ(dir.Read("p.cpg"), "1252");
    EXPECT_EQ(dir.Read("p.cbk"), "1252");
    EXPECT_EQ(dir.Read("P.CPG"), "866");
  }
  clear();
  {
    SCOPED_TRACE("an ordinary save over a pair with a lower-case .cpg");
    dir.Write("O.DBF", people);
    dir.Write("O.CPG", "1252");
    dir.Write("N.DBF", people);
    dir.Write("n.cpg", "866");
    ASSERT_NO_FATAL_FAILURE(WriteStructure("O.DBF"));
    const Outcome apply = Fldcopy("--replace --structure s.txt O.DBF N.DBF");
    ASSERT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(names(), (Names{"N.DBF", "O.CPG", "O.DBF", "n.cpg"}));
    EXPECT_EQ(dir.Read("n.cpg"), "1252");
    std::filesystem::remove(dir / "n.cpg");
    const Outcome again = Fldcopy("--replace --structure s.txt O.DBF N.DBF");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(dir.Read("N.CPG"), "1252");
  }
  clear();
  {
    SCOPED_TRACE("a backup beside the live table's .CPG file");
    dir.Write("T.BAK", people);
    dir.Write("T.CBK", "866");
    dir.Write("T.CPG", "1252");
    EXPECT_EQ(firstLine("T.BAK"),
              "# T.BAK: dBase III, code page 866 (T.CBK, language driver 0x00)");
  }
}

// On a USB stick's file system (exFAT through FUSE: one mode for every file, no links), a
// save into a new name, one over the old pair and one in place each leave the new pair, the
// backup the old pair byte for byte, and none of the save's own names.
TEST(OnAStick, ASaveANewPairOverTheOldAndInPlace) {
  std::string why;
  const std::string volume = harness::ExFatVolume(why);
  if (volume.empty()) GTEST_SKIP() << "No exFAT volume to save on: " << why << ".";
  harness::TempDir dir(volume);
  const auto fldcopy = [&](const std::string& arguments) {
    Outcome run = harness::RunWithoutTerminal(kProgram, dir, arguments);
    std::filesystem::remove(dir / "out.txt");
    std::filesystem::remove(dir / "err.txt");
    return run;
  };
  const DialectTable three = script_testing::EveryDialect()[1];
  dir.Write("T.DBF", three.table);
  dir.Write("T.DBT", three.memo);
  dir.Write("T.CPG", "1252");
  const Outcome list = fldcopy("--list T.DBF");
  ASSERT_EQ(list.status, 0) << list.err;
  dir.Write("s.txt", list.out + "ADDED       C         5       0\n");
  for (const char* arguments :
       {"--structure s.txt T.DBF N.DBF", "--replace --structure s.txt T.DBF N.DBF",
        "--structure s.txt --in-place T.DBF"}) {
    SCOPED_TRACE(arguments);
    const std::string table = dir.Read("T.DBF"), memo = dir.Read("T.DBT");
    const Outcome save = fldcopy(arguments);
    ASSERT_EQ(save.status, 0) << save.err;
    const bool inPlace = std::string(arguments).find("--in-place") != std::string::npos;
    const std::string saved = inPlace ? "T.DBF" : "N.DBF";
    // The values and memo texts, as the peers read them.
    std::string read;
    harness::RunCommand("/usr/bin/python3 -c " +
                            ShellQuoted("import sys, dbfread\n"
                                        "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                        "  print(r['NAME'], r['QTY'], r['NOTE'], r['ADDED'])\n") +
                            " " + ShellQuoted(dir / saved) + " 2>&1",
                        read);
    EXPECT_EQ(read, "Caf\xC3\xA9 12.5 erste \n");  // the other record is deleted
    EXPECT_EQ(dir.Read(inPlace ? "T.CPG" : "N.CPG"), "1252");
    if (inPlace) {
      EXPECT_EQ(dir.Read("T.BAK"), table);
      EXPECT_EQ(dir.Read("T.TBK"), memo);
      EXPECT_EQ(dir.Read("T.CBK"), "1252");
    }
    for (const std::string& name : harness::DirectoryNames(dir.path()))
      EXPECT_FALSE(name.starts_with("FC") || name.ends_with(".LCK")) << name;
  }
}

// On the stick a name in another case than the disk's can reach, for a moment, the file a
// save has just renamed away. Two saves in place one right after the other, of a table
// whose files are spelled in lower case: the second carries the memo texts the first made.
TEST(OnAStick, ASecondSaveInPlaceRightAfterTheFirstKeepsItsMemoTexts) {
  std::string why;
  const std::string volume = harness::ExFatVolume(why);
  if (volume.empty()) GTEST_SKIP() << "No exFAT volume to save on: " << why << ".";
  harness::TempDir dir(volume);
  const DialectTable three = script_testing::EveryDialect()[1];
  dir.Write("t.dbf", three.table);
  dir.Write("t.dbt", three.memo);
  const Outcome list = harness::RunWithoutTerminal(kProgram, dir, "--list t.dbf");
  ASSERT_EQ(list.status, 0) << list.err;
  // The first save writes NAME's texts into a memo field of their own at the memo file's end.
  dir.Write("s.txt", list.out + "COPY        M        10       0  NAME\n");
  const Outcome first =
      harness::RunWithoutTerminal(kProgram, dir, "--structure s.txt --in-place t.dbf");
  ASSERT_EQ(first.status, 0) << first.err;
  const Outcome again = harness::RunWithoutTerminal(kProgram, dir, "--list t.dbf");
  ASSERT_EQ(again.status, 0) << again.err;
  dir.Write("s.txt", again.out);
  const Outcome second =
      harness::RunWithoutTerminal(kProgram, dir, "--structure s.txt --in-place t.dbf");
  ASSERT_EQ(second.status, 0) << second.err;
  std::string read;
  harness::RunCommand("/usr/bin/python3 -c " +
                          ShellQuoted("import sys, dbfread\n"
                                      "for r in dbfread.DBF(sys.argv[1], encoding='cp1252'):\n"
                                      "  print(r['NAME'], r['NOTE'], r['COPY'])\n") +
                          " " + ShellQuoted(dir / "t.dbf") + " 2>&1",
                      read);
  EXPECT_EQ(read, "Caf\xC3\xA9 erste Caf\xC3\xA9\n");
}

TEST_F(InPlace, UsageErrors) {
  dir.Write("PEOPLE.DBF", ReadFile(kSamples + "/people.dbf"));
  dir.Write("s.txt", "NAME C 20 0 NAME\n");
  const struct {
    const char* arguments;
    const char* err;
  } cases[] = {
      {"--structure s.txt --in-place PEOPLE.DBF NEW.DBF",
       "--in-place takes one name: the table to restructure."},
      {"--structure s.txt --no-backup PEOPLE.DBF NEW.DBF", "--no-backup goes with --in-place."},
      {"--list --in-place PEOPLE.DBF", "--in-place goes with --structure or the editor."},
      {"--in-place", "--in-place takes one name: the table to restructure."},
      {"--no-backup PEOPLE.DBF", "--no-backup goes with --in-place."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = Fldcopy(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "fldcopy: " + std::string(c.err) + "\nTry 'fldcopy --help' for more information.\n");
  }
  EXPECT_EQ(harness::DirectoryNames(dir.path()), (Names{"PEOPLE.DBF", "s.txt"}));
}

}  // namespace
