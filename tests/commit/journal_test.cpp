// Journals found in a directory that are not this program's in every respect, or whose pair
// is not whole, or that would act on the run's Original: each is left exactly as it is, the
// run says where it is, and nothing read waits.
#include "commit/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "commit/table_commit.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

const std::string kJournal = "FCABC123.TMP";
const std::string kNewTable = harness::OneValueTable("the new table");

std::string InJournal(const std::string& name) { return kJournal + "/" + name; }

// A journal as a swap leaves it after step 3, with NAMES as given.
void WriteJournal(harness::TempDir& dir, const std::string& names) {
  ASSERT_EQ(mkdir(kJournal.c_str(), 0700), 0);
  dir.Write(InJournal("NAMES"), names);
  dir.Write(InJournal("NEW-TABLE"), kNewTable);
  dir.Write(InJournal("NEW-MEMO"), "the new memo");
  dir.Write(InJournal("OLD-TABLE"), "the old table");
  dir.Write(InJournal("OLD-MEMO"), "the old memo");
}

const std::string kPairNames = std::string("NEW.DBF\0NEW.DBT\0NEW.DBT\0", 24);
// The same with the pair's .CPG files: the new one's name, the old one's.
const std::string kWithCodePageFiles = kPairNames + std::string("NEW.CPG\0new.cpg\0\0", 17);

// A journal as a swap that keeps the .CPG files leaves it after step 3.
void WriteJournalWithCodePageFiles(harness::TempDir& dir,
                                   const std::string& names = kWithCodePageFiles) {
  WriteJournal(dir, names);
  dir.Write(InJournal("NEW-CPG"), "UTF-8");
  dir.Write(InJournal("OLD-CPG"), "1252");
}

// Every file under the directory with its bytes (a link by where it points), for holding a
// directory to what it was.
std::vector<std::string> Contents(const std::string& path) {
  std::vector<std::string> all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    const std::string name = entry.path().string().substr(path.size());
    if (entry.is_symlink()) {
      all.push_back(name + " -> " + std::filesystem::read_symlink(entry.path()).string());
    } else if (entry.is_regular_file()) {
      all.push_back(name + ": " + harness::ReadFile(entry.path().string()));
    } else {
      all.push_back(name + " (" + std::to_string(static_cast<int>(entry.status().type())) + ")");
    }
  }
  std::sort(all.begin(), all.end());
  return all;
}

struct Case {
  const char* what;
  void (*change)(harness::TempDir&);
  const char* told;  // the table named in the line
};

const Case kCases[] = {
    {"NAMES is a pipe",
     [](harness::TempDir&) {
       unlink(InJournal("NAMES").c_str());
       mkfifo(InJournal("NAMES").c_str(), 0600);
     },
     "a table"},
    {"NAMES has another name",
     [](harness::TempDir&) { link(InJournal("NAMES").c_str(), "ELSEWHERE"); }, "a table"},
    {"NAMES has two names",
     [](harness::TempDir& dir) {
       dir.Write(InJournal("NAMES"), std::string("NEW.DBF\0NEW.DBT\0", 16));
     },
     "a table"},
    {"NAMES goes on after the third name",
     [](harness::TempDir& dir) { dir.Write(InJournal("NAMES"), kPairNames + "more"); }, "a table"},
    {"a name with a directory",
     [](harness::TempDir& dir) {
       dir.Write(InJournal("NAMES"), std::string("../NEW.DBF\0../NEW.DBT\0\0", 24));
     },
     "a table"},
    {"a memo file that is not the table's",
     [](harness::TempDir& dir) {
       dir.Write(InJournal("NAMES"), std::string("NEW.DBF\0KEEP.DBT\0KEEP.DBT\0", 26));
     },
     "a table"},
    {"a .CPG file that is not the table's",
     [](harness::TempDir& dir) {
       dir.Write(InJournal("NAMES"), kPairNames + std::string("KEEP.CPG\0\0\0", 11));
     },
     "a table"},
    {"an OLD-CPG where the names have none",
     [](harness::TempDir& dir) { dir.Write(InJournal("OLD-CPG"), "1252"); }, "a table"},
    {"a file the swap does not make",
     [](harness::TempDir& dir) { dir.Write(InJournal("EXTRA"), "x"); }, "a table"},
    {"a NEW-TABLE that is no table",
     [](harness::TempDir& dir) { dir.Write(InJournal("NEW-TABLE"), "not a table"); }, "a table"},
    {"a NEW-TABLE that is a link",
     [](harness::TempDir& dir) {
       dir.Write("T.DBF", kNewTable);
       unlink(InJournal("NEW-TABLE").c_str());
       symlink("../T.DBF", InJournal("NEW-TABLE").c_str());
     },
     "a table"},
    {"a NEW-TABLE with memo fields where the names carry no memo file",
     [](harness::TempDir& dir) {
       dir.Write(InJournal("NAMES"), std::string("NEW.DBF\0\0\0", 10));
       unlink(InJournal("NEW-MEMO").c_str());
       unlink(InJournal("OLD-MEMO").c_str());
       // Beside it, the memo file of the table that was there.
       dir.Write("NEW.DBT", "the old table's texts");
       harness::ThreeTable memoTable;
       memoTable.version = 0x83;
       memoTable.fields = {{"NOTE", 'M', 10, 0}};
       memoTable.count = 1;
       memoTable.records = {"          1"};
       const std::vector<uint8_t> bytes = harness::Bytes(memoTable);
       dir.Write(InJournal("NEW-TABLE"), std::string(bytes.begin(), bytes.end()));
     },
     "a table"},
    {"a NEW-TABLE with another name",
     [](harness::TempDir&) { link(InJournal("NEW-TABLE").c_str(), "ELSEWHERE"); }, "a table"},
    {"a NEW-MEMO that is a pipe",
     [](harness::TempDir&) {
       unlink(InJournal("NEW-MEMO").c_str());
       mkfifo(InJournal("NEW-MEMO").c_str(), 0600);
     },
     "a table"},
};

