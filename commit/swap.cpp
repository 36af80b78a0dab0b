#include "commit/swap.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "commit/own_names.h"
#include "commit/pair_lock.h"
#include "commit/temporary_files.h"
#include "dos_codes/dos_codes.h"
#include "pc/dos_failures.h"

namespace commit {
namespace {

constexpr char kNames[] = "NAMES";
constexpr char kNewTable[] = "NEW-TABLE";
constexpr char kNewMemo[] = "NEW-MEMO";
constexpr char kOldTable[] = "OLD-TABLE";
constexpr char kOldMemo[] = "OLD-MEMO";
constexpr size_t kMostJournal = 3 * 256;

// Catchable signals wait while it lives, and come when it goes.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

bool Exists(int directory, const std::string& name) {
  struct stat st;
  return !name.empty() && fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The owner, the group and the permissions of the file replaced, as far as the user may
// give them (root all of them; anybody a group of their own); a new file's otherwise.
void TakeAttributes(int fd, int directory, const std::string& replaced) {
  struct stat old;
  if (!replaced.empty() && fstatat(directory, replaced.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode)) {
    // The owner first: a change of owner clears the set-id bits that fchmod then gives.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // The file stays the user's, in the user's group.
    }
    fchmod(fd, old.st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

int WriteJournal(int journal, const SwapNames& names) {
  const int fd =
      openat(journal, kNames, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  std::string bytes;
  for (const std::string* name : {&names.table, &names.memo, &names.oldMemo}) {
    bytes += *name;
    bytes += '\0';
  }
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  const int error = written && fsync(fd) == 0 ? 0 : (errno != 0 ? errno : EIO);
  close(fd);
  return error;
}

bool ReadJournal(int journal, SwapNames& names) {
  const int fd = openat(journal, kNames, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char bytes[kMostJournal + 1];
  const ssize_t got = read(fd, bytes, sizeof bytes);
  close(fd);
  if (got <= 0 || got > static_cast<ssize_t>(kMostJournal)) return false;
  std::string* parts[] = {&names.table, &names.memo, &names.oldMemo};
  size_t part = 0, start = 0;
  for (size_t i = 0; i < static_cast<size_t>(got) && part < 3; ++i) {
    if (bytes[i] != '\0') continue;
    parts[part++]->assign(bytes + start, i - start);
    start = i + 1;
  }
  const auto bad = [](const std::string& name) {
    return name.find('/') != std::string::npos || name == "." || name == "..";
  };
  return part == 3 && !names.table.empty() && !bad(names.table) && !bad(names.memo) &&
         !bad(names.oldMemo);
}

// A move that never replaces: the name it goes to must be free.
int MoveToFreeName(int from, const char* name, int to, const std::string& as) {
  if (renameat2(from, name, to, as.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: a new link never replaces either.
  if (linkat(from, name, to, as.c_str(), 0) != 0) return errno;
  unlinkat(from, name, 0);
  return 0;
}

int Move(int from, const std::string& name, int to, const char* as) {
  return renameat(from, name.c_str(), to, as) == 0 ? 0 : errno;
}

void Step(const SwapSeam& seam, SwapStep step) {
  if (seam) seam(step);
}

// Steps 3 to 5, from wherever a swap stopped: each one is done only if it was not yet.
int FinishSwap(int directory, int journal, const SwapNames& names, const SwapSeam& seam) {
  int error = 0;
  if (names.memo.empty()) {
    error = renameat(journal, kNewTable, directory, names.table.c_str()) == 0 ? 0 : errno;
  } else {
    if (!Exists(journal, kOldTable) && Exists(directory, names.table))
      error = Move(directory, names.table, journal, kOldTable);
    if (error == 0 && !Exists(journal, kOldMemo) && Exists(directory, names.oldMemo))
      error = Move(directory, names.oldMemo, journal, kOldMemo);
    fsync(journal);
    fsync(directory);
    if (error != 0) return error;
    Step(seam, SwapStep::OldPairAside);
    if (Exists(journal, kNewMemo)) error = MoveToFreeName(journal, kNewMemo, directory, names.memo);
    if (error != 0) return error;
    Step(seam, SwapStep::MemoPlaced);
    error = MoveToFreeName(journal, kNewTable, directory, names.table);
  }
  // The new names must outlast a crash: commit the directory entries.
  fsync(directory);
  return error;
}

// The old pair back under its names after a swap that failed on the way; the new memo file,
// if it came, goes. False when a name was taken meanwhile: the old files stay in the journal.
bool PutBack(int directory, int journal, const SwapNames& names, const struct stat& newMemo) {
  if (!names.memo.empty()) {
    struct stat there;
    if (fstatat(directory, names.memo.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        there.st_dev == newMemo.st_dev && there.st_ino == newMemo.st_ino) {
      unlinkat(directory, names.memo.c_str(), 0);
    }
  }
  bool back = true;
  if (Exists(journal, kOldMemo))
    back = MoveToFreeName(journal, kOldMemo, directory, names.oldMemo) == 0;
  if (Exists(journal, kOldTable))
    back = MoveToFreeName(journal, kOldTable, directory, names.table) == 0 && back;
  fsync(directory);
  return back;
}

void ClearJournal(int directory, const char* name, int journal) {
  for (const char* entry : {kOldTable, kOldMemo, kNewMemo, kNewTable, kNames})
    unlinkat(journal, entry, 0);
  unlinkat(directory, name, AT_REMOVEDIR);
}

std::string Shown(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return directory + (last == '/' || last == '\\' || last == ':' ? "" : "/") + name;
}

}  // namespace

uint16_t SwapPair(pc::Machine& machine, int directory, const SwapNames& names, int& tableSlot,
                  int& memoSlot, const SwapSeam& seam) {
  const SignalsHeld held;
  OwnName name;
  const int journal = MakeOwnEntry(directory, true, name);
  if (journal < 0) {
    return errno == EEXIST ? dos_codes::kAccessDenied : pc::DosErrorFromErrno(machine, errno, true);
  }
  int error = WriteJournal(journal, names);
  fsync(journal);
  fsync(directory);
  if (error == 0) Step(seam, SwapStep::Journal);

  const int tableFd = TemporaryDescriptor(tableSlot);
  struct stat newTable {
  }, newMemo{};
  fstat(tableFd, &newTable);
  if (error == 0) TakeAttributes(tableFd, directory, names.table);
  if (error == 0 && memoSlot >= 0) {
    const int memoFd = TemporaryDescriptor(memoSlot);
    fstat(memoFd, &newMemo);
    TakeAttributes(memoFd, directory,
                   Exists(directory, names.oldMemo) ? names.oldMemo : names.table);
    error = LinkTemporary(memoSlot, journal, kNewMemo);
    if (error == 0) memoSlot = -1;
  }
  if (error == 0) error = LinkTemporary(tableSlot, journal, kNewTable);
  if (error == 0) tableSlot = -1;
  if (error == 0) {
    fsync(journal);
    Step(seam, SwapStep::NewPairWhole);
    error = FinishSwap(directory, journal, names, seam);
    // Should the old pair not go back whole, the journal keeps it for the next run.
    if (error != 0 && !PutBack(directory, journal, names, newMemo)) {
      close(journal);
      return pc::DosErrorFromErrno(machine, error, true);
    }
  }
  // What is at the table's name now must be the very file that was written.
  struct stat there {};
  const bool placed = error == 0 &&
                      fstatat(directory, names.table.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
                      there.st_dev == newTable.st_dev && there.st_ino == newTable.st_ino;
  if (error == 0) Step(seam, SwapStep::TablePlaced);
  ClearJournal(directory, name.data(), journal);
  close(journal);
  if (error != 0) return pc::DosErrorFromErrno(machine, error, true);
  return placed ? dos_codes::kOk : dos_codes::kAccessDenied;
}

void RecoverSwaps(int directory, const std::string& shownDirectory, const std::string& ownTable,
                  std::vector<std::string>& told) {
  for (const std::string& name : OwnEntries(directory)) {
    bool isDirectory = false;
    const int journal = TakeLeftover(directory, name.c_str(), isDirectory);
    if (journal < 0) continue;
    SwapNames names;
    PairLock lock;
    if (!isDirectory) {
      // A temporary file's: the next temporary file in the directory removes it.
    } else if (!Exists(journal, kNewTable)) {
      // Cut short before the new pair was whole, or after it was in place: the pair under
      // the target's names is one save's, and the journal is done with.
      ClearJournal(directory, name.c_str(), journal);
    } else if (!ReadJournal(journal, names)) {
      told.push_back("Could not finish the save of a table: its files are in " +
                     Shown(shownDirectory, name) + ".");
    } else if (LockFileName(names.table) == LockFileName(ownTable) ||
               lock.Take(directory, names.table, 0) == 0) {
      const SignalsHeld held;
      const std::string shown = Shown(shownDirectory, names.table);
      if (FinishSwap(directory, journal, names, nullptr) == 0) {
        ClearJournal(directory, name.c_str(), journal);
        told.push_back("The save of " + shown + " that was cut short is now complete.");
      } else {
        told.push_back("Could not finish the save of " + shown + ": its files are in " +
                       Shown(shownDirectory, name) + ".");
      }
    }
    close(journal);
  }
}

}  // namespace commit
