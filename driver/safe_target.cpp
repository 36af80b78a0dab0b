#include "driver/safe_target.h"

#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "pc/dos.h"

namespace driver {
namespace {

bool HasLowerCase(const std::string& text, size_t from) {
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') return true;
  }
  return false;
}

// The memo file that goes with a table file: its base name with .DBT (.FPT for FoxPro),
// in the case of the table's own extension, since dBase looks for it beside the table by
// that name.
std::string MemoPathFor(const std::string& tablePath, std::string extension) {
  const size_t slash = tablePath.find_last_of('/');
  const size_t partStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = tablePath.find_last_of('.');
  if (dot == std::string::npos || dot < partStart) dot = tablePath.size();
  if (HasLowerCase(tablePath, dot)) {
    for (char& c : extension) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return tablePath.substr(0, dot) + extension;
}

uint16_t CommitFile(pc::Machine& machine, const std::string& name) {
  uint16_t handle = 0;
  if (const uint16_t error = pc::DosOpen(machine, name, pc::kDosRead, handle)) return error;
  const uint16_t error = pc::DosCommit(machine, handle);
  pc::DosClose(machine, handle);
  return error;
}

// The name an old table waits under while its memo file is replaced: the table
// temporary's own name with .OLD, unique to this save.
std::string AsideName(const std::string& tableTemp) {
  return tableTemp.substr(0, tableTemp.find_last_of('.')) + ".OLD";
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
  if (error == pc::kDosOk) pc::DosClose(machine, handle);
  if (error == pc::kDosAccessDenied) return static_cast<int16_t>(error);
  return MakeTemporary(machine, target, target.tableTemp);
}

int16_t MakeTemporary(pc::Machine& machine, const SafeTarget& target, std::string& name) {
  uint16_t handle = 0;
  const uint16_t error = pc::DosCreateTemporary(machine, target.directory, handle, name);
  if (error != pc::kDosOk) {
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
    if (error == pc::kDosOk) target.tableTemp.clear();
    return static_cast<int16_t>(error);
  }
  if (const uint16_t error = CommitFile(machine, target.memoTemp))
    return static_cast<int16_t>(error);
  std::string tablePath;
  if (const uint16_t error = pc::ResolveDosName(machine, target.tableFile, true, tablePath)) {
    return static_cast<int16_t>(error);
  }
  // A table and the memo file beside it must always belong together, and the two cannot
  // be renamed in one step. So the old table leaves its name first, the new memo file
  // replaces the old one, and the new table comes last: a crash at any point leaves
  // under the target's name either the old table with its own memo file, or no table
  // (the old one waiting under the .OLD name), or the new table with its memo file;
  // never a table beside another's memo texts.
  std::string aside, existing;
  if (pc::ResolveDosName(machine, target.tableFile, false, existing) == pc::kDosOk) {
    aside = AsideName(target.tableTemp);
    if (const uint16_t error = pc::DosRename(machine, target.tableFile, aside)) {
      return static_cast<int16_t>(error);
    }
  }
  uint16_t error =
      pc::DosRename(machine, target.memoTemp, MemoPathFor(tablePath, target.memoExtension));
  if (error == pc::kDosOk) {
    target.memoTemp.clear();
    error = pc::DosRename(machine, target.tableTemp, target.tableFile);
  }
  if (error == pc::kDosOk) {
    target.tableTemp.clear();
    if (!aside.empty()) pc::DosDelete(machine, aside);
  } else if (!aside.empty()) {
    pc::DosRename(machine, aside, target.tableFile);  // the old table takes its name back
  }
  return static_cast<int16_t>(error);
}

void AbandonSafeTarget(pc::Machine& machine, SafeTarget& target) {
  if (!target.tableTemp.empty()) pc::DosDelete(machine, target.tableTemp);
  if (!target.memoTemp.empty()) pc::DosDelete(machine, target.memoTemp);
  target.tableTemp.clear();
  target.memoTemp.clear();
}

}  // namespace driver
