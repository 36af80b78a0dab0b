// fldcopy: restructures a dBase table into a new one. The terminal hosts the run; the
// driver hands the source's fields to the editor. With --list or --structure the run is a
// scripted one, without the editor or a terminal.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/program.h"
#include "editor/field_list_editor.h"
#include "process/command_line.h"
#include "script/scripted_run.h"
#include "script/structure_file.h"
#include "term/terminal_session.h"

namespace {

// What it does, the two names, the keys (one screen), then the run without the editor and
// where the manual is.
const char kUsage[] =
    "Usage: fldcopy ORIGINAL.DBF NEW.DBF\n"
    "       fldcopy --in-place [--no-backup] TABLE.DBF\n"
    "       fldcopy --list [--json] ORIGINAL.DBF\n"
    "       fldcopy --structure FILE [--check [--json] | --strict]\n"
    "               [--deleted=keep|undelete|pack] [--replace]\n"
    "               [--code-page=CP [--source-code-page=CP]] ORIGINAL.DBF NEW.DBF\n"
    "       fldcopy --structure FILE [...] --in-place [--no-backup] TABLE.DBF\n"
    "       fldcopy -h | --help | -V | --version\n"
    "\n"
    "Shows the fields of the dBase table ORIGINAL.DBF in a full-screen editor; F2\n"
    "writes NEW.DBF with the edited structure and copies every record into it, each\n"
    "value into the field of the same name. An existing NEW.DBF is replaced only by a\n"
    "save. Quote a name that holds blanks.\n"
    "\n"
    "Keys of the editor:\n"
    "  Tab, Enter          next cell; past the last cell, a new row\n"
    "  Shift-Tab           previous cell of the row\n"
    "  Up, Down, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn   move in the list\n"
    "  Ctrl-A, Ctrl-D      insert an empty row, delete the row\n"
    "  F2                  save: write NEW.DBF and copy the records\n"
    "  Esc                 leave (what was not saved with F2 is not written)\n"
    "  In a cell: Left, Right, Home, End, Backspace, Del, Ins (insert/overwrite),\n"
    "  Ctrl-Home (clear), Ctrl-End (clear to the end), Alt-U (undo the cell)\n"
    "\n";

const char kUsageEnd[] =
    "\n"
    "Exit status: 0 when the run ended as chosen (saved or checked as asked),\n"
    "1 on a refusal or a failed save, 2 on a usage error (an unknown option, a\n"
    "missing name, a structure file that cannot be read), 3 when --check or\n"
    "--strict found values a save would change.\n"
    "The manual, with every error number: man fldcopy\n";

const char kVersion[] = "fldcopy " FLDCOPY_VERSION "\n";

// The whole usage: the editor's, a save in place in either run, then the run without the
// editor, then the statuses.
std::string Usage() {
  return kUsage +
         ("In place, in the editor or without it:\n" + process::OptionHelp(process::Run::Either) +
          "\n") +
         script::ScriptedUsage() + kUsageEnd;
}

// The editor on the terminal, its saves named as the options ask; the DOS command tail
// holds the names alone, as a DOS shell would pass them.
int RunWithEditor(const process::CommandLine& line, char** argv) {
  using process::OptionNamed;
  if (const std::string mistake = script::InPlaceMistake(line); !mistake.empty()) {
    std::fputs(process::UsageError(mistake).c_str(), stderr);
    return driver::kExitUsage;
  }
  const driver::SaveWay way{.inPlace = line.Given(OptionNamed("--in-place")),
                            .backup = !line.Given(OptionNamed("--no-backup"))};
  std::vector<char*> words = process::NameArguments(argv[0], line);
  return term::RunOnTerminal(static_cast<int>(words.size() - 1), words.data(),
                             [way](pc::Machine& machine) {
                               return driver::RunFldcopy(machine, editor::EditFieldList, way);
                             });
}

// A text that did not reach its reader (a full disk, a closed pipe) is a failure.
// The help or the version on standard output; a failure to write it is told, as --list
// tells its own.
int Print(const std::string& text, const char* what) {
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0)
    return driver::kExitAsChosen;
  std::fprintf(stderr, "fldcopy: can't write the %s: %s\n", what, std::strerror(errno));
  return driver::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  const process::CommandLine line = process::ReadCommandLine(argc, argv);
  if (!line.unknown.empty()) {
    // Its first characters, as a bad word of a structure file is told: an argument may be
    // as long as the system lets one be.
    std::fputs(process::UsageError("unknown option " + script::EchoedWord(line.unknown)).c_str(),
               stderr);
    return driver::kExitUsage;
  }
  switch (line.RunAsked()) {
    case process::Run::Help: return Print(Usage(), "help");
    case process::Run::Version: return Print(kVersion, "version");
    case process::Run::WithoutEditor: return script::RunScripted(line, argv[0]);
    case process::Run::Editor:
    case process::Run::Either: break;
  }
  return RunWithEditor(line, argv);
}
