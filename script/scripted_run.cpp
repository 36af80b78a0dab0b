#include "script/scripted_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commit/temporary_files.h"
#include "dbase/code_pages.h"
#include "driver/console_helpers.h"
#include "driver/run_data.h"
#include "driver/text.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "process/command_line.h"
#include "process/signal_guard.h"
#include "script/headless_host.h"
#include "script/scripted_steps.h"
#include "script/structure_file.h"

namespace script {

std::string ScriptedUsage() {
  return "Without the editor:\n" + process::OptionHelp(process::Run::WithoutEditor) +
         "\n"
         "A structure file: name, type, width, places, and the field of ORIGINAL.DBF\n"
         "the values come from (left out: the field of the same name). # begins a\n"
         "comment. A name with a blank or an odd byte is quoted, the byte as \\xHH.\n"
         "  # name      type  width  places  from\n"
         "  ID          N         8       0  ID\n"
         "  FULL_NAME   C        30       0  NAME\n"
         "  \"TOWN\\x20NAME\" C     15       0  CITY\n"
         "For example:\n"
         "  fldcopy --list OLD.DBF > old.txt\n"
         "  sed 's/^NAME /FULL_NAME /' old.txt > new.txt\n"
         "  fldcopy --structure new.txt OLD.DBF NEW.DBF\n";
}

namespace {

constexpr std::string_view kStandardInput = "-";

int Usage(const std::string& what) {
  std::fputs(process::UsageError(what).c_str(), stderr);
  return kExitUsage;
}

// A name as the DOS command line carries it: upper-cased as the program reads its
// command line, a blank inside it DOS's blank in a name.
std::string DosName(std::string name) {
  for (char& c : name) {
    if (c == ' ') c = pc::kBlankInName;
  }
  return driver::Upper(name);
}

// Far more than a structure of the most fields a table takes, comments and all: what
// goes on past it (/dev/zero, a stream without end) would take all the memory there is.
constexpr size_t kLargestStructureFile = size_t{64} << 20;

bool ReadAll(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (text.size() + static_cast<size_t>(n) > kLargestStructureFile) {
      errno = EFBIG;
      return false;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
}

// The structure file's text, and the file's device and inode; false, having said why, when
// it cannot be read.
bool ReadStructureFile(const std::string& name, std::string& text,
                       std::optional<pc::FileStamp>& file) {
  if (name == kStandardInput) {
    if (ReadAll(STDIN_FILENO, text)) return true;
  } else {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0) {
        file = pc::FileStamp{.device = static_cast<uint64_t>(st.st_dev),
                             .inode = static_cast<uint64_t>(st.st_ino)};
      }
      const bool read = ReadAll(fd, text);
      const int error = errno;
      close(fd);
      errno = error;
      if (read) return true;
    }
  }
  Say("can't read the structure file " + name + ": " + std::strerror(errno));
  return false;
}

// The answers of --deleted: keep them as deleted records, undelete them (the editor's N:
// they become live), or pack (leave them out). "drop" is none of them: other programs
// read it as a pack, and this one once made the records live by it.
std::optional<driver::DeletedRecords> DeletedRecordsNamed(std::string_view word) {
  if (word == "keep") return driver::DeletedRecords::KeepTheirMark;
  if (word == "undelete") return driver::DeletedRecords::BecomeLive;
  if (word == "pack") return driver::DeletedRecords::LeftOut;
  return std::nullopt;
}

struct Options {
  bool list = false;
  driver::SaveWay saves;
  std::optional<std::string> structure;
  bool deletedGiven = false;
  ApplyOptions apply;
  std::vector<std::string> names;
};

// The options and names; a usage error's exit status when they do not make a run.
std::optional<int> ReadOptions(const process::CommandLine& line, Options& options) {
  using process::OptionNamed;
  for (const process::GivenOption& given : line.options) {
    const process::Option* const option = given.option;
    // A next word is never such an option's value: it is a name.
    if (option->takes == process::Takes::ValueAfterEquals && !given.value) {
      return Usage(std::string(option->name) + " takes its value as " + std::string(option->usage) +
                   ".");
    }
    if (option == OptionNamed("--list")) {
      options.list = true;
    } else if (option == OptionNamed("--structure")) {
      // A second structure would silently stand for the first.
      if (options.structure) return Usage("--structure goes once.");
      if (!given.value) return Usage("--structure needs a file name (- for standard input).");
      options.structure = std::string(*given.value);
    } else if (option == OptionNamed("--check")) {
      options.apply.check = true;
    } else if (option == OptionNamed("--strict")) {
      options.apply.strict = true;
    } else if (option == OptionNamed("--replace")) {
      options.apply.replace = true;
    } else if (option == OptionNamed("--json")) {
      options.apply.json = true;
    } else if (option == OptionNamed("--in-place")) {
      options.saves.inPlace = true;
    } else if (option == OptionNamed("--no-backup")) {
      options.saves.backup = false;
    } else if (option == OptionNamed("--deleted")) {
      const std::string_view choice = given.value.value_or("");
      const std::optional<driver::DeletedRecords> deleted = DeletedRecordsNamed(choice);
      if (!deleted) {
        return Usage("--deleted takes keep, undelete or pack, not " + EchoedWord(choice) + ".");
      }
      options.deletedGiven = true;
      options.apply.deleted = *deleted;
    } else if (option == OptionNamed("--code-page") ||
               option == OptionNamed("--source-code-page")) {
      const dbase::CodePage*& page = option == OptionNamed("--code-page")
                                         ? options.apply.codePage
                                         : options.apply.sourceCodePage;
      const std::string word(given.value.value_or(""));
      const std::string name(option->name);
      if (page != nullptr) return Usage(name + " goes once.");
      page = dbase::CodePageNamed(word);
      if (page == nullptr) {
        return Usage(name + " names no code page known here: " + EchoedWord(word) + ".");
      }
    }
  }
  options.names.assign(line.names.begin(), line.names.end());
  if (options.apply.check && options.apply.strict) {
    return Usage("--check and --strict go one at a time.");
  }
  if (options.apply.sourceCodePage != nullptr && options.apply.codePage == nullptr) {
    return Usage("--source-code-page goes with --code-page.");
  }
  const bool codePages = options.apply.codePage != nullptr;
  if (options.apply.json && !options.list && !options.apply.check) {
    return Usage("--json goes with --list or --check.");
  }
  if (options.list == options.structure.has_value()) {
    if (options.list) return Usage("--list and --structure go one at a time.");
    return Usage(codePages ? "--code-page goes with --structure."
                           : "--check, --strict, --deleted and --replace go with --structure.");
  }
  if (options.list) {
    if (options.apply.check || options.apply.strict || options.apply.replace ||
        options.deletedGiven) {
      return Usage("--check, --strict, --deleted and --replace go with --structure.");
    }
    // A listing writes nothing, in place or elsewhere.
    if (options.saves.inPlace) return Usage("--in-place goes with --structure or the editor.");
    if (codePages) return Usage("--code-page goes with --structure.");
    if (options.names.size() != 1) return Usage("--list takes one name: the Original table.");
    return std::nullopt;
  }
  if (const std::string mistake = InPlaceMistake(line); !mistake.empty()) return Usage(mistake);
  if (!options.saves.inPlace && options.names.size() != 2) {
    return Usage("--structure takes a file and two names: an Original and a New table.");
  }
  return std::nullopt;
}

}  // namespace

