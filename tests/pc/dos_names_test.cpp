// DOS names on the Linux file system: case, separators, drive letters, created spelling.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <time.h>

#include <cstdint>
#include <filesystem>

#include "pc/dos.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

// One name lookup: what is on disk beforehand, what is asked for, and the error and Linux path
// that must come back.
struct NameCase {
  const char* existing;  // files made first ("" for none); a name ending in / is a directory
  const char* asked;
  // When set, the last part of the name may be missing and keeps the spelling asked for, but the
  // directories before it must still exist: DATA\OLD.DBF beside Data/ becomes Data/OLD.DBF, while
  // NODIR\X.DBF fails either way.
  bool forCreate;
  uint16_t error;
  // Compared only when the lookup succeeds; for the failing cases it is a filler.
  const char* resolved;
};

TEST(DosNames, ResolvesLikeDos) {
  const NameCase cases[] = {
      {"old.dbf", "OLD.DBF", false, dos_codes::kOk, "old.dbf"},
      {"OLD.DBF", "OLD.DBF", false, dos_codes::kOk, "OLD.DBF"},
      {"Data/", "DATA\\OLD.DBF", true, dos_codes::kOk, "Data/OLD.DBF"},
      {"data/", "C:DATA/x.dbf", true, dos_codes::kOk, "data/x.dbf"},
      {"", "MISSING.DBF", false, dos_codes::kFileNotFound, ""},
      {"", "NODIR\\X.DBF", false, dos_codes::kPathNotFound, ""},
      {"", "NODIR\\X.DBF", true, dos_codes::kPathNotFound, ""},
      {"", "C:", false, dos_codes::kFileNotFound, ""},
      // A blank inside a name comes as 0FFh.
      {"my old.dbf", "MY\xFFOLD.DBF", false, dos_codes::kOk, "my old.dbf"},
      {"My Data/",
       "MY\xFF"
       "DATA/NEW.DBF",
       true, dos_codes::kOk, "My Data/NEW.DBF"},
      // The root directory, and a file to be made in it.
      {"", "C:\\", false, dos_codes::kOk, "/"},
      {"", "/", false, dos_codes::kOk, "/"},
      {"", "\\FLDCOPY-NOT-THERE.DBF", true, dos_codes::kOk, "/FLDCOPY-NOT-THERE.DBF"},
  };
  for (const auto& c : cases) {
    // Each case gets an empty directory of its own, because a file left from the case before, such
    // as old.dbf beside OLD.DBF, would change what a caseless lookup finds.
    harness::TempDir dir;
    harness::ScriptedPc pc;
    const std::string existing = c.existing;
    if (!existing.empty() && existing.back() == '/') {
      std::filesystem::create_directory(existing);
    } else if (!existing.empty()) {
      dir.Write(existing, "x");
    }
    std::string path;
    EXPECT_EQ(pc::ResolveDosName(pc.machine, c.asked, c.forCreate, path), c.error) << c.asked;
    if (c.error == dos_codes::kOk) {
      EXPECT_EQ(path, c.resolved) << c.asked;
    }
  }
}

// The program asks in upper case, and the command tail is searched for the same name regardless of
// case, so that the file gets the user's spelling. SUB/NEW.DBF matches the typed sub/new.dbf;
// "new" does not match NEW.DBF, so the program's spelling stays.
TEST(DosNames, CreatedFileKeepsTheTypedSpelling) {
  struct {
    const char* tail;
    const char* created;  // as the program names it: upper case
    const char* onDisk;
  } cases[] = {
      {"old.dbf new.dbf", "NEW.DBF", "new.dbf"},
      {"old NEW.DBF", "NEW.DBF", "NEW.DBF"},
      {"old sub/new.dbf", "SUB/NEW.DBF", "sub/new.dbf"},
      {"old other", "NEW.DBF", "NEW.DBF"},
      {"old my\xFFnew.dbf", "MY\xFFNEW.DBF", "my new.dbf"},
      // DOS knows no extension of its own: the program's added ones are the program's.
      {"old new", "NEW.DBF", "NEW.DBF"},
  };
  for (const auto& c : cases) {
    harness::TempDir dir;
    std::filesystem::create_directory("sub");
    harness::ScriptedPc pc;
    // Has to be set before the create, which consults it to choose the spelling.
    pc.machine.dos.commandTail = c.tail;
    uint16_t handle = 0;
    ASSERT_EQ(pc::DosCreate(pc.machine, c.created, handle), dos_codes::kOk) << c.tail;
    pc::DosClose(pc.machine, handle);
    EXPECT_TRUE(dir.Exists(c.onDisk)) << c.tail;
  }
}

