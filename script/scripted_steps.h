#pragma once
// The two jobs of a run without the editor, on a run whose machine is headless.
#include <optional>
#include <string>
#include <string_view>

#include "driver/run_data.h"
#include "pc/dos.h"
#include "script/headless_host.h"

namespace script {

struct ApplyOptions {
  std::string structureName;  // as given: a file, or "-" for standard input
  std::string structureText;
  // The structure file's device and inode, when it is a file (not standard input).
  std::optional<pc::FileStamp> structureFile;
  bool check = false;
  bool strict = false;
  driver::DeletedRecords deleted = driver::DeletedRecords::KeepTheirMark;
  bool replace = false;
  bool json = false;  // --check's report as JSON
  // --code-page and --source-code-page; nullptr: not given.
  const dbase::CodePage* codePage = nullptr;
  const dbase::CodePage* sourceCodePage = nullptr;
};

// One line on standard error, in the program's words.
void Say(const std::string& text);
// A name as the DOS command line carries it, shown with its blanks.
std::string ShownName(std::string dosName);
// All of `text` to the file descriptor, through short writes and interruptions; false,
// with errno set, when the file takes no more.
bool WriteAll(int fd, std::string_view text);

// Prints the structure of run.SourceName on standard output, as text or JSON; the exit
// status.
int ListStructure(driver::RunData& run, bool json);

// Prints what the last save (a check's) would lose or change, by field and kind, as text
// or JSON, and its whole note; the exit status: kExitValuesChange when it would lose or
// change any value, kExitRefused when standard output did not take the whole report.
int CheckReport(const driver::RunData& run, bool json);
// Tells how many deleted records a pack left out (or, for a check, would leave out), and the
// first of them; nothing when it left out none.
void TellDeletedLeftOut(const driver::ChangedValues& changes, bool check);

// Makes run.TargetName from run.SourceName with the structure given, the host told how
// many records the save copies; the exit status.
int ApplyStructure(driver::RunData& run, const ApplyOptions& options, HeadlessHost& host);

}  // namespace script
