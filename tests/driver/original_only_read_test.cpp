// The Original and its memo file are only read, at the load and at the save: every file
// handle the program opens on them is one for reading, which inotify tells by how the
// file was closed. Each memo dialect's pair, and a pair the user may only read.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "driver/program.h"
#include "editor/field_list_editor.h"
#include "pc/keys.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/dialect_bytes.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::ReadFile;
using copier_testing::WriteFile;

// The names of the directory's files closed after writing, and after reading alone.
struct Closes {
  std::set<std::string> written, read;
};

class CloseWatch {
 public:
  explicit CloseWatch(const std::string& directory) : fd_(inotify_init1(IN_NONBLOCK)) {
    inotify_add_watch(fd_, directory.c_str(), IN_CLOSE_WRITE | IN_CLOSE_NOWRITE);
  }
  ~CloseWatch() { close(fd_); }
  Closes Take() {
    Closes closes;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) break;
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) {
          (event->mask & IN_CLOSE_WRITE ? closes.written : closes.read).insert(event->name);
        }
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return closes;
  }

 private:
  int fd_;
};

// fldcopy OLD.DBF NEW.DBF, F2, N, Esc: a load and a save with the fields as they came.
int LoadAndSave() {
  harness::ScriptedPc pc;
  pc.consoleToScreen = false;
  pc.machine.dos.commandTail = " OLD.DBF NEW.DBF";
  pc.Type({pc::kKeyF2, pc::CharKey('n'), pc::kKeyEsc});
  return driver::RunFldcopy(pc.machine, editor::EditFieldList);
}

struct Pair {
  std::string table, memo, memoName;
};

TEST(TheOriginal, IsOpenedForReadingAloneAtTheLoadAndTheSave) {
  const harness::TableWithMemo seven = harness::SevenTable();
  const Pair pairs[] = {
      {seven.table, seven.memo, "OLD.DBT"},
      {ReadFile(FLDCOPY_TEST_DATA "/FOXPRO2.DBF"), ReadFile(FLDCOPY_TEST_DATA "/FOXPRO2.FPT"),
       "OLD.FPT"},
      {ReadFile(FLDCOPY_TEST_DATA "/VISUAL.DBF"), ReadFile(FLDCOPY_TEST_DATA "/VISUAL.FPT"),
       "OLD.FPT"},
  };
  for (const Pair& pair : pairs) {
    for (const mode_t mode : {0644, 0444}) {
      SCOPED_TRACE(pair.memoName + " " + std::to_string(mode));
      harness::TempDir dir;
      WriteFile("OLD.DBF", pair.table);
      WriteFile(pair.memoName, pair.memo);
      chmod("OLD.DBF", mode);
      chmod(pair.memoName.c_str(), mode);
      CloseWatch watch(dir.path());
      EXPECT_EQ(LoadAndSave(), driver::kExitAsChosen);
      const Closes closes = watch.Take();
      EXPECT_EQ(closes.written.count("OLD.DBF"), 0u);
      EXPECT_EQ(closes.written.count(pair.memoName), 0u);
      EXPECT_EQ(closes.read.count("OLD.DBF"), 1u);
      EXPECT_EQ(closes.read.count(pair.memoName), 1u);
      EXPECT_EQ(ReadFile("OLD.DBF"), pair.table);
      EXPECT_EQ(ReadFile(pair.memoName), pair.memo);
      EXPECT_TRUE(std::filesystem::exists("NEW.DBF"));
    }
  }
}

}  // namespace