// The tail offers new.dbf, yet the file already on disk wins: it is emptied under its old name.
// The count of directory entries proves that no second file was made beside it.
TEST(DosNames, CreatingOverAFileOfAnotherCaseReplacesIt) {
  harness::TempDir dir;
  dir.Write("NEW.DBF", "old contents");
  harness::ScriptedPc pc;
  pc.machine.dos.commandTail = "a.dbf new.dbf";
  uint16_t handle = 0;
  ASSERT_EQ(pc::DosCreate(pc.machine, "NEW.DBF", handle), dos_codes::kOk);
  pc::DosClose(pc.machine, handle);
  EXPECT_EQ(dir.Read("NEW.DBF"), "");
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    (void)entry;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

// A name in another case is found from the directory's names, which a run reads once:
// whatever another program makes, removes, renames or swaps there meanwhile is seen at the
// next lookup, where the kernel tells each change (with no second reading, unless the
// changes come by the hundred) and where the names are kept by the directory's time of
// change, changed long ago or a moment before.
TEST(DosNames, ADirectoryReadOnceStillSeesWhatOthersChangeInIt) {
  for (const bool watching : {true, false}) {
    for (const bool settled : {false, true}) {
      SCOPED_TRACE(std::string(watching ? "watched" : "by its time") +
                   (settled ? ", settled" : ", changed a moment before"));
      harness::TempDir dir;
      for (int i = 0; i < 1000; ++i) dir.Write("f" + std::to_string(i) + ".txt", "");
      dir.Write("old.dbf", "x");
      std::filesystem::create_directory("sub");
      dir.Write("sub/a.dbf", "");
      if (settled) {
        const timespec pause{0, 50'000'000};
        nanosleep(&pause, nullptr);
      }
      harness::ScriptedPc pc;
      // Watched at the size of this directory too, as a crowded one is; or by its time.
      pc.machine.dos.listings.watchedFrom = watching ? 0 : INT64_MAX;
      std::string path;
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "OLD.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "old.dbf");
      EXPECT_EQ(pc::ResolveDosName(pc.machine, "NEW.DBF", false, path), dos_codes::kFileNotFound);
      EXPECT_EQ(pc::ResolveDosName(pc.machine, "F999.TXT", false, path), dos_codes::kOk);

      dir.Write("New.Dbf", "made by another program");
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "NEW.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "New.Dbf");
      std::filesystem::rename("old.dbf", "Old.Dbf");
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "OLD.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "Old.Dbf");
      std::filesystem::remove("New.Dbf");
      EXPECT_EQ(pc::ResolveDosName(pc.machine, "NEW.DBF", false, path), dos_codes::kFileNotFound);
      EXPECT_EQ(pc::DosFindFirst(pc.machine, "NEW.DBF", 0x27), dos_codes::kFileNotFound);
      dir.Write("nEW.dbf", "");
      EXPECT_EQ(pc::DosFindFirst(pc.machine, "NEW.DBF", 0x27), dos_codes::kOk);
      // Two names swapped by one rename: both are there still.
      dir.Write("Swap.Dbf", "");
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "SWAP.DBF", false, path), dos_codes::kOk);
      ASSERT_EQ(renameat2(AT_FDCWD, "Old.Dbf", AT_FDCWD, "Swap.Dbf", RENAME_EXCHANGE), 0);
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "OLD.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "Old.Dbf");
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "SWAP.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "Swap.Dbf");
      // A directory put in the place of another under its name.
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "SUB/A.DBF", false, path), dos_codes::kOk);
      std::filesystem::rename("sub", "sub.old");
      std::filesystem::create_directory("sub");
      dir.Write("sub/B.dbf", "");
      EXPECT_EQ(pc::ResolveDosName(pc.machine, "SUB/A.DBF", false, path), dos_codes::kFileNotFound);
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "SUB/B.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "sub/B.dbf");
      if (watching) {
        EXPECT_EQ(pc.machine.dos.listings.readings, 3u);  // ., sub, the new sub
      }
      // Hundreds of changes at once: read again rather than taken one by one.
      for (int i = 0; i < 300; ++i) dir.Write("g" + std::to_string(i) + ".txt", "");
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "G299.TXT", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "g299.txt");
      ASSERT_EQ(pc::ResolveDosName(pc.machine, "OLD.DBF", false, path), dos_codes::kOk);
      EXPECT_EQ(path, "Old.Dbf");
    }
  }
}

// The program's own files made, renamed and removed keep a watched directory's names true
// with no second reading.
TEST(DosNames, TheProgramsOwnChangesCostNoSecondReading) {
  harness::TempDir dir;
  for (int i = 0; i < 1000; ++i) dir.Write("f" + std::to_string(i) + ".txt", "");
  dir.Write("old.dbf", "x");
  harness::ScriptedPc pc;
  pc.machine.dos.listings.watchedFrom = 0;  // as a crowded directory is
  pc.machine.dos.commandTail = "old.dbf new.dbf";
  std::string path;
  ASSERT_EQ(pc::ResolveDosName(pc.machine, "OLD.DBF", false, path), dos_codes::kOk);
  uint16_t handle = 0;
  ASSERT_EQ(pc::DosCreate(pc.machine, "NEW.DBF", handle), dos_codes::kOk);
  pc::DosClose(pc.machine, handle);
  ASSERT_EQ(pc::ResolveDosName(pc.machine, "New.Dbf", false, path), dos_codes::kOk);
  EXPECT_EQ(path, "new.dbf");
  ASSERT_EQ(pc::DosRename(pc.machine, "NEW.DBF", "Renamed.Dbf"), dos_codes::kOk);
  EXPECT_EQ(pc::ResolveDosName(pc.machine, "NEW.DBF", false, path), dos_codes::kFileNotFound);
  EXPECT_EQ(pc::DosFindFirst(pc.machine, "RENAMED.DBF", 0x27), dos_codes::kOk);
  ASSERT_EQ(pc::DosDelete(pc.machine, "RENAMED.DBF"), dos_codes::kOk);
  EXPECT_EQ(pc::DosFindFirst(pc.machine, "RENAMED.DBF", 0x27), dos_codes::kFileNotFound);
  EXPECT_EQ(pc.machine.dos.listings.readings, 1u);
}

