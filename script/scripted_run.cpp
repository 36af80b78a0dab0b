#include "script/scripted_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/console_helpers.h"
#include "driver/run_data.h"
#include "driver/text.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "script/headless_host.h"
#include "script/scripted_steps.h"
#include "script/signal_guard.h"

namespace script {

const char kScriptedUsage[] =
    "Without the editor:\n"
    "  --list ORIGINAL.DBF   print the structure of ORIGINAL.DBF, one field a line\n"
    "  --structure FILE      make NEW.DBF with the structure in FILE (- is standard\n"
    "                        input) and copy the records into it as F2 does\n"
    "  --check               with --structure: read every record, print what a save\n"
    "                        would change (exit status 3 if anything), write nothing\n"
    "  --strict              with --structure: save only if no value would change,\n"
    "                        else write nothing (exit status 3)\n"
    "  --deleted=keep|drop   keep (the default) the marks of deleted records, or\n"
    "                        drop them: every record becomes an ordinary one\n"
    "  --replace             replace an existing NEW.DBF (else the run refuses)\n"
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

namespace {

constexpr std::string_view kList = "--list";
constexpr std::string_view kStructure = "--structure";
constexpr std::string_view kCheck = "--check";
constexpr std::string_view kStrict = "--strict";
constexpr std::string_view kDeleted = "--deleted=";
constexpr std::string_view kReplace = "--replace";
constexpr std::string_view kStandardInput = "-";

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

int Usage(const std::string& what) {
  Say(what + "  (fldcopy --help shows the options)");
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

bool ReadAll(int fd, std::string& text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// The structure file's text; false, having said why, when it cannot be read.
bool ReadStructureFile(const std::string& name, std::string& text) {
  if (name == kStandardInput) {
    if (ReadAll(STDIN_FILENO, text)) return true;
  } else {
    const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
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

struct Options {
  bool list = false;
  std::optional<std::string> structure;
  bool deletedGiven = false;
  ApplyOptions apply;
  std::vector<std::string> names;
};

// The options and names; a usage error's exit status when they do not make a run.
std::optional<int> ReadOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!StartsWith(arg, "--")) {
      options.names.emplace_back(arg);
    } else if (arg == kList) {
      options.list = true;
    } else if (arg == kStructure || StartsWith(arg, std::string(kStructure) + "=")) {
      // A second structure would silently stand for the first.
      if (options.structure) return Usage("--structure goes once.");
      if (arg != kStructure) {
        options.structure = std::string(arg.substr(kStructure.size() + 1));
      } else if (i + 1 < argc) {
        options.structure = argv[++i];
      } else {
        return Usage("--structure needs a file name (- for standard input).");
      }
    } else if (arg == kCheck) {
      options.apply.check = true;
    } else if (arg == kStrict) {
      options.apply.strict = true;
    } else if (arg == kReplace) {
      options.apply.replace = true;
    } else if (StartsWith(arg, kDeleted)) {
      const std::string_view choice = arg.substr(kDeleted.size());
      if (choice != "keep" && choice != "drop") {
        return Usage("--deleted takes keep or drop, not " + std::string(choice) + ".");
      }
      options.deletedGiven = true;
      options.apply.keepDeleted = choice == "keep";
    } else {
      return Usage("unknown option " + std::string(arg) + ".");
    }
  }
  if (options.apply.check && options.apply.strict) {
    return Usage("--check and --strict go one at a time.");
  }
  if (options.list == options.structure.has_value()) {
    return Usage(options.list ? "--list and --structure go one at a time."
                              : "--check, --strict, --deleted and --replace go with --structure.");
  }
  if (options.list) {
    if (options.apply.check || options.apply.strict || options.apply.replace ||
        options.deletedGiven) {
      return Usage("--check, --strict, --deleted and --replace go with --structure.");
    }
    if (options.names.size() != 1) return Usage("--list takes one name: the Original table.");
    return std::nullopt;
  }
  if (options.names.size() != 2) {
    return Usage("--structure takes a file and two names: an Original and a New table.");
  }
  return std::nullopt;
}

}  // namespace

void Say(const std::string& text) { std::fprintf(stderr, "fldcopy: %s\n", text.c_str()); }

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

int RunScripted(int argc, char** argv) {
  Options options;
  if (const std::optional<int> usage = ReadOptions(argc, argv, options)) return *usage;
  if (options.structure) {
    options.apply.structureName = *options.structure;
    if (!ReadStructureFile(options.apply.structureName, options.apply.structureText)) {
      return kExitUsage;
    }
  }

  const SignalGuard signals;
  HeadlessHost host(STDERR_FILENO);
  pc::Machine machine(host, pc::Adapter::VgaColour);
  driver::RunData run(machine);
  pc::DosResizeMemory(machine);
  driver::ClearScreen(run);
  // A New table is made in the spelling it was given, as the editor makes it.
  machine.dos.commandTail = pc::CommandTailOf(argc, argv);
  run.SourceName = DosName(options.names[0]);
  if (!options.list) run.TargetName = DosName(options.names[1]);
  const int status = options.list ? ListStructure(run) : ApplyStructure(run, options.apply);
  host.End(machine);
  return status;
}

}  // namespace script