// Each journal is left as it was, the directory too, and the line names it.
TEST(Journal, OneNotMadeAsASwapMakesItIsLeftAsItIs) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    harness::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteJournal(dir, kPairNames));
    c.change(dir);
    const std::vector<std::string> before = Contents(dir.path());
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "NEW.DBF", "OLD.DBF", told);
    EXPECT_EQ(told, (Names{"Could not finish the save of " + std::string(c.told) +
                           ": its files are in " + kJournal + "."}));
    EXPECT_EQ(Contents(dir.path()), before);
  }
}

// A new table with memo fields whose memo file is not in the journal: finishing would put
// it beside no texts. The old pair stays where it is, in the journal or under its names.
TEST(Journal, ANewTableWithoutItsMemoFileIsNotPutInPlace) {
  for (const bool aside : {true, false}) {
    SCOPED_TRACE(aside ? "the old pair in the journal" : "the old pair in place");
    harness::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteJournal(dir, kPairNames));
    unlink(InJournal("NEW-MEMO").c_str());
    if (!aside) {
      std::filesystem::rename(InJournal("OLD-TABLE"), "NEW.DBF");
      std::filesystem::rename(InJournal("OLD-MEMO"), "NEW.DBT");
    }
    const std::vector<std::string> before = Contents(dir.path());
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
    EXPECT_EQ(told,
              (Names{"Could not finish the save of NEW.DBF: no memo file in " + kJournal + "."}));
    EXPECT_EQ(Contents(dir.path()), before);
  }
}