// A directory of a few names is read again after a change rather than watched: the end of
// the kernel's notices, at the latest as the run ends, can cost more than a small save.
TEST(DosNames, ASmallDirectoryIsReadAgainRatherThanWatched) {
  harness::TempDir dir;
  dir.Write("old.dbf", "x");
  harness::ScriptedPc pc;
  std::string path;
  ASSERT_EQ(pc::ResolveDosName(pc.machine, "OLD.DBF", false, path), dos_codes::kOk);
  dir.Write("New.Dbf", "");
  ASSERT_EQ(pc::ResolveDosName(pc.machine, "NEW.DBF", false, path), dos_codes::kOk);
  EXPECT_EQ(path, "New.Dbf");
  EXPECT_EQ(pc.machine.dos.listings.notices, -1);  // never opened
}

// Of two spellings of a name that the directory holds, neither the one asked for, the
// command line's is taken: the user's own spelling of the file and of its directories.
TEST(DosNames, TheCommandLinesSpellingComesBeforeAnyOtherCase) {
  harness::TempDir dir;
  std::filesystem::create_directory("Data");
  std::filesystem::create_directory("data");
  dir.Write("Data/Old.dbf", "x");
  dir.Write("Data/old.DBF", "y");
  dir.Write("data/Old.dbf", "z");
  harness::ScriptedPc pc;
  std::string path;
  for (const char* typed : {"Data/old.DBF", "data/Old.dbf", "Data/Old.dbf"}) {
    pc.machine.dos.commandTail = std::string(typed) + " new.dbf";
    ASSERT_EQ(pc::ResolveDosName(pc.machine, "DATA/OLD.DBF", false, path), dos_codes::kOk);
    EXPECT_EQ(path, typed);
  }
}

// A file of the typed table's name with another extension (its memo file, its .CPG) is
// looked up first as the table's files are spelled beside it: the typed name, and the
// extension in the case of the typed one's. On a file system that ignores case the
// spelling asked for can reach for a moment the file a save has just renamed away.
TEST(DosNames, ATypedTablesOtherFilesAreLookedUpInItsSpelling) {
  harness::TempDir dir;
  std::filesystem::create_directory("data");
  for (const char* name : {"data/old.dbf", "data/old.dbt", "data/OLD.DBT", "data/Old.dbt"})
    dir.Write(name, "x");
  harness::ScriptedPc pc;
  const struct {
    const char* typed;
    const char* asked;
    const char* found;
  } cases[] = {{"data/old.dbf", "DATA/OLD.DBT", "data/old.dbt"},
               {"data/Old.Dbf", "DATA/OLD.DBT", "data/Old.dbt"},
               {"DATA/OLD.DBF", "DATA/OLD.DBT", "data/OLD.DBT"},
               {"data/old.dbf", "DATA/OLD.DBF", "data/old.dbf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    pc.machine.dos.commandTail = std::string(c.typed) + " new.dbf";
    std::string path;
    ASSERT_EQ(pc::ResolveDosName(pc.machine, c.asked, false, path), dos_codes::kOk);
    EXPECT_EQ(path, c.found);
  }
}

// Two names are the same file when they lead to the same file on disk, whatever their spelling, so
// hard links and symbolic links count. A name that does not exist matches nothing and gives false.
TEST(DosNames, SameFileThroughCasePathAndLinks) {
  harness::TempDir dir;
  dir.Write("a.dbf", "x");
  dir.Write("b.dbf", "y");
  std::filesystem::create_directory("sub");
  std::filesystem::create_hard_link("a.dbf", "sub/hard.dbf");
  // A relative link target is resolved from the link's own directory, hence the "../" although the
  // test runs one level above.
  std::filesystem::create_symlink("../a.dbf", "sub/soft.dbf");
  harness::ScriptedPc pc;
  EXPECT_TRUE(pc::DosSameFile(pc.machine, "A.DBF", "a.dbf"));
  EXPECT_TRUE(pc::DosSameFile(pc.machine, "A.DBF", "SUB\\..\\A.DBF"));
  EXPECT_TRUE(pc::DosSameFile(pc.machine, "A.DBF", "SUB/HARD.DBF"));
  EXPECT_TRUE(pc::DosSameFile(pc.machine, "A.DBF", "sub/soft.dbf"));
  EXPECT_FALSE(pc::DosSameFile(pc.machine, "A.DBF", "B.DBF"));
  EXPECT_FALSE(pc::DosSameFile(pc.machine, "A.DBF", "C.DBF"));
}

}  // namespace
