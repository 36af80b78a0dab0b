// The program's main line: start-up, the command line, the checks before any work, loading
// the source's fields and the hand-over to the editor.
#include "driver/program.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "commit/table_commit.h"
#include "commit/target_names.h"
#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "dbase/table_traits.h"
#include "dos_codes/dos_case.h"
#include "driver/console_helpers.h"
#include "driver/field_load.h"
#include "pc/dos.h"
#include "screen/dos_checks.h"

namespace driver {
namespace {

const char kProceedQuestion[] = "Proceed anyway?   Press (Y)es or (N)o --> ";
const char kHelpPointer[] = "fldcopy --help shows what it does, its keys and where its manual is.";

// The drive or directory that will hold the target: "C:" from "C:NEW.DBF", "/data/" from
// "/data/new.dbf", "" (the current drive) for a bare name.
std::string TargetPlace(const std::string& target) {
  const size_t cut = target.find_last_of("\\/");
  if (cut != std::string::npos) return target.substr(0, cut + 1);
  if (target.size() >= 2 && target[1] == ':') return target.substr(0, 1);
  return "";
}

int64_t FileSize(RunData& run, const std::string& name) {
  uint16_t handle = 0;
  if (pc::DosOpen(run.machine, name, pc::kDosRead, handle) != dos_codes::kOk) return 0;
  uint64_t size = 0;
  if (pc::DosSeek(run.machine, handle, 0, pc::kSeekEnd, size) != dos_codes::kOk) size = 0;
  pc::DosClose(run.machine, handle);
  return static_cast<int64_t>(size);
}

// The file the table kit will open for a name: ".DBF" added when it has no extension.
std::string KitFile(const std::string& name) {
  std::string file;
  return dbase::TableFileName(name, file) ? file : name;
}

// A table comes with its memo file, and the program writes either dialect's (.DBT or
// .FPT) beside the New table: the checks look at the three files of each name.
constexpr size_t kPairFiles = 3;
std::array<std::string, kPairFiles> PairFiles(const std::string& tableFile) {
  return {tableFile, dbase::MemoFileName(tableFile, ".DBT"),
          dbase::MemoFileName(tableFile, ".FPT")};
}

// DOS refuses to create a file whose name has a wildcard in it, and one Original is read.
bool RefusedWildcard(RunData& run, const std::string& name, const char* which) {
  if (name.find_first_of("*?") == std::string::npos) return false;
  PrintLine(run, "Error:   " + name + " has a wildcard (* or ?).  Name one " + which + " file.");
  return true;
}

void PrintDevice(RunData& run, const std::string& file) {
  PrintLine(run, "Error:   " + file + " is a device or a pipe, not a file.  Can't continue.");
}

// An Original that is not there as a file: a directory or a device of that name is named
// for what it is.
void PrintNotFound(RunData& run, const std::string& sourceFile) {
  for (const std::string& name : {run.SourceName, sourceFile}) {
    if (screen::DirectoryExists(run.machine, name)) {
      PrintLine(run, "Error:   " + name + " is a directory, not a table.  Name the table in it.");
      return;
    }
    if (pc::DosIsDevice(run.machine, name)) {
      PrintDevice(run, name);
      return;
    }
  }
  PrintLine(run, "I can't find file: " + run.SourceName);
}

// Any file of the New pair that is a file of the Original pair (by identity: another
// case, another path, a link): writing it would destroy what is being read.
bool RefusedSameFile(RunData& run, const std::array<std::string, kPairFiles>& source,
                     const std::array<std::string, kPairFiles>& target) {
  for (size_t t = 0; t < kPairFiles; ++t) {
    for (size_t s = 0; s < kPairFiles; ++s) {
      if (!pc::DosSameFile(run.machine, target[t], source[s])) continue;
      const std::string& name = t == 0 ? run.TargetName : target[t];
      const char* what = s == 0 ? " is the Original file itself." : " is the Original's memo file.";
      PrintLine(run, "Error:   " + name + what + "  Choose another New name.");
      return true;
    }
  }
  return false;
}

// The Original's pair, its name past the wildcard check: the table is there as a file, and
// neither it nor a memo file of its name is a device.
Checks CheckOriginalPair(RunData& run, const std::array<std::string, kPairFiles>& source) {
  if (!screen::FileExists(run.machine, source[0])) {
    PrintNotFound(run, source[0]);
    return Checks::Refused;
  }
  for (const std::string& file : source) {
    if (pc::DosIsDevice(run.machine, file)) {
      PrintDevice(run, file);
      return Checks::Refused;
    }
  }
  return Checks::Pass;
}

// A memo file of the New name that is another table's: KEEP.DBT beside KEEP.DBF, for a New
// table KEEP.BAK (also KEEP.BAK saved in place, a backup whose own memo file is KEEP.TBK).
// The save would put its own texts there, and that table would lose its.
bool RefusedOthersMemoFile(RunData& run, const std::array<std::string, kPairFiles>& target,
                           const char* advice = "Choose another New name.") {
  // The New table itself is none other, also while another save swaps it in.
  const std::string table = dbase::MemoFileName(target[0], dbase::kTableExtension);
  if (dos_codes::SameIgnoringCase(table, target[0]) ||
      pc::DosSameFile(run.machine, table, target[0]) || !screen::FileExists(run.machine, table)) {
    return false;
  }
  for (size_t m = 1; m < kPairFiles; ++m) {
    if (!screen::FileExists(run.machine, target[m])) continue;
    int16_t handle = 0, status = 0, version = 3;
    dbase::OpenTable(run.kit, handle, status, table, version, dbase::kOpenToRead);
    if (status != 0) return false;
    dbase::CloseTable(run.kit, handle, status, dbase::kCloseAnyway);
    PrintLine(run, "Error:   " + target[m] + " is " + table + "'s memo file.  " + advice);
    return true;
  }
  return false;
}

std::string ExistingNewFile(RunData& run, const std::array<std::string, kPairFiles>& target) {
  if (screen::FileExists(run.machine, target[0])) return run.TargetName;
  for (size_t i = 1; i < kPairFiles; ++i) {
    if (screen::FileExists(run.machine, target[i])) return target[i];
  }
  return "";
}

// The bytes of the files that are there, 0 for one that is not.
int64_t FilesSize(RunData& run, std::span<const std::string> files) {
  int64_t size = 0;
  for (const std::string& file : files) size += FileSize(run, file);
  return size;
}

bool RefusedSpace(RunData& run, int64_t size, const std::string& what) {
  if (size <= screen::FreeDiskBytes(run.machine, TargetPlace(run.TargetName))) return false;
  PrintLine(run, "Sorry, there's not enough disk space" + what + ".");
  PrintLine(run, "We need a minimum of " + Digits(size) + " " + " bytes.");
  return true;
}

// The backup of a table saved in place takes three names beside it, which must be free for
// a file: neither the table's own files (a table named TABLE.BAK) nor a directory or a
// device. An older backup there is replaced.
bool RefusedBackup(RunData& run, const std::array<std::string, kPairFiles>& source) {
  const commit::BackupNames backup = commit::BackupNamesOf(source[0]);
  for (const std::string* name : {&backup.table, &backup.memo, &backup.sidecar}) {
    for (size_t s = 0; s < kPairFiles; ++s) {
      if (!pc::DosSameFile(run.machine, *name, source[s])) continue;
      const char* what = s == 0 ? " would be the table itself." : " would be its memo file.";
      PrintLine(run, "Error:   The backup " + *name + what + "  Give --no-backup.");
      return true;
    }
    if (screen::DirectoryExists(run.machine, *name)) {
      PrintLine(run,
                "Error:   The backup " + *name + " would replace a directory.  Move it first.");
      return true;
    }
    if (pc::DosIsDevice(run.machine, *name)) {
      PrintDevice(run, *name);
      return true;
    }
  }
  return false;
}

// In place, the one table: the Original as it is checked always, its backup's names, and
// room for a second copy of its pair beside it while the save writes the new one.
Checks CheckInPlace(RunData& run) {
  if (run.SourceName.empty()) {
    PrintLine(run, "Error:   You must enter a dBase file name:  the table to restructure.");
    PrintLine(run, "Syntax:  FLDCOPY   --in-place   Table.Dbf   <Enter>");
    if (!run.machine.host.ConsoleIsScreen()) PrintLine(run, kHelpPointer);
    return Checks::Refused;
  }
  if (const Checks original = CheckSource(run); original != Checks::Pass) return original;
  const auto source = PairFiles(KitFile(run.SourceName));
  if (RefusedOthersMemoFile(run, source, "Save it to a new name.")) {
    return Checks::Refused;
  }
  if (run.KeepBackup && RefusedBackup(run, source)) return Checks::Refused;
  if (RefusedSpace(run, FilesSize(run, source), " for a second copy of " + run.SourceName))
    return Checks::Refused;
  return Checks::Pass;
}

}  // namespace

std::string ExistingNewFile(RunData& run) {
  return ExistingNewFile(run, PairFiles(KitFile(run.TargetName)));
}

std::string ReplaceRefused(const std::string& existingFile) {
  return existingFile + " exists.  Give --replace to replace it.";
}

std::string NewPairFileThatIs(RunData& run, const pc::FileStamp& file) {
  const auto target = PairFiles(KitFile(run.TargetName));
  for (size_t i = 0; i < kPairFiles; ++i) {
    pc::FileStamp stamp;
    if (pc::DosFileStamp(run.machine, target[i], stamp) == dos_codes::kOk &&
        stamp.device == file.device && stamp.inode == file.inode) {
      return i == 0 ? run.TargetName : target[i];
    }
  }
  return "";
}

Checks CheckSource(RunData& run) {
  if (RefusedWildcard(run, run.SourceName, "Original")) return Checks::Refused;
  return CheckOriginalPair(run, PairFiles(KitFile(run.SourceName)));
}

Checks CheckNames(RunData& run, ExistingTarget existingTarget) {
  if (run.InPlace) return CheckInPlace(run);
  if (run.SourceName.empty() || run.TargetName.empty()) {
    PrintLine(run, "Error:   You must enter two dBase file names:  an Original and a New one.");
    PrintLine(run, "Syntax:  FLDCOPY   Original.Dbf   New.Dbf   <Enter>");
    // Read in a file or a pipe, where no screen came with it, the syntax points further.
    if (!run.machine.host.ConsoleIsScreen()) PrintLine(run, kHelpPointer);
    return Checks::Refused;
  }
  if (RefusedWildcard(run, run.SourceName, "Original") ||
      RefusedWildcard(run, run.TargetName, "New")) {
    return Checks::Refused;
  }
  const auto source = PairFiles(KitFile(run.SourceName));
  const auto target = PairFiles(KitFile(run.TargetName));
  if (const Checks original = CheckOriginalPair(run, source); original != Checks::Pass) {
    return original;
  }
  // A pipe or a device is no table: reading one could wait for ever or never end, and
  // writing one would hand a device the table.
  for (const std::string& file : target) {
    if (pc::DosIsDevice(run.machine, file)) {
      PrintDevice(run, file);
      return Checks::Refused;
    }
  }
  if (RefusedSameFile(run, source, target) || RefusedOthersMemoFile(run, target))
    return Checks::Refused;
  if (RefusedSpace(run, FileSize(run, source[0]), "")) return Checks::Refused;
  if (existingTarget != ExistingTarget::Ask) {
    const std::string file = ExistingNewFile(run, target);
    if (file.empty() || existingTarget == ExistingTarget::Replace) return Checks::Pass;
    PrintLine(run, ReplaceRefused(file));
    return Checks::Refused;
  }
  // The question is the user's to answer at the terminal, also when standard output
  // goes to a file.
  std::string key;
  for (std::string existing = ExistingNewFile(run, target); !existing.empty();
       existing = ExistingNewFile(run, target)) {
    AskLine(run, "");
    AskLine(run, existing + " exists.  Overwrite it or Quit?");
    AskLine(run, "");
    Ask(run, "Press:  (O)verwrite  or  (Q)uit  --> ");
    WaitKey(run, key);
    if (key == "O") break;
    if (key == "Q") return Checks::Quit;
    WarnBeep(run);
  }
  return Checks::Pass;
}

namespace {

// Where the load would ask whether to go on with a table it did not take whole, a run
// that may not ask refuses.
bool AnswerIsYes(RunData& run, bool mayAsk) {
  if (!mayAsk) {
    PrintLine(run, "Can't continue.  Ending.");
    return false;
  }
  AskLine(run, "");
  Ask(run, kProceedQuestion);
  std::string key;
  WaitKey(run, key);
  return key == "Y";
}

}  // namespace

void SplitWords(const std::string& text, const std::string& delimiters, std::string* slots,
                int slotCount) {
  int k = 1;
  size_t p = 0;  // where the current piece starts, from 0
  for (size_t i = 0; i < text.size(); ++i) {
    if (k > slotCount) break;
    if (delimiters.find(text[i]) != std::string::npos) {
      slots[k] = Trim(text.substr(p, i - p));
      if (!slots[k].empty()) {
        ++k;
        p = i + 1;
      }
    }
  }
  if (k > slotCount) k = slotCount;
  slots[k] = Trim(p < text.size() ? text.substr(p) : std::string());
}

bool LoadSource(RunData& run, bool mayAsk) {
  LoadFieldTable(run, run.SourceName, run.LoadStatus);
  if (run.LoadStatus != 0) {
    PrintLine(run, "");
    PrintLine(run, "");
    PrintLine(run, "");
    PrintLine(run, "Error #" + Digits(run.LoadStatus) + " occurred reading the dBase header of " +
                       run.SourceName);
    PrintLine(run, "");
    if (run.LoadStatus == dbase::kNotATable) {
      // A table of a later dialect that is not laid out as the kit reads it is named.
      if (const char* dialect = dbase::RefusedDialect(run.kit)) {
        PrintLine(run, "It is a " + std::string(dialect) +
                           " table laid out in a way this program can't read.");
      }
      PrintLine(run, "Invalid dBase DBF file!  Can't continue.  Ending.");
      PrintLine(run, "");
      return false;
    }
    if (!AnswerIsYes(run, mayAsk)) return false;
  }

  if (run.FieldCount > run.MaxFields) {
    run.FieldCount = run.MaxFields;
    PrintLine(run,
              "Your file has more fields than this version can handle:  " + Digits(run.MaxFields));
    // The table was not taken whole: a script that goes on would miss its last fields.
    if (!AnswerIsYes(run, mayAsk)) return false;
  }
  return true;
}

std::vector<std::string> FinishCutSaves(RunData& run) {
  std::vector<std::string> finished;
  for (const std::string* name : {&run.SourceName, &run.TargetName}) {
    if (!name->empty()) commit::RecoverCutSaves(run.machine, *name, run.SourceName, finished);
  }
  // Both tables in one directory: a journal that could not be finished is told once.
  std::vector<std::string> told;
  for (const std::string& line : finished) {
    if (std::find(told.begin(), told.end(), line) == told.end()) {
      PrintLine(run, line);
      told.push_back(line);
    }
  }
  return told;
}

void NameTheSaves(RunData& run, SaveWay way) {
  run.InPlace = way.inPlace;
  run.KeepBackup = way.inPlace && way.backup;
  if (!way.inPlace) return;
  // The table is its own New table, which the user asked to replace.
  run.TargetName = run.SourceName;
  run.MayReplaceTarget = true;
}

int RunFldcopy(pc::Machine& machine, FieldEditor editFields, SaveWay way) {
  RunData run(machine);
  pc::DosResizeMemory(machine);
  ClearScreen(run);
  ShowBanner(run);
  PrintLine(run, "");
  PrintLine(run, "");

  const std::string& tail = pc::DosCommandTail(machine);
  const size_t start = tail.find_first_not_of(" \t");
  const std::string line = Upper(start == std::string::npos ? std::string() : tail.substr(start));
  std::string words[4];
  SplitWords(line, " ", words, 3);
  run.SourceName = words[1];
  run.TargetName = words[2];
  NameTheSaves(run, way);

  // A save that a crash cut short beside either table is finished first, so that the
  // checks see the tables as they are to stay.
  const std::vector<std::string> cutSaves = FinishCutSaves(run);

  const Checks checks = CheckNames(run, ExistingTarget::Ask);
  if (checks != Checks::Pass) {
    PrintLine(run, "");
    PrintLine(run, "Ending....");
    WarnBeep(run);
    return checks == Checks::Quit ? kExitAsChosen : kExitFailed;
  }

  if (!LoadSource(run, true)) return kExitFailed;

  int16_t editorMode = 0;
  int16_t firstEditRow = 2;
  editFields(run, editorMode, firstEditRow);
  ClearScreen(run);
  // The editor's screen covered what the start told of a cut-short save (a save finished,
  // or files kept in a journal): it stays on the console the user sees after the run.
  for (const std::string& told : cutSaves) PrintLine(run, told);
  return run.LastSave.Failed() ? kExitFailed : kExitAsChosen;
}

}  // namespace driver
