// fldcopy: restructures a dBase table into a new one. The terminal hosts the run; the
// driver hands the source's fields to the editor. With --list or --structure the run is a
// scripted one, without the editor or a terminal.
#include <cstdio>
#include <cstring>

#include "driver/program.h"
#include "editor/field_list_editor.h"
#include "script/scripted_run.h"
#include "term/terminal_session.h"

namespace {

int RunWithEditor(pc::Machine& machine) {
  return driver::RunFldcopy(machine, editor::EditFieldList);
}

// What it does, the two names, the keys (one screen), then the run without the editor and
// where the manual is.
const char kUsage[] =
    "Usage: fldcopy ORIGINAL.DBF NEW.DBF\n"
    "       fldcopy --list ORIGINAL.DBF\n"
    "       fldcopy --structure FILE [--check | --strict] [--deleted=keep|drop]\n"
    "               [--replace] ORIGINAL.DBF NEW.DBF\n"
    "       fldcopy --help | --version\n"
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

// No DOS name begins with "--": every such word is one of these options, or a mistake. An
// option that takes its value after "=" is listed with the "=".
constexpr const char* kOptions[] = {"--help",      "--version",    "--list",
                                    "--structure", "--structure=", "--check",
                                    "--strict",    "--deleted=",   "--replace"};
bool IsOption(const char* word) { return std::strncmp(word, "--", 2) == 0; }

// The options of a run without the editor: all but these two.
bool ScriptedRun(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsOption(argv[i]) && std::strcmp(argv[i], "--help") != 0 &&
        std::strcmp(argv[i], "--version") != 0)
      return true;
  }
  return false;
}

bool KnownOption(const char* word) {
  for (const char* option : kOptions) {
    const size_t length = std::strlen(option);
    const bool takesValue = option[length - 1] == '=';
    if (takesValue ? std::strncmp(word, option, length) == 0 : std::strcmp(word, option) == 0)
      return true;
  }
  return false;
}

// The first word of the command line that looks like an option and is none, or nullptr.
const char* UnknownOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (IsOption(argv[i]) && !KnownOption(argv[i])) return argv[i];
  }
  return nullptr;
}

// The first of --help and --version, wherever it stands: after a table's name it is no
// New name either.
const char* InformationAsked(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) return kUsage;
    if (std::strcmp(argv[i], "--version") == 0) return kVersion;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* word = UnknownOption(argc, argv)) {
    std::fprintf(stderr, "fldcopy: unknown option %s\n\n%s%s%s", word, kUsage,
                 script::kScriptedUsage, kUsageEnd);
    return driver::kExitUsage;
  }
  if (const char* text = InformationAsked(argc, argv)) {
    // A text that did not reach its reader (a full disk, a closed pipe) is a failure.
    bool written = std::fputs(text, stdout) >= 0;
    if (text == kUsage) {
      written = written && std::fputs(script::kScriptedUsage, stdout) >= 0 &&
                std::fputs(kUsageEnd, stdout) >= 0;
    }
    written = written && std::fflush(stdout) == 0;
    return written ? driver::kExitAsChosen : driver::kExitFailed;
  }
  if (ScriptedRun(argc, argv)) return script::RunScripted(argc, argv);
  return term::RunOnTerminal(argc, argv, RunWithEditor);
}