// A journal that keeps the .CPG files is finished with them: the new table beside its own,
// the old one's going with the old pair.
// The new .CPG file is spelled as the table spells it, or as the one it replaces spells its
// name (a shapefile's "new.cpg" stays so).
TEST(Journal, OneWithTheCodePageFilesIsFinishedWithThem) {
  const struct {
    std::string names;
    const char* placed;
  } cases[] = {
      {kWithCodePageFiles, "NEW.CPG"},
      {kPairNames + std::string("new.cpg\0new.cpg\0\0", 17), "new.cpg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placed);
    harness::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteJournalWithCodePageFiles(dir, c.names));
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
    EXPECT_EQ(told, (Names{"The save of NEW.DBF that was cut short is now complete."}));
    Names left = {c.placed, "NEW.DBF", "NEW.DBT"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(harness::DirectoryNames(dir.path()), left);
    EXPECT_EQ(dir.Read(c.placed), "UTF-8");
    EXPECT_EQ(dir.Read("NEW.DBF"), kNewTable);
  }
}

// A new table whose .CPG file the names promise and the journal lacks would stand beside
// none, or beside the old table's: it is not put in place.
TEST(Journal, ANewTableWithoutItsCodePageFileIsNotPutInPlace) {
  harness::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(WriteJournalWithCodePageFiles(dir));
  unlink(InJournal("NEW-CPG").c_str());
  const std::vector<std::string> before = Contents(dir.path());
  harness::ScriptedPc pc;
  std::vector<std::string> told;
  commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
  EXPECT_EQ(told,
            (Names{"Could not finish the save of NEW.DBF: no .CPG file in " + kJournal + "."}));
  EXPECT_EQ(Contents(dir.path()), before);
}

// A journal whose names are the Original's, or reach its files under other names, is never
// finished onto them: the run that reads the Original, a --list too, leaves it.
TEST(Journal, TheOriginalOfTheRunIsNeverTheTableOfOne) {
  for (const char* original : {"NEW.DBF", "new", "LINK.DBF"}) {
    SCOPED_TRACE(original);
    harness::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteJournal(dir, kPairNames));
    dir.Write("NEW.DBF", "the Original");
    symlink("NEW.DBF", "LINK.DBF");
    const std::vector<std::string> before = Contents(dir.path());
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, original, original, told);
    EXPECT_EQ(told,
              (Names{"Could not finish the save of NEW.DBF: its files are in " + kJournal + "."}));
    EXPECT_EQ(Contents(dir.path()), before);
  }
}

// A journal cut short before its files came (or cleared but for its NAMES) holds nothing
// of a pair, and goes without a word: no NAMES yet, one made and not yet written (nothing
// in it, or zero bytes where a power cut kept its length), or one as written.
TEST(Journal, OneCutShortBeforeItsFilesGoesSilently) {
  const struct {
    const char* what;
    const char* names;  // nullptr: none
    size_t length;
  } cases[] = {
      {"no NAMES", nullptr, 0},
      {"nothing in NAMES", "", 0},
      {"zero bytes in NAMES", "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 24},
      {"the names of a pair", kPairNames.data(), kPairNames.size()},
      {"the names of a pair and its .CPG files", kWithCodePageFiles.data(),
       kWithCodePageFiles.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::TempDir dir;
    ASSERT_EQ(mkdir(kJournal.c_str(), 0700), 0);
    if (c.names != nullptr) dir.Write(InJournal("NAMES"), std::string(c.names, c.length));
    dir.Write("NEW.DBF", "the old table");
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(harness::DirectoryNames(dir.path()), (Names{"NEW.DBF"}));
  }
}

// A directory of the form holding only a NAMES that no swap leaves is somebody's: it is left
// as it is and told, as any other journal not of this program's. One that is not made as a
// journal is made (mode 0700 or less, the user's, no directory in it) is not taken for one.
TEST(Journal, OneHoldingOnlyANamesNoSwapLeavesIsLeftAsItIs) {
  const struct {
    const char* what;
    std::string names;
    mode_t mode;
    bool told;
  } cases[] = {
      {"a part of a name", "NEW.D", 0700, true},
      {"text", "my notes\n", 0700, true},
      {"names that go on", kPairNames + "more", 0700, true},
      {"more zero bytes than a swap writes", std::string(4096, '\0'), 0700, true},
      {"the names of a pair, in a directory readable by all", kPairNames, 0755, false},
      {"nothing, in a directory of others' reading", "", 0704, false},
      {"nothing, in a sticky directory", "", 01700, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    harness::TempDir dir;
    ASSERT_EQ(mkdir(kJournal.c_str(), 0700), 0);
    dir.Write(InJournal("NAMES"), c.names);
    ASSERT_EQ(chmod(kJournal.c_str(), c.mode), 0);
    const std::vector<std::string> before = Contents(dir.path());
    harness::ScriptedPc pc;
    std::vector<std::string> told;
    commit::RecoverCutSaves(pc.machine, "NEW.DBF", "", told);
    EXPECT_EQ(told, c.told ? Names{"Could not finish the save of a table: its files are in " +
                                   kJournal + "."}
                           : Names{});
    EXPECT_EQ(Contents(dir.path()), before);
    chmod(kJournal.c_str(), 0700);
  }
}

}  // namespace
