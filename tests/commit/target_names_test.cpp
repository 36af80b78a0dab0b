// The target's table file on disk: spelled as it was typed on the command line, ".DBF" that
// the program added in the case of the name it was added to.
#include "commit/target_names.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "dos_codes/dos_codes.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

TEST(TargetPath, KeepsTheTypedSpellingWithTheAddedExtensionInItsCase) {
  struct {
    const char* tail;
    const char* tableFile;  // as the program names it: upper case, ".DBF" added
    const char* path;
  } cases[] = {
      {"old.dbf new.dbf", "NEW.DBF", "new.dbf"},
      {"old new", "NEW.DBF", "new.dbf"},
      {"old New", "NEW.DBF", "New.DBF"},
      {"old NEW", "NEW.DBF", "NEW.DBF"},
      {"old sub/new", "SUB/NEW.DBF", "sub/new.dbf"},
      {"old other", "NEW.DBF", "NEW.DBF"},
      {"old my\xFFnew", "MY\xFFNEW.DBF", "my new.dbf"},
      // A name typed with another extension keeps it; nothing was added to it.
      {"old new.dat", "NEW.DAT", "new.dat"},
  };
  for (const auto& c : cases) {
    harness::TempDir dir;
    std::filesystem::create_directory("sub");
    harness::ScriptedPc pc;
    pc.machine.dos.commandTail = c.tail;
    std::string path;
    ASSERT_EQ(commit::TargetPath(pc.machine, c.tableFile, path), dos_codes::kOk) << c.tail;
    EXPECT_EQ(path, c.path) << c.tail;
  }
}

// An existing file of another case is the target: it is replaced, not joined by another.
TEST(TargetPath, AnExistingFileOfAnotherCaseIsTheTarget) {
  harness::TempDir dir;
  dir.Write("NEW.DBF", "old contents");
  harness::ScriptedPc pc;
  pc.machine.dos.commandTail = "old new";
  std::string path;
  ASSERT_EQ(commit::TargetPath(pc.machine, "NEW.DBF", path), dos_codes::kOk);
  EXPECT_EQ(path, "NEW.DBF");
}

}  // namespace
