#include "commit/table_commit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>
#include <string_view>

#include "commit/file_calls.h"
#include "commit/target_names.h"
#include "commit/temporary_files.h"
#include "dbase/code_pages.h"
#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "dos_codes/dos_case.h"
#include "pc/dos.h"
#include "pc/dos_failures.h"

namespace commit {
namespace {

// The data of a temporary file to the disk: a name must never stand for blocks that are not
// yet there.
uint16_t CommitData(pc::Machine& machine, int fd) {
  // EINVAL: a file system that has nothing to commit.
  if (Calls().fsync(fd) != 0 && errno != EINVAL) {
    return errno == ENOSPC || errno == EDQUOT ? dos_codes::kDiskFull
                                              : pc::DosErrorFromErrno(machine, errno, true);
  }
  return dos_codes::kOk;
}

// "C:NEW.DBF" is in the current directory of drive C, and every drive letter here stands
// for the one tree, so a drive alone leaves the directory empty.
std::string DirectoryOf(const std::string& name) {
  const size_t separator = name.find_last_of("\\/");
  return separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
}

// The directory a DOS directory name ("" the current one) stands for, opened.
uint16_t OpenDirectory(pc::Machine& machine, const std::string& name, int& fd) {
  std::string path = ".";
  if (!name.empty() && pc::ResolveDosName(machine, name, false, path) != dos_codes::kOk)
    return dos_codes::kPathNotFound;
  fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) return dos_codes::kOk;
  const uint16_t error = pc::DosErrorFromErrno(machine, errno, false);
  return error == dos_codes::kFileNotFound ? dos_codes::kPathNotFound : error;
}

// The table of a DOS name and the memo files beside it, as the files they are now.
std::vector<FileId> FilesOf(pc::Machine& machine, const std::string& tableName) {
  std::vector<FileId> files;
  std::string table;
  if (tableName.empty() || !dbase::TableFileName(tableName, table)) return files;
  std::vector<std::string> names{table};
  for (const char* extension : dbase::kMemoExtensions)
    names.push_back(dbase::MemoFileName(table, extension));
  for (const std::string& name : names) {
    std::string path;
    struct stat st;
    if (pc::ResolveDosName(machine, name, false, path) == dos_codes::kOk &&
        stat(path.c_str(), &st) == 0) {
      files.push_back({st.st_dev, st.st_ino});
    }
  }
  return files;
}

// The file under a name in the open directory, if there is one.
std::optional<FileId> FileAt(int directory, std::string_view name) {
  struct stat st;
  if (fstatat(directory, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

std::string Shown(const std::string& directoryName, const std::string& name) {
  return directoryName + name;
}

// A symbolic link whose file is not there: no file to replace, and none to keep.
bool LinkToNothing(int directory, const std::string& name) {
  struct stat st;
  return fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode) &&
         fstatat(directory, name.c_str(), &st, 0) != 0 && errno == ENOENT;
}

}  // namespace

TableCommit::TableCommit(pc::Machine& machine, CommitOptions options)
    : machine_(machine), options_(std::move(options)) {}

TableCommit::~TableCommit() { Abandon(); }

int TableCommit::TableDescriptor() const {
  return tableSlot_ < 0 ? -1 : TemporaryDescriptor(tableSlot_);
}

int16_t TableCommit::Begin(const std::string& targetName, const std::string& originalName,
                           const std::optional<InPlace>& inPlace) {
  Abandon();
  inPlace_ = inPlace;
  tableFile_.clear();
  told_.clear();
  problem_.clear();
  if (!dbase::TableFileName(targetName, tableFile_)) return dbase::kBadFileName;
  directoryName_ = DirectoryOf(tableFile_);
  if (const uint16_t error = OpenDirectory(machine_, directoryName_, directory_))
    return static_cast<int16_t>(error);
  const std::string typed(pc::LastPart(tableFile_));
  if (const int error = lock_.Take(directory_, typed, options_.lockWaitMilliseconds)) {
    if (error == kNotALockFile) {
      problem_ = "Error:  " + Shown(directoryName_, LockFileName(typed)) +
                 " can't lock the save.  Remove it and save again.";
      return static_cast<int16_t>(dos_codes::kAccessDenied);
    }
    return static_cast<int16_t>(error == EWOULDBLOCK
                                    ? dos_codes::kSharingViolation
                                    : pc::DosErrorFromErrno(machine_, error, true));
  }
  original_ = FilesOf(machine_, originalName);
  RecoverSwaps(machine_, directory_, directoryName_, typed, original_, told_);
  std::string tablePath;
  if (const uint16_t error = TargetPath(machine_, tableFile_, tablePath))
    return static_cast<int16_t>(error);
  table_ = std::string(pc::LastPart(tablePath));
  if (LinkToNothing(directory_, table_)) return LinkRefused(table_);
  // What the user agreed to replace is what is there now; a file that comes later is another's.
  tableThere_ = FileAt(directory_, table_);
  for (size_t i = 0; i < std::size(dbase::kMemoExtensions); ++i) {
    std::string memo;
    memoThere_[i].reset();
    if (pc::ResolveDosName(machine_,
                           directoryName_ + dbase::MemoFileName(table_, dbase::kMemoExtensions[i]),
                           false, memo) == dos_codes::kOk) {
      memoThere_[i] = FileAt(directory_, pc::LastPart(memo));
    }
  }
  std::string sidecar;
  sidecarThereAtBegin_.reset();
  if (pc::ResolveDosName(
          machine_, directoryName_ + dbase::MemoFileName(table_, dbase::kCodePageFileExtension),
          false, sidecar) == dos_codes::kOk) {
    sidecarThereAtBegin_ = FileAt(directory_, pc::LastPart(sidecar));
  }
  if (inPlace_ && inPlace_->backup) {
    // An older backup is replaced under the name it has, in any case; a new one is spelled
    // as the table spells its name, its .CPG file's as that file spells its own (a
    // shapefile's "d.cpg" beside "D.DBF" is kept as "D.cbk").
    BackupNames spelled = BackupNamesOf(table_);
    if (sidecarThereAtBegin_) spelled.sidecar = BackupSidecarOf(std::string(pc::LastPart(sidecar)));
    std::string* names[] = {&backup_.table, &backup_.memo, &backup_.sidecar};
    const std::string* asSpelled[] = {&spelled.table, &spelled.memo, &spelled.sidecar};
    for (size_t i = 0; i < std::size(names); ++i) {
      std::string there;
      *names[i] = pc::ResolveDosName(machine_, directoryName_ + *asSpelled[i], false, there) ==
                          dos_codes::kOk
                      ? std::string(pc::LastPart(there))
                      : *asSpelled[i];
      backupThere_[i] = FileAt(directory_, *names[i]);
    }
  }
  // DOS refuses to create over a read-only file; the rename would not, so ask first.
  uint16_t handle = 0;
  const uint16_t error = pc::DosOpen(machine_, tableFile_, pc::kDosReadWrite, handle);
  if (error == dos_codes::kOk) pc::DosClose(machine_, handle);
  if (error == dos_codes::kAccessDenied) return static_cast<int16_t>(error);
  return static_cast<int16_t>(CreateTemporary(machine_, directory_, directoryName_,
                                              options_.namedTemporaries, tableSlot_, tableName_));
}

int16_t TableCommit::AddMemo(const std::string& extension, uint16_t& handle) {
  memoExtension_ = extension;
  std::string name;
  if (const uint16_t error = CreateTemporary(machine_, directory_, directoryName_,
                                             options_.namedTemporaries, memoSlot_, name)) {
    memoSlot_ = -1;
    return static_cast<int16_t>(error);
  }
  return static_cast<int16_t>(
      pc::DosOpenDescriptor(machine_, TemporaryDescriptor(memoSlot_), pc::kDosWrite, handle));
}

int16_t TableCommit::AddSidecar(const std::string* text) {
  sidecar_ = true;
  if (sidecarSlot_ >= 0) DeleteTemporary(sidecarSlot_);
  sidecarSlot_ = -1;
  if (text == nullptr) return 0;
  std::string name;
  if (const uint16_t error = CreateTemporary(machine_, directory_, directoryName_,
                                             options_.namedTemporaries, sidecarSlot_, name)) {
    sidecarSlot_ = -1;
    return static_cast<int16_t>(error);
  }
  const int fd = TemporaryDescriptor(sidecarSlot_);
  for (size_t done = 0; done < text->size();) {
    const ssize_t put = Calls().write(fd, text->data() + done, text->size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      return static_cast<int16_t>(put == 0 || errno == ENOSPC || errno == EDQUOT
                                      ? dos_codes::kDiskFull
                                      : pc::DosErrorFromErrno(machine_, errno, true));
    }
    done += static_cast<size_t>(put);
  }
  return 0;
}

// The file under the sidecar's name now, found as DOS finds a name, in any case: its last
// part, or empty where there is none; false for a directory of the name, which refuses the
// save, as DOS refuses a file to take a directory's name.
bool TableCommit::FindSidecarThere() {
  sidecarThere_.clear();
  std::string path;
  if (pc::ResolveDosName(
          machine_, directoryName_ + dbase::MemoFileName(table_, dbase::kCodePageFileExtension),
          false, path) != dos_codes::kOk) {
    return true;
  }
  struct stat st {};
  const std::string old(pc::LastPart(path));
  if (fstatat(directory_, old.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
  if (S_ISDIR(st.st_mode)) return false;
  sidecarThere_ = old;
  return true;
}

int16_t TableCommit::Commit() {
  if (tableSlot_ < 0) return dos_codes::kInvalidHandle;
  SwapNames names;
  names.table = table_;
  if (sidecar_) {
    // A table named as its own sidecar would be replaced by it.
    const std::string sidecar = dbase::MemoFileName(table_, dbase::kCodePageFileExtension);
    if (dos_codes::SameIgnoringCase(sidecar, table_) ||
        (memoSlot_ >= 0 &&
         dos_codes::SameIgnoringCase(sidecar, dbase::MemoFileName(table_, memoExtension_))) ||
        !FindSidecarThere())
      return dos_codes::kAccessDenied;
    if (sidecarSlot_ >= 0) {
      if (const uint16_t error = CommitData(machine_, TemporaryDescriptor(sidecarSlot_)))
        return static_cast<int16_t>(error);
    }
    names.sidecars = true;
    // The new one keeps the spelling of the one it replaces (a shapefile's other files stay
    // as they are); only a new name is spelled as the table spells it.
    if (sidecarSlot_ >= 0) names.sidecar = sidecarThere_.empty() ? sidecar : sidecarThere_;
    names.oldSidecar = sidecarThere_;
  }
  if (const uint16_t error = CommitData(machine_, TemporaryDescriptor(tableSlot_)))
    return static_cast<int16_t>(error);
  if (memoSlot_ >= 0) {
    if (const uint16_t error = CommitData(machine_, TemporaryDescriptor(memoSlot_)))
      return static_cast<int16_t>(error);
    // Both files go under the names as the table spells them, so the two still match; the
    // old memo file is found as DOS finds a name, in any case.
    names.memo = dbase::MemoFileName(table_, memoExtension_);
    // A table named as its own memo file would be replaced by it.
    if (names.memo == names.table) return dos_codes::kAccessDenied;
    if (LinkToNothing(directory_, names.memo)) return LinkRefused(names.memo);
    std::string old;
    if (pc::ResolveDosName(machine_, directoryName_ + names.memo, false, old) == dos_codes::kOk) {
      // Only a file goes: a directory of the name refuses the save, as DOS refuses a file
      // to take a directory's name.
      uint16_t handle = 0;
      if (const uint16_t error = pc::DosOpen(machine_, old, pc::kDosRead, handle))
        return static_cast<int16_t>(error);
      pc::DosClose(machine_, handle);
      names.oldMemo = std::string(pc::LastPart(old));
    }
  }
  Replaceable replaceable{tableThere_,  std::nullopt,         std::nullopt,
                          std::nullopt, sidecarThereAtBegin_, std::nullopt};
  for (size_t i = 0; i < std::size(dbase::kMemoExtensions); ++i) {
    if (memoExtension_ == dbase::kMemoExtensions[i]) replaceable.oldMemo = memoThere_[i];
  }
  if (inPlace_) {
    names.inPlace = true;
    if (const uint16_t error = NameBackup(names, replaceable)) return static_cast<int16_t>(error);
  }
  SwapTrouble trouble;
  const uint16_t error = SwapPair(machine_, directory_, names, replaceable, tableSlot_, memoSlot_,
                                  sidecarSlot_, options_.seam, trouble);
  if (!trouble.keptIn.empty()) {
    const std::string kept = Shown(directoryName_, trouble.keptIn);
    problem_ = !trouble.inTheWay.empty() ? "Error:  " + Shown(directoryName_, trouble.inTheWay) +
                                               " is in the way: the pairs are in " + kept + "."
                                         : "Error #: " + std::to_string(error) +
                                               " occurred.  The tables are kept in " + kept + ".";
  } else if (!trouble.inTheWay.empty()) {
    problem_ = "Error:  " + Shown(directoryName_, trouble.inTheWay) +
               " came during the save.  The table is as it was.";
  }
  Abandon();
  return static_cast<int16_t>(error);
}

uint16_t TableCommit::NameBackup(SwapNames& names, Replaceable& replaceable) const {
  if (!inPlace_->backup) return dos_codes::kOk;
  // The backup may not take a name of the pair it keeps.
  for (const std::string* name : {&backup_.table, &backup_.memo, &backup_.sidecar}) {
    for (const std::string* own :
         {&names.table, &names.memo, &names.oldMemo, &names.sidecar, &names.oldSidecar}) {
      if (dos_codes::SameIgnoringCase(*name, *own)) return dos_codes::kAccessDenied;
    }
  }
  names.backupTable = backup_.table;
  names.backupMemo = backup_.memo;
  replaceable.backupTable = backupThere_[0];
  replaceable.backupMemo = backupThere_[1];
  if (names.sidecars) {
    names.backupSidecar = backup_.sidecar;
    replaceable.backupSidecar = backupThere_[2];
  }
  // The old table's memo file goes to the backup with it, also where no new one replaces it.
  if (names.memo.empty() && !inPlace_->memoExtension.empty()) {
    std::string old;
    if (pc::ResolveDosName(machine_,
                           directoryName_ + dbase::MemoFileName(table_, inPlace_->memoExtension),
                           false, old) == dos_codes::kOk) {
      names.oldMemo = std::string(pc::LastPart(old));
      for (size_t i = 0; i < std::size(dbase::kMemoExtensions); ++i) {
        if (inPlace_->memoExtension == dbase::kMemoExtensions[i])
          replaceable.oldMemo = memoThere_[i];
      }
    }
  }
  return dos_codes::kOk;
}

int16_t TableCommit::LinkRefused(const std::string& name) {
  problem_ =
      "Error:  " + Shown(directoryName_, name) + " links to nothing.  Remove it and save again.";
  return static_cast<int16_t>(dos_codes::kFileNotFound);
}

void TableCommit::Abandon() {
  if (tableSlot_ >= 0) DeleteTemporary(tableSlot_);
  if (memoSlot_ >= 0) DeleteTemporary(memoSlot_);
  if (sidecarSlot_ >= 0) DeleteTemporary(sidecarSlot_);
  tableSlot_ = memoSlot_ = sidecarSlot_ = -1;
  sidecar_ = false;
  tableName_.clear();
  lock_.Release();
  if (directory_ >= 0) close(directory_);
  directory_ = -1;
}

void RecoverCutSaves(pc::Machine& machine, const std::string& name, const std::string& originalName,
                     std::vector<std::string>& told) {
  const std::string directoryName = DirectoryOf(name);
  int directory = -1;
  if (OpenDirectory(machine, directoryName, directory) != dos_codes::kOk) return;
  RecoverSwaps(machine, directory, directoryName, std::string(), FilesOf(machine, originalName),
               told);
  close(directory);
}

}  // namespace commit
