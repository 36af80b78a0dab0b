// The program's main line: start-up, the command line, the checks before any work, loading
// the source's fields and the hand-over to the editor.
#include "driver/program.h"

#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "dbase/table_traits.h"
#include "driver/console_helpers.h"
#include "driver/field_load.h"
#include "pc/dos.h"
#include "screen/dos_checks.h"

namespace driver {
namespace {

const char kProceedQuestion[] = "Proceed anyway?   Press (Y)es or (N)o --> ";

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

}  // namespace

Checks CheckSource(RunData& run) {
  const std::string sourceFile = KitFile(run.SourceName);
  if (!screen::FileExists(run.machine, sourceFile)) {
    PrintLine(run, "I can't find file: " + run.SourceName);
    return Checks::Refused;
  }
  // A pipe or a device is no table: reading one could wait for ever or never end.
  for (const std::string& file : {sourceFile, dbase::MemoFileName(sourceFile, ".DBT"),
                                  dbase::MemoFileName(sourceFile, ".FPT")}) {
    if (pc::DosIsDevice(run.machine, file)) {
      PrintLine(run, "Error:   " + file + " is a device or a pipe, not a file.  Can't continue.");
      return Checks::Refused;
    }
  }
  return Checks::Pass;
}

Checks CheckNames(RunData& run, ExistingTarget existing) {
  if (run.SourceName.empty() || run.TargetName.empty()) {
    PrintLine(run, "Error:   You must enter two dBase file names:  an Original and a New one.");
    PrintLine(run, "Syntax:  FLDCOPY   Original.Dbf   New.Dbf   <Enter>");
    return Checks::Refused;
  }
  // DOS refuses to create a file whose name has a wildcard in it.
  if (run.TargetName.find_first_of("*?") != std::string::npos) {
    PrintLine(run, "Error:   " + run.TargetName + " has a wildcard (* or ?).  Name one New file.");
    return Checks::Refused;
  }
  const std::string sourceFile = KitFile(run.SourceName);
  const std::string targetFile = KitFile(run.TargetName);
  if (const Checks source = CheckSource(run); source != Checks::Pass) return source;
  if (pc::DosSameFile(run.machine, sourceFile, targetFile)) {
    PrintLine(run, "Error:   " + run.TargetName +
                       " is the Original file itself.  Choose another New name.");
    return Checks::Refused;
  }
  const int64_t size = FileSize(run, sourceFile);
  if (size > screen::FreeDiskBytes(run.machine, TargetPlace(run.TargetName))) {
    PrintLine(run, "Sorry, there's not enough disk space.");
    PrintLine(run, "We need a minimum of " + Digits(size) + " " + " bytes.");
    return Checks::Refused;
  }
  if (existing != ExistingTarget::Ask && screen::FileExists(run.machine, targetFile)) {
    if (existing == ExistingTarget::Replace) return Checks::Pass;
    PrintLine(run, run.TargetName + " exists.  Give --replace to replace it.");
    return Checks::Refused;
  }
  std::string key;
  while (screen::FileExists(run.machine, targetFile)) {
    PrintLine(run, "");
    PrintLine(run, run.TargetName + " exists.  Overwrite it or Quit?");
    PrintLine(run, "");
    PrintPrompt(run, "Press:  (O)verwrite  or  (Q)uit  --> ");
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
  PrintPrompt(run, kProceedQuestion);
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
  if (run.LoadStatus == kNameTooLong) {
    PrintLine(run, "");
    PrintLine(run, "Field " + run.LongFieldName + " of " + run.SourceName + " has a name of " +
                       Digits(static_cast<int64_t>(run.LongFieldName.size())) +
                       " characters; the field list holds names of up to " + Digits(kRowNameBytes) +
                       ".");
    PrintLine(run, "Can't continue.  Ending.");
    PrintLine(run, "");
    return false;
  }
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
    PrintLine(run, "");
    if (!AnswerIsYes(run, mayAsk)) return false;
  }

  if (run.FieldCount > run.MaxFields) {
    run.FieldCount = run.MaxFields;
    PrintLine(run,
              "Your file has more fields than this version can handle:  " + Digits(run.MaxFields));
    PrintLine(run, "");
    // The table was not taken whole: a script that goes on would miss its last fields.
    if (!AnswerIsYes(run, mayAsk)) return false;
  }
  return true;
}

int RunFldcopy(pc::Machine& machine, FieldEditor editFields) {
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
  return run.SaveStatus == 0 ? kExitAsChosen : kExitFailed;
}

}  // namespace driver
