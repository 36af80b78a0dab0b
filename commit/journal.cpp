#include "commit/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "commit/file_calls.h"
#include "commit/own_names.h"
#include "commit/pair_lock.h"
#include "commit/target_names.h"
#include "dbase/code_pages.h"
#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "dos_codes/dos_case.h"
#include "dos_codes/dos_codes.h"

namespace commit {
namespace {

// Three names of up to 255 bytes, each ended by a zero byte; in place, five; and where the
// swap keeps the sidecars, three more.
constexpr size_t kPairNames = 3;
constexpr size_t kInPlaceNames = 5;
constexpr size_t kSidecarNames = 3;
constexpr size_t kMostNames = (kInPlaceNames + kSidecarNames) * 256;

// Opens an entry of the journal for reading, never waiting: only a regular file opens.
int OpenEntry(int journal, const char* name, struct stat& st) {
  const int fd = openat(journal, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

// A table held by its descriptor, for the kit to open and read alone.
class HeldTable : public dbase::TableFiles {
 public:
  explicit HeldTable(int fd) : fd_(fd) {}
  uint16_t Open(const std::string&, uint16_t&) override { return dos_codes::kAccessDenied; }
  uint16_t OpenToRead(const std::string&, uint16_t& handle) override {
    handle = kHandle;
    return dos_codes::kOk;
  }
  uint16_t Create(const std::string&, dbase::CreateHow, uint16_t&) override {
    return dos_codes::kAccessDenied;
  }
  uint16_t Read(uint16_t, uint64_t offset, void* buffer, uint32_t count, uint32_t& done) override {
    done = 0;
    while (done < count) {
      const ssize_t got = pread(fd_, static_cast<char*>(buffer) + done, count - done,
                                static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return dos_codes::FromErrno(errno, false);
      if (got == 0) break;
      done += static_cast<uint32_t>(got);
    }
    return dos_codes::kOk;
  }
  uint16_t Write(uint16_t, uint64_t, const void*, uint32_t, uint32_t& done) override {
    done = 0;
    return dos_codes::kAccessDenied;
  }
  uint16_t Size(uint16_t, uint64_t& size) override {
    struct stat st;
    if (fstat(fd_, &st) != 0) return dos_codes::FromErrno(errno, false);
    size = static_cast<uint64_t>(st.st_size);
    return dos_codes::kOk;
  }
  uint16_t Truncate(uint16_t, uint64_t) override { return dos_codes::kAccessDenied; }
  uint16_t Close(uint16_t) override { return dos_codes::kOk; }
  void Today(uint16_t& year, uint8_t& month, uint8_t& day) override {
    year = 1980;
    month = day = 1;
  }
  const char* Environment(const char* name) override { return std::getenv(name); }

 private:
  static constexpr uint16_t kHandle = 5;
  int fd_;
};

// Whether the file opens as a table, and whether that table has memo fields.
bool OpensAsTable(int fd, bool& memoFields) {
  HeldTable files(fd);
  dbase::TableKit kit(files);
  int16_t handle = 0, status = 0, version = 3;
  dbase::OpenTable(kit, handle, status, "NEW-TABLE.DBF", version, dbase::kOpenToRead);
  if (status != 0) return false;
  dbase::TableTraits traits;
  dbase::GetTableTraits(kit, handle, status, traits);
  const bool read = status == 0;
  memoFields = traits.memoFields;
  dbase::CloseTable(kit, handle, status, dbase::kCloseAnyway);
  return read;
}

bool IsLastPart(const std::string& name) {
  return !name.empty() && name.size() < 256 && name.find('/') == std::string::npos && name != "." &&
         name != "..";
}

// A memo file's name for the table, as the table spells it, in any case.
bool MemoNameOf(const std::string& table, const std::string& memo) {
  return std::any_of(std::begin(dbase::kMemoExtensions), std::end(dbase::kMemoExtensions),
                     [&](const char* extension) {
                       return dos_codes::SameIgnoringCase(memo,
                                                          dbase::MemoFileName(table, extension));
                     });
}

// The sidecars' names: the new one's and the old one's the table's in any case (the new
// one spelled as the old one, or as the table spells it), the backup's as its backup's
// names are, in any case, and only where there is a backup; none of them a name of the
// pair's or of its backup's.
bool SidecarsOfThePair(const SwapNames& names) {
  const std::string own = dbase::MemoFileName(names.table, dbase::kCodePageFileExtension);
  if (!names.sidecar.empty() && !dos_codes::SameIgnoringCase(names.sidecar, own)) return false;
  if (!names.oldSidecar.empty() && !dos_codes::SameIgnoringCase(names.oldSidecar, own))
    return false;
  if (names.KeepsBackup() != !names.backupSidecar.empty()) return false;
  if (names.KeepsBackup() &&
      (!IsLastPart(names.backupSidecar) ||
       !dos_codes::SameIgnoringCase(names.backupSidecar, BackupNamesOf(names.table).sidecar))) {
    return false;
  }
  for (const std::string* other :
       {&names.table, &names.memo, &names.oldMemo, &names.backupTable, &names.backupMemo}) {
    if (dos_codes::SameIgnoringCase(own, *other) ||
        (!names.backupSidecar.empty() && dos_codes::SameIgnoringCase(names.backupSidecar, *other)))
      return false;
  }
  return true;
}

// The names of one pair, as a swap writes them: a table, the memo file as the table spells
// it, and the old memo file of that name in any case; in place, its backup's as the table
// spells them, or none.
bool NamesOfOnePair(const SwapNames& names) {
  if (!IsLastPart(names.table) || IsOwnName(names.table.c_str())) return false;
  // The lock file is no table: a save of that name would lock the table itself.
  if (dos_codes::SameIgnoringCase(LockFileName(names.table), names.table)) return false;
  if (names.KeepsBackup() || !names.backupMemo.empty()) {
    // As an older backup spells them, in any case.
    const BackupNames backup = BackupNamesOf(names.table);
    if (!dos_codes::SameIgnoringCase(names.backupTable, backup.table) ||
        !dos_codes::SameIgnoringCase(names.backupMemo, backup.memo) ||
        !IsLastPart(names.backupTable) || !IsLastPart(names.backupMemo)) {
      return false;
    }
  }
  if (names.sidecars && !SidecarsOfThePair(names)) return false;
  if (names.memo.empty()) {
    return names.oldMemo.empty() || (names.KeepsBackup() && MemoNameOf(names.table, names.oldMemo));
  }
  if (std::none_of(std::begin(dbase::kMemoExtensions), std::end(dbase::kMemoExtensions),
                   [&](const char* extension) {
                     return names.memo == dbase::MemoFileName(names.table, extension);
                   })) {
    return false;
  }
  return names.oldMemo.empty() || dos_codes::SameIgnoringCase(names.oldMemo, names.memo);
}

bool ReadNames(int journal, SwapNames& names) {
  struct stat st;
  const int fd = OpenEntry(journal, kNames, st);
  if (fd < 0) return false;
  char bytes[kMostNames + 1];
  ssize_t got = 0;
  if (st.st_nlink == 1 && st.st_uid == geteuid() && st.st_size <= static_cast<off_t>(kMostNames))
    got = pread(fd, bytes, sizeof bytes, 0);
  close(fd);
  if (got <= 0 || got > static_cast<ssize_t>(kMostNames) || bytes[got - 1] != '\0') return false;
  std::string parts[kInPlaceNames + kSidecarNames];
  size_t part = 0, start = 0;
  for (size_t i = 0; i < static_cast<size_t>(got); ++i) {
    if (bytes[i] != '\0') continue;
    if (part == std::size(parts)) return false;  // more than the most a swap writes
    parts[part++].assign(bytes + start, i - start);
    start = i + 1;
  }
  names.sidecars = part == kPairNames + kSidecarNames || part == kInPlaceNames + kSidecarNames;
  const size_t pair = names.sidecars ? part - kSidecarNames : part;
  if (pair != kPairNames && pair != kInPlaceNames) return false;
  names.inPlace = pair == kInPlaceNames;
  std::string* named[] = {&names.table, &names.memo, &names.oldMemo, &names.backupTable,
                          &names.backupMemo};
  for (size_t i = 0; i < pair; ++i) *named[i] = std::move(parts[i]);
  if (names.sidecars) {
    names.sidecar = std::move(parts[pair]);
    names.oldSidecar = std::move(parts[pair + 1]);
    names.backupSidecar = std::move(parts[pair + 2]);
  }
  return NamesOfOnePair(names);
}

// A NAMES made but not yet written when its save stopped: nothing in it, or, after a power
// cut that kept its length and not its bytes, zero bytes. (It is written in one write of
// at most kMostNames bytes, so no part of its names is ever there alone.)
bool NamesUnwritten(int journal) {
  struct stat st;
  const int fd = OpenEntry(journal, kNames, st);
  if (fd < 0) return false;
  char bytes[kMostNames + 1];
  ssize_t got = -1;
  if (st.st_nlink == 1 && st.st_uid == geteuid() && st.st_size <= static_cast<off_t>(kMostNames))
    got = pread(fd, bytes, sizeof bytes, 0);
  close(fd);
  return got >= 0 && got <= static_cast<ssize_t>(kMostNames) &&
         std::all_of(bytes, bytes + got, [](char c) { return c == '\0'; });
}

// Whether `name` in the directory is the file `st` describes.
bool Holds(int directory, const std::string& name, const struct stat& st) {
  struct stat there;
  return !name.empty() && fstatat(directory, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
         there.st_dev == st.st_dev && there.st_ino == st.st_ino;
}

// A new file of the journal is linked there alone, or there and under its own name once
// the swap put it there.
bool LinkedAsMade(int directory, const std::string& placed, const struct stat& st) {
  return st.st_nlink == 1 || (st.st_nlink == 2 && Holds(directory, placed, st));
}

// The entries of the journal: only the swap's, each a regular file linked as the swap
// links it (and MOVES, empty, where it moves them); NAMES alone (or nothing) in
// `onlyNames`.
bool EntriesAreTheSwaps(int directory, int journal, const SwapNames& names, bool& onlyNames) {
  onlyNames = true;
  for (const std::string& name : EntryNames(journal)) {
    if (name == kNames) continue;
    if (name == kMoves) {
      // Empty, and a regular file of one link.
      struct stat st;
      if (fstatat(journal, kMoves, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
          st.st_nlink != 1 || st.st_size != 0) {
        onlyNames = false;
        return false;
      }
      continue;
    }
    onlyNames = false;
    const bool newTable = name == kNewTable, newMemo = name == kNewMemo;
    const bool oldTable = name == kOldTable, oldMemo = name == kOldMemo;
    const bool older = name == kOlderTable || name == kOlderMemo;
    const bool newSidecar = name == kNewSidecar, oldSidecar = name == kOldSidecar;
    const bool olderSidecar = name == kOlderSidecar;
    if (!newTable && !newMemo && !oldTable && !oldMemo && !older && !newSidecar && !oldSidecar &&
        !olderSidecar) {
      return false;
    }
    if ((newMemo || oldMemo) && names.memo.empty()) return false;
    if (oldMemo && names.oldMemo.empty()) return false;
    if (older && !names.KeepsBackup()) return false;
    if ((newSidecar && names.sidecar.empty()) || (oldSidecar && names.oldSidecar.empty()) ||
        (olderSidecar && names.backupSidecar.empty())) {
      return false;
    }
    // An old file is whatever stood under the name, a link to elsewhere too.
    const bool old = oldTable || oldMemo || older || oldSidecar || olderSidecar;
    struct stat st;
    if (fstatat(journal, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !(S_ISREG(st.st_mode) || (old && S_ISLNK(st.st_mode)))) {
      return false;
    }
    if (newTable && !LinkedAsMade(directory, names.table, st)) return false;
    if (newMemo && !LinkedAsMade(directory, names.memo, st)) return false;
    if (newSidecar && !LinkedAsMade(directory, names.sidecar, st)) return false;
  }
  return true;
}

}  // namespace

int WriteNames(int journal, const SwapNames& names) {
  const int fd =
      Calls().openat(journal, kNames, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  std::string bytes;
  for (const std::string* name :
       {&names.table, &names.memo, &names.oldMemo, &names.backupTable, &names.backupMemo,
        &names.sidecar, &names.oldSidecar, &names.backupSidecar}) {
    const bool backup = name == &names.backupTable || name == &names.backupMemo;
    const bool sidecar =
        name == &names.sidecar || name == &names.oldSidecar || name == &names.backupSidecar;
    if ((backup && !names.inPlace) || (sidecar && !names.sidecars)) continue;
    bytes += *name;
    bytes += '\0';
  }
  int error = 0;
  const ssize_t put = Calls().write(fd, bytes.data(), bytes.size());
  if (put != static_cast<ssize_t>(bytes.size())) {
    error = put < 0 ? errno : EIO;
  } else if (Calls().fsync(fd) != 0) {
    error = errno;
  }
  close(fd);
  return error;
}

JournalFound ReadJournal(int directory, int journal, SwapNames& names) {
  names = {};
  const bool named = ReadNames(journal, names);
  bool onlyNames = false;
  const bool entries = EntriesAreTheSwaps(directory, journal, names, onlyNames);
  if (onlyNames) {
    // Cut short before its files came, or cleared but for its NAMES: nothing of a pair is
    // in it. Only a NAMES as a swap leaves it says so; any other is somebody's.
    struct stat st;
    if (fstatat(journal, kNames, &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return JournalFound::Empty;
    return named || NamesUnwritten(journal) ? JournalFound::Empty : JournalFound::Unknown;
  }
  if (!named || !entries) return JournalFound::Unknown;
  struct stat st;
  const int table = OpenEntry(journal, kNewTable, st);
  if (table < 0) return errno == ENOENT ? JournalFound::Ours : JournalFound::Unknown;
  bool memoFields = false;
  const bool isTable = OpensAsTable(table, memoFields);
  close(table);
  // A save carries a memo file with every table that has memo fields: one that names none
  // would put its table beside the texts of whatever memo file stands under its name.
  return isTable && (!memoFields || !names.memo.empty()) ? JournalFound::Ours
                                                         : JournalFound::Unknown;
}

int ClearJournal(int directory, const char* name, int journal) {
  // In this order, and no further than a removal that failed: what stays is a journal that
  // the next run reads as it reads this one.
  for (const char* entry : {kNewTable, kNewMemo, kNewSidecar, kOldTable, kOldMemo, kOldSidecar,
                            kOlderTable, kOlderMemo, kOlderSidecar, kMoves, kNames}) {
    if (Calls().unlinkat(journal, entry, 0) != 0 && errno != ENOENT) return errno;
  }
  return Calls().unlinkat(directory, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace commit
