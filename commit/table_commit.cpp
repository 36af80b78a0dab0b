#include "commit/table_commit.h"

#include <unistd.h>

#include <cerrno>

#include "commit/target_names.h"
#include "commit/temporary_files.h"
#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "pc/dos.h"
#include "pc/dos_failures.h"

namespace commit {
namespace {

// The data of a temporary file to the disk: a name must never stand for blocks that are not
// yet there.
uint16_t CommitData(pc::Machine& machine, int fd) {
  if (fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    return errno == ENOSPC || errno == EDQUOT ? dos_codes::kDiskFull
                                              : pc::DosErrorFromErrno(machine, errno, true);
  }
  return dos_codes::kOk;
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

TableCommit::TableCommit(pc::Machine& machine, bool namedTemporaries)
    : machine_(machine), namedTemporaries_(namedTemporaries) {}

TableCommit::~TableCommit() { Abandon(); }

int TableCommit::TableDescriptor() const {
  return tableSlot_ < 0 ? -1 : TemporaryDescriptor(tableSlot_);
}

int16_t TableCommit::Begin(const std::string& targetName) {
  Abandon();
  tableFile_.clear();
  directory_.clear();
  if (!dbase::TableFileName(targetName, tableFile_)) return dbase::kBadFileName;
  // "C:NEW.DBF" is in the current directory of drive C, and every drive letter here stands
  // for the one tree, so a drive alone leaves the directory empty.
  const size_t separator = tableFile_.find_last_of("\\/");
  if (separator != std::string::npos) directory_ = tableFile_.substr(0, separator + 1);
  // DOS refuses to create over a read-only file; the rename would not, so ask first.
  uint16_t handle = 0;
  const uint16_t error = pc::DosOpen(machine_, tableFile_, pc::kDosReadWrite, handle);
  if (error == dos_codes::kOk) pc::DosClose(machine_, handle);
  if (error == dos_codes::kAccessDenied) return static_cast<int16_t>(error);
  return static_cast<int16_t>(
      CreateTemporary(machine_, directory_, namedTemporaries_, tableSlot_, tableName_));
}

int16_t TableCommit::AddMemo(const std::string& extension, uint16_t& handle) {
  memoExtension_ = extension;
  if (const uint16_t error =
          CreateTemporary(machine_, directory_, namedTemporaries_, memoSlot_, memoName_)) {
    memoSlot_ = -1;
    return static_cast<int16_t>(error);
  }
  return static_cast<int16_t>(
      pc::DosOpenDescriptor(machine_, TemporaryDescriptor(memoSlot_), pc::kDosWrite, handle));
}

int16_t TableCommit::Commit() {
  if (tableSlot_ < 0) return dos_codes::kInvalidHandle;
  if (const uint16_t error = CommitData(machine_, TemporaryDescriptor(tableSlot_)))
    return static_cast<int16_t>(error);
  std::string tablePath;
  if (const uint16_t error = TargetPath(machine_, tableFile_, tablePath))
    return static_cast<int16_t>(error);
  if (memoSlot_ < 0) {
    const uint16_t error = PlaceTemporary(machine_, tableSlot_, tablePath);
    if (error == dos_codes::kOk) tableSlot_ = -1;
    return static_cast<int16_t>(error);
  }
  if (const uint16_t error = CommitData(machine_, TemporaryDescriptor(memoSlot_)))
    return static_cast<int16_t>(error);
  // A table and the memo file beside it must always belong together, and the two cannot
  // be renamed in one step. So the old table and then its memo file leave their names,
  // the new memo file comes, and the new table comes last: a crash at any point leaves
  // under the target's name either the old table with its own memo file, or no table
  // (the old one and its memo file waiting under .OLD names), or the new table with its
  // memo file; never a table beside another's memo texts. Should the new table not come,
  // the old ones take their names back. Both files go under the names as the old table
  // spells them, so the two still match.
  const std::string memoFile = dbase::MemoFileName(tablePath, memoExtension_);
  std::string memoPath;
  std::string tableAside, memoAside;
  uint16_t error = SetAside(machine_, tablePath, tableName_, tableAside);
  if (error == dos_codes::kOk) {
    error = SetAside(machine_, memoFile, memoName_, memoAside);
  }
  bool memoPlaced = false;
  if (error == dos_codes::kOk) error = pc::ResolveDosName(machine_, memoFile, true, memoPath);
  if (error == dos_codes::kOk) error = PlaceTemporary(machine_, memoSlot_, memoPath);
  if (error == dos_codes::kOk) {
    memoSlot_ = -1;
    memoPlaced = true;
    error = PlaceTemporary(machine_, tableSlot_, tablePath);
  }
  if (error == dos_codes::kOk) {
    tableSlot_ = -1;
    if (!tableAside.empty()) pc::DosDelete(machine_, tableAside);
    if (!memoAside.empty()) pc::DosDelete(machine_, memoAside);
    return 0;
  }
  if (!memoAside.empty()) {
    pc::DosRename(machine_, memoAside, memoFile);
  } else if (memoPlaced) {
    pc::DosDelete(machine_, memoFile);
  }
  if (!tableAside.empty()) pc::DosRename(machine_, tableAside, tablePath);
  return static_cast<int16_t>(error);
}

void TableCommit::Abandon() {
  if (tableSlot_ >= 0) DeleteTemporary(tableSlot_);
  if (memoSlot_ >= 0) DeleteTemporary(memoSlot_);
  tableSlot_ = memoSlot_ = -1;
  tableName_.clear();
  memoName_.clear();
}

}  // namespace commit
