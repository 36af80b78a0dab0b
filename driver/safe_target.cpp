#include "driver/safe_target.h"

#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "pc/dos.h"

namespace driver {
namespace {

uint16_t CommitFile(pc::Machine& machine, const std::string& name) {
  uint16_t handle = 0;
  if (const uint16_t error = pc::DosOpen(machine, name, pc::kDosRead, handle)) return error;
  const uint16_t error = pc::DosCommit(machine, handle);
  pc::DosClose(machine, handle);
  return error;
}

bool Exists(pc::Machine& machine, const std::string& name) {
  std::string path;
  return pc::ResolveDosName(machine, name, false, path) == dos_codes::kOk;
}

// Sets an old file aside, under the name of one of this save's temporary files with .OLD:
// unique to the save, unless a crash left a file of that name, which is never replaced.
// Gives the name, empty when there is no such file. Only a file goes: a directory of the
// name refuses the save, as DOS refuses a file to take a directory's name.
uint16_t SetAside(pc::Machine& machine, const std::string& name, const std::string& temporary,
                  std::string& aside) {
  aside.clear();
  if (!Exists(machine, name)) return dos_codes::kOk;
  uint16_t handle = 0;
  if (const uint16_t error = pc::DosOpen(machine, name, pc::kDosRead, handle)) return error;
  pc::DosClose(machine, handle);
  const std::string newName = temporary.substr(0, temporary.find_last_of('.')) + ".OLD";
  if (Exists(machine, newName)) return dos_codes::kAccessDenied;
  if (const uint16_t error = pc::DosRename(machine, name, newName)) return error;
  aside = newName;
  return dos_codes::kOk;
}

}  // namespace

int16_t BeginSafeTarget(pc::Machine& machine, const std::string& targetName, SafeTarget& target) {
  target = SafeTarget{};
  if (!dbase::TableFileName(targetName, target.tableFile)) return dbase::kBadFileName;
  // "C:NEW.DBF" is in the current directory of drive C, and every drive letter here stands
  // for the one tree, so a drive alone leaves the directory empty.
  const size_t separator = target.tableFile.find_last_of("\\/");
  if (separator != std::string::npos) {
    target.directory = target.tableFile.substr(0, separator + 1);
  }
  // DOS refuses to create over a read-only file; the rename would not, so ask first.
  uint16_t handle = 0;
  const uint16_t error = pc::DosOpen(machine, target.tableFile, pc::kDosReadWrite, handle);
  if (error == dos_codes::kOk) pc::DosClose(machine, handle);
  if (error == dos_codes::kAccessDenied) return static_cast<int16_t>(error);
  return MakeTemporary(machine, target, target.tableTemp);
}

int16_t MakeTemporary(pc::Machine& machine, const SafeTarget& target, std::string& name) {
  uint16_t handle = 0;
  const uint16_t error = pc::DosCreateTemporary(machine, target.directory, handle, name);
  if (error != dos_codes::kOk) {
    name.clear();
    return static_cast<int16_t>(error);
  }
  pc::DosClose(machine, handle);
  return 0;
}

int16_t CommitSafeTarget(pc::Machine& machine, SafeTarget& target) {
  // The data first: a name must never stand for blocks that are not yet on the disk.
  if (const uint16_t error = CommitFile(machine, target.tableTemp))
    return static_cast<int16_t>(error);
  if (target.memoTemp.empty()) {
    const uint16_t error = pc::DosRename(machine, target.tableTemp, target.tableFile);
    if (error == dos_codes::kOk) target.tableTemp.clear();
    return static_cast<int16_t>(error);
  }
  if (const uint16_t error = CommitFile(machine, target.memoTemp))
    return static_cast<int16_t>(error);
  std::string tablePath;
  if (const uint16_t error = pc::ResolveDosName(machine, target.tableFile, true, tablePath)) {
    return static_cast<int16_t>(error);
  }
  // A table and the memo file beside it must always belong together, and the two cannot
  // be renamed in one step. So the old table and then its memo file leave their names,
  // the new memo file comes, and the new table comes last: a crash at any point leaves
  // under the target's name either the old table with its own memo file, or no table
  // (the old one and its memo file waiting under .OLD names), or the new table with its
  // memo file; never a table beside another's memo texts. Should the new table not come,
  // the old ones take their names back. Both files go under the names as the old table
  // spells them, so the two still match.
  const std::string memoFile = dbase::MemoFileName(tablePath, target.memoExtension);
  std::string tableAside, memoAside;
  uint16_t error = SetAside(machine, tablePath, target.tableTemp, tableAside);
  if (error == dos_codes::kOk) error = SetAside(machine, memoFile, target.memoTemp, memoAside);
  bool memoPlaced = false;
  if (error == dos_codes::kOk) error = pc::DosRename(machine, target.memoTemp, memoFile);
  if (error == dos_codes::kOk) {
    target.memoTemp.clear();
    memoPlaced = true;
    error = pc::DosRename(machine, target.tableTemp, tablePath);
  }
  if (error == dos_codes::kOk) {
    target.tableTemp.clear();
    if (!tableAside.empty()) pc::DosDelete(machine, tableAside);
    if (!memoAside.empty()) pc::DosDelete(machine, memoAside);
    return 0;
  }
  if (!memoAside.empty()) {
    pc::DosRename(machine, memoAside, memoFile);
  } else if (memoPlaced) {
    pc::DosDelete(machine, memoFile);
  }
  if (!tableAside.empty()) pc::DosRename(machine, tableAside, tablePath);
  return static_cast<int16_t>(error);
}

void AbandonSafeTarget(pc::Machine& machine, SafeTarget& target) {
  if (!target.tableTemp.empty()) pc::DosDelete(machine, target.tableTemp);
  if (!target.memoTemp.empty()) pc::DosDelete(machine, target.memoTemp);
  target.tableTemp.clear();
  target.memoTemp.clear();
}

}  // namespace driver