std::string InPlaceMistake(const process::CommandLine& line) {
  using process::OptionNamed;
  const bool inPlace = line.Given(OptionNamed("--in-place"));
  if (!inPlace && line.Given(OptionNamed("--no-backup")))
    return "--no-backup goes with --in-place.";
  if (inPlace && line.names.size() != 1)
    return "--in-place takes one name: the table to restructure.";
  return "";
}

void Say(const std::string& text) { std::fprintf(stderr, "fldcopy: %s\n", text.c_str()); }

std::string ShownName(std::string dosName) {
  std::replace(dosName.begin(), dosName.end(), pc::kBlankInName, ' ');
  return dosName;
}

bool WriteAll(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

int RunScripted(const process::CommandLine& line, char* program) {
  Options options;
  if (const std::optional<int> usage = ReadOptions(line, options)) return *usage;
  if (options.structure) {
    options.apply.structureName = *options.structure;
    if (!ReadStructureFile(options.apply.structureName, options.apply.structureText,
                           options.apply.structureFile)) {
      return kExitUsage;
    }
  }

  // A signal that ends the run removes the save's lock and temporary files first.
  const process::SignalGuard signals({.ending = commit::RemoveTemporaryFiles});
  HeadlessHost host(STDERR_FILENO);
  pc::Machine machine(host, pc::Adapter::VgaColour);
  driver::RunData run(machine);
  pc::DosResizeMemory(machine);
  driver::ClearScreen(run);
  // A New table is made in the spelling it was given, as the editor makes it. The tail holds
  // the names alone, as the editor's does: a word of an option (a structure file's name)
  // must never be taken for the New table's spelling.
  std::vector<char*> names = process::NameArguments(program, line);
  machine.dos.commandTail = pc::CommandTailOf(static_cast<int>(names.size() - 1), names.data());
  run.SourceName = DosName(options.names[0]);
  if (!options.list && !options.saves.inPlace) run.TargetName = DosName(options.names[1]);
  driver::NameTheSaves(run, options.saves);
  const int status = options.list ? ListStructure(run, options.apply.json)
                                  : ApplyStructure(run, options.apply, host);
  host.End(machine);
  return status;
}

}  // namespace script
