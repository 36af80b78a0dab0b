#include "commit/swap.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "commit/file_calls.h"
#include "commit/own_names.h"
#include "commit/pair_lock.h"
#include "commit/temporary_files.h"
#include "dos_codes/dos_codes.h"
#include "pc/dos_failures.h"

namespace commit {
namespace {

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

// The file under a name, if there is one.
struct There {
  bool present = false;
  FileId id;
};

// Gives errno when the name cannot be looked at; a name that is not there (or empty) is
// no failure.
int Look(int directory, const std::string& name, There& there) {
  there = {};
  struct stat st;
  if (name.empty()) return 0;
  if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? 0 : errno;
  there = {true, {st.st_dev, st.st_ino}};
  return 0;
}

bool Is(const There& there, const There& file) {
  return there.present && file.present && there.id == file.id;
}

// The file's data or the directory's entries to the disk. A file system that has nothing to
// commit says so with EINVAL; every other failure is one.
int Sync(int fd) { return Calls().fsync(fd) == 0 || errno == EINVAL ? 0 : errno; }

int MoveToFreeName(int from, const std::string& name, int to, const std::string& as) {
  return commit::MoveToFreeName(from, name.c_str(), to, as.c_str());
}

void Step(const SwapSeam& seam, SwapStep step) {
  if (seam) seam(step);
}

// One swap's directory, journal and names, the new files as the journal holds them, and the
// name a file took that the swap needed.
struct Pair {
  int directory;
  int journal;
  const SwapNames& names;
  There newTable, newMemo, newSidecar;
  std::string inTheWay;
  // What a save may replace; none known to the recovery, which finishes a swap begun.
  const Replaceable* replaceable = nullptr;
  // The journal and the directory are on the disk as they stand: the save synced them once
  // the new pair was in the journal, and no entry of either has changed since.
  bool synced = false;
  // The file system has no links: each new file moves from the journal to its name, and
  // MOVES in the journal says so.
  bool moves = false;
};

// MOVES into the journal, once: from here on a new file that is not in the journal is the
// one under its name.
int MarkMoves(Pair& pair) {
  if (pair.moves) return 0;
  const int fd = Calls().openat(pair.journal, kMoves,
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  close(fd);
  pair.moves = true;
  pair.synced = false;
  return 0;
}

// Whether the file under a name may be set aside as the old pair's.
bool MayReplace(const There& there, const std::optional<FileId>& agreed, const Pair& pair) {
  return pair.replaceable == nullptr || (agreed && *agreed == there.id);
}

int Failed(Pair& pair, const std::string& name, int error) {
  if (error == EEXIST) pair.inTheWay = name;
  return error;
}

// The owner, the group and the permissions of the file replaced, as far as the user may
// give them (root all of them; anybody a group of their own); a new file's otherwise.
int TakeAttributes(int fd, int directory, const std::string& replaced) {
  struct stat old;
  if (!replaced.empty()) {
    if (fstatat(directory, replaced.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return errno;
    } else if (S_ISREG(old.st_mode)) {
      // The owner first: a change of owner clears the set-id bits that fchmod then gives.
      if (Calls().fchown(fd, old.st_uid, old.st_gid) != 0 && !NoModesHere(errno)) {
        if (errno != EPERM) return errno;
        // Only root gives a file away: the user's own, in the old group if the user is in it.
        if (Calls().fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM)
          return errno;
      }
      return Calls().fchmod(fd, old.st_mode & 07777) == 0 || NoModesHere(errno) ? 0 : errno;
    }
  }
  const mode_t mask = umask(0);
  umask(mask);
  return Calls().fchmod(fd, 0666 & ~mask) == 0 || NoModesHere(errno) ? 0 : errno;
}

// Step 2 for one file: its attributes, and its link into the journal as `entry`.
int LinkNew(Pair& pair, int& slot, const char* entry, const std::string& attributesOf,
            There& file) {
  const int fd = TemporaryDescriptor(slot);
  struct stat st;
  if (Calls().fstat(fd, &st) != 0) return errno;
  file = {true, {st.st_dev, st.st_ino}};
  if (const int error = TakeAttributes(fd, pair.directory, attributesOf)) return error;
  // Where the file system has no links, MOVES comes with the first new file, on the disk
  // with the new pair before any file of it leaves the journal.
  bool moved = false;
  if (const int error = LinkTemporary(slot, pair.journal, entry, &moved)) return error;
  slot = -1;
  return moved ? MarkMoves(pair) : 0;
}

// Step 3 for a file that goes with the table (its memo file, its sidecar): the one of its
// name in any case, `old`, into the journal as `entry` unless it is there already, and a
// file under the new one's spelling, `name`, that is not the new one is in the way.
int SetAside(Pair& pair, const std::string& old, const std::string& name, const char* entry,
             const std::optional<FileId>& agreed, const There& newFile, bool& moved) {
  int error = 0;
  for (const std::string* each : {&old, &name}) {
    There there, kept;
    if (error == 0) error = Look(pair.directory, *each, there);
    if (error == 0) error = Look(pair.journal, entry, kept);
    if (error != 0 || !there.present || Is(there, newFile)) continue;
    if (each == &old && !kept.present && MayReplace(there, agreed, pair)) {
      error = MoveToFreeName(pair.directory, old, pair.journal, entry);
      moved = true;
    } else if (pair.replaceable != nullptr) {
      error = Failed(pair, *each, EEXIST);
    }
  }
  return error;
}

// Step 3: the old table, memo file and sidecar into the journal, each unless it is there
// already or its name holds the new file.
int SetOldPairAside(Pair& pair) {
  const SwapNames& names = pair.names;
  const Replaceable* agreed = pair.replaceable;
  There there, kept;
  bool moved = false;
  int error = Look(pair.directory, names.table, there);
  if (error == 0) error = Look(pair.journal, kOldTable, kept);
  if (error == 0 && there.present && !Is(there, pair.newTable) && !kept.present) {
    error = !MayReplace(there, agreed ? agreed->table : std::nullopt, pair)
                ? Failed(pair, names.table, EEXIST)
                : MoveToFreeName(pair.directory, names.table, pair.journal, kOldTable);
    moved = true;
  }
  if (error == 0 && !names.memo.empty()) {
    error = SetAside(pair, names.oldMemo, names.memo, kOldMemo,
                     agreed ? agreed->oldMemo : std::nullopt, pair.newMemo, moved);
  }
  if (error == 0 && names.sidecars) {
    error = SetAside(pair, names.oldSidecar, names.sidecar, kOldSidecar,
                     agreed ? agreed->sidecar : std::nullopt, pair.newSidecar, moved);
  }
  // Both directories' entries changed: the old pair must be found in the journal after a crash.
  if (moved) pair.synced = false;
  if (error == 0 && !pair.synced) error = Sync(pair.journal);
  if (error == 0 && !pair.synced) error = Sync(pair.directory);
  return error;
}

// Step 3 of a save in place with a backup, first: the older backup into the journal, each
// file unless it is there already, as long as the old table is not yet set aside.
int SetOlderBackupAside(Pair& pair) {
  const SwapNames& names = pair.names;
  if (!names.KeepsBackup()) return 0;
  There table, kept;
  int error = Look(pair.directory, names.table, table);
  if (error == 0) error = Look(pair.journal, kOldTable, kept);
  if (error != 0 || kept.present || Is(table, pair.newTable)) return error;
  const Replaceable* agreed = pair.replaceable;
  // Its memo file and sidecar before its table.
  const struct {
    const std::string& name;
    const char* entry;
    std::optional<FileId> agreed;
  } files[] = {
      {names.backupMemo, kOlderMemo, agreed ? agreed->backupMemo : std::nullopt},
      {names.backupSidecar, kOlderSidecar, agreed ? agreed->backupSidecar : std::nullopt},
      {names.backupTable, kOlderTable, agreed ? agreed->backupTable : std::nullopt},
  };
  for (const auto& [name, entry, agreedFile] : files) {
    There there, older;
    error = Look(pair.directory, name, there);
    if (error == 0) error = Look(pair.journal, entry, older);
    if (error != 0) return error;
    if (!there.present || older.present) continue;
    if (!MayReplace(there, agreedFile, pair)) return Failed(pair, name, EEXIST);
    if ((error = MoveToFreeName(pair.directory, name, pair.journal, entry)) != 0) return error;
    pair.synced = false;
  }
  return 0;
}

// Step 5 of a save in place with a backup, after: the old pair under the backup's names, its
// memo file first (from the journal, or from beside the table where no new one replaced
// it), then its sidecar, so that while OLD-TABLE is in the journal the backup is not yet
// whole. Undone where the table cannot follow them.
int PlaceBackup(Pair& pair) {
  const SwapNames& names = pair.names;
  if (!names.KeepsBackup()) return 0;
  There oldTable, oldMemo, oldSidecar;
  int error = Look(pair.journal, kOldTable, oldTable);
  if (error != 0 || !oldTable.present) return error;
  const bool beside = names.memo.empty();
  const int memoIn = beside ? pair.directory : pair.journal;
  const std::string memoEntry = beside ? names.oldMemo : std::string(kOldMemo);
  if ((error = Look(memoIn, memoEntry, oldMemo)) != 0) return error;
  if ((error = Look(pair.journal, kOldSidecar, oldSidecar)) != 0) return error;
  oldSidecar.present = oldSidecar.present && !names.backupSidecar.empty();
  // Beside the table, only the memo file that was there when the save began is the old one.
  if (beside && oldMemo.present &&
      !MayReplace(oldMemo, pair.replaceable ? pair.replaceable->oldMemo : std::nullopt, pair)) {
    return Failed(pair, memoEntry, EEXIST);
  }
  bool memoMoved = false, sidecarMoved = false, tableMoved = false;
  if (oldMemo.present) {
    error = Failed(pair, names.backupMemo,
                   MoveToFreeName(memoIn, memoEntry, pair.directory, names.backupMemo));
    memoMoved = error == 0;
  }
  if (error == 0 && oldSidecar.present) {
    error = Failed(pair, names.backupSidecar,
                   MoveToFreeName(pair.journal, kOldSidecar, pair.directory, names.backupSidecar));
    sidecarMoved = error == 0;
  }
  if (error == 0) {
    error = Failed(pair, names.backupTable,
                   MoveToFreeName(pair.journal, kOldTable, pair.directory, names.backupTable));
    tableMoved = error == 0;
  }
  if (error == 0) error = Sync(pair.journal);
  if (error == 0) error = Sync(pair.directory);
  if (error != 0) {
    // Back where the put-back finds the old pair.
    if (tableMoved) MoveToFreeName(pair.directory, names.backupTable, pair.journal, kOldTable);
    if (sidecarMoved)
      MoveToFreeName(pair.directory, names.backupSidecar, pair.journal, kOldSidecar);
    if (memoMoved) MoveToFreeName(pair.directory, names.backupMemo, memoIn, memoEntry);
  }
  return error;
}

// Steps 4 and 5: a new file of the journal linked under its name, unless it is there;
// moved there where the file system has no links.
int PlaceNew(Pair& pair, const char* entry, const std::string& name, const There& file) {
  There there;
  if (const int error = Look(pair.directory, name, there)) return error;
  if (Is(there, file)) return 0;
  if (!pair.moves) {
    if (Calls().linkat(pair.journal, entry, pair.directory, name.c_str(), 0) == 0) return 0;
    if (!NoLinksHere(errno)) return Failed(pair, name, errno);
    // A file system without links for the new files' names alone: say so on the disk
    // before the first one leaves the journal.
    if (const int error = MarkMoves(pair)) return error;
    if (const int error = Sync(pair.journal)) return error;
  }
  return Failed(pair, name, MoveToFreeName(pair.journal, entry, pair.directory, name));
}

// A table without a memo file: the old table stays under its name, and a link to it in the
// journal, until the new one takes its place in one move.
int PlaceLoneTable(Pair& pair) {
  const std::string& table = pair.names.table;
  There there, kept;
  int error = Look(pair.directory, table, there);
  if (error == 0) error = Look(pair.journal, kOldTable, kept);
  if (error != 0 || Is(there, pair.newTable)) return error;
  if (there.present && !kept.present) {
    if (!MayReplace(there, pair.replaceable ? pair.replaceable->table : std::nullopt, pair))
      return Failed(pair, table, EEXIST);
    if (Calls().linkat(pair.directory, table.c_str(), pair.journal, kOldTable, 0) != 0) {
      if (!NoLinksHere(errno)) return errno;
      // No links here: the old table moves aside and its name is free for a moment, as it
      // is for a table with a memo file.
      error = MoveToFreeName(pair.directory, table, pair.journal, kOldTable);
      if (error != 0) return error;
      there.present = false;
    }
    pair.synced = false;
  } else if (there.present && !Is(there, kept)) {
    // Not the table the journal kept: another file took the name after a crash.
    return Failed(pair, table, EEXIST);
  }
  if (!pair.synced) {
    if (const int synced = Sync(pair.journal)) return synced;
  }
  if (!there.present)
    return Failed(pair, table, MoveToFreeName(pair.journal, kNewTable, pair.directory, table));
  return Calls().renameat2(pair.journal, kNewTable, pair.directory, table.c_str(), 0) == 0 ? 0
                                                                                           : errno;
}

// Steps 3 to 5, from wherever a swap stopped: each one is done only if it was not yet.
int FinishSwap(Pair& pair, const SwapSeam& seam) {
  const SwapNames& names = pair.names;
  int error = SetOlderBackupAside(pair);
  if (error != 0) {
  } else if (names.Lone()) {
    error = PlaceLoneTable(pair);
  } else {
    error = SetOldPairAside(pair);
    if (error == 0) Step(seam, SwapStep::OldPairAside);
    if (error == 0 && !names.memo.empty()) {
      error = PlaceNew(pair, kNewMemo, names.memo, pair.newMemo);
      if (error == 0) Step(seam, SwapStep::MemoPlaced);
    }
    if (error == 0 && !names.sidecar.empty()) {
      error = PlaceNew(pair, kNewSidecar, names.sidecar, pair.newSidecar);
      if (error == 0) Step(seam, SwapStep::SidecarPlaced);
    }
    if (error == 0) error = PlaceNew(pair, kNewTable, names.table, pair.newTable);
  }
  // The new names must outlast a crash: commit the directory entries.
  if (error == 0) error = Sync(pair.directory);
  if (error == 0) Step(seam, SwapStep::TablePlaced);
  if (error == 0 && pair.names.KeepsBackup()) {
    error = PlaceBackup(pair);
    if (error == 0) Step(seam, SwapStep::BackupPlaced);
  }
  return error;
}

// A new file of the journal out of a name it was linked under; it stays in the journal
// (or goes back to it, where it moved from there).
int Unplace(Pair& pair, const char* entry, const std::string& name, const There& file) {
  There there, kept;
  if (const int error = Look(pair.directory, name, there)) return error;
  if (!Is(there, file)) return 0;
  if (const int error = Look(pair.journal, entry, kept)) return error;
  if (!Is(kept, file)) return MoveToFreeName(pair.directory, name, pair.journal, entry);
  return Calls().unlinkat(pair.directory, name.c_str(), 0) == 0 ? 0 : errno;
}

// An old file of the journal back under its free name; `moved` when it went.
int Restore(Pair& pair, const char* entry, const std::string& name, bool& moved) {
  moved = false;
  There kept, there;
  int error = Look(pair.journal, entry, kept);
  if (error == 0 && kept.present) error = Look(pair.directory, name, there);
  if (error != 0 || !kept.present) return error;
  // A move that linked and could not unlink has it under both names already.
  if (Is(there, kept)) return Calls().unlinkat(pair.journal, entry, 0) == 0 ? 0 : errno;
  error = Failed(pair, name, MoveToFreeName(pair.journal, entry, pair.directory, name));
  moved = error == 0;
  return error;
}

bool PutBackLoneTable(Pair& pair) {
  const std::string& table = pair.names.table;
  There there, kept;
  if (Look(pair.directory, table, there) != 0 || Look(pair.journal, kOldTable, kept) != 0)
    return false;
  int error = 0;
  if (kept.present && Is(there, pair.newTable)) {
    // Back in one move, as it went.
    error = Calls().renameat2(pair.journal, kOldTable, pair.directory, table.c_str(), 0) == 0
                ? 0
                : errno;
  } else if (kept.present && !there.present) {
    error = Failed(pair, table, MoveToFreeName(pair.journal, kOldTable, pair.directory, table));
  } else if (kept.present && !Is(there, kept)) {
    error = Failed(pair, table, EEXIST);
  } else if (!kept.present && Is(there, pair.newTable)) {
    error = Calls().unlinkat(pair.directory, table.c_str(), 0) == 0 ? 0 : errno;
  }
  return error == 0 && Sync(pair.directory) == 0;
}

// After a swap that failed on the way: the new files out of the names, the old pair back
// under them. False when the old pair could not go back whole: what did not go back stays
// in the journal with the new pair, and a memo file or a sidecar never goes back without
// its table.
bool PutBackPair(Pair& pair) {
  const SwapNames& names = pair.names;
  if (names.Lone()) return PutBackLoneTable(pair);
  if (Unplace(pair, kNewTable, names.table, pair.newTable) != 0 ||
      Unplace(pair, kNewMemo, names.memo, pair.newMemo) != 0 ||
      Unplace(pair, kNewSidecar, names.sidecar, pair.newSidecar) != 0) {
    return false;
  }
  bool memoBack = false, sidecarBack = false, tableBack = false;
  const auto intoTheJournalAgain = [&] {
    if (memoBack) MoveToFreeName(pair.directory, names.oldMemo, pair.journal, kOldMemo);
    if (sidecarBack) MoveToFreeName(pair.directory, names.oldSidecar, pair.journal, kOldSidecar);
  };
  if (Restore(pair, kOldMemo, names.oldMemo, memoBack) != 0 ||
      Restore(pair, kOldSidecar, names.oldSidecar, sidecarBack) != 0 ||
      Restore(pair, kOldTable, names.table, tableBack) != 0) {
    intoTheJournalAgain();
    return false;
  }
  return Sync(pair.directory) == 0 && Sync(pair.journal) == 0;
}

// The old pair back, then, in place, the older backup under the backup's names.
bool PutBack(Pair& pair) {
  if (!PutBackPair(pair)) return false;
  const SwapNames& names = pair.names;
  if (!names.KeepsBackup()) return true;
  bool moved = false;
  return Restore(pair, kOlderMemo, names.backupMemo, moved) == 0 &&
         Restore(pair, kOlderSidecar, names.backupSidecar, moved) == 0 &&
         Restore(pair, kOlderTable, names.backupTable, moved) == 0 && Sync(pair.directory) == 0 &&
         Sync(pair.journal) == 0;
}

// In place with a backup: the old table still in the journal, the backup not yet made.
bool BackupDue(const Pair& pair) {
  There kept;
  return pair.names.KeepsBackup() && Look(pair.journal, kOldTable, kept) == 0 && kept.present;
}

std::string Shown(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const char last = directory.back();
  return directory + (last == '/' || last == '\\' || last == ':' ? "" : "/") + name;
}

// Whether any name of the swap is one of the files the run must not change.
bool Touches(int directory, const SwapNames& names, const std::vector<FileId>& keepOff) {
  for (const std::string* name : {&names.table, &names.memo, &names.oldMemo}) {
    There there;
    if (Look(directory, *name, there) != 0) return true;
    if (there.present && std::find(keepOff.begin(), keepOff.end(), there.id) != keepOff.end())
      return true;
  }
  return false;
}

// Where the swap moved its new files (MOVES in the journal), one that left the journal
// while its new table is still in it is the file under its name: steps 4 and 5 go in order.
// False when a name cannot be looked at.
bool LookMoved(Pair& pair) {
  There moves;
  if (Look(pair.journal, kMoves, moves) != 0) return false;
  pair.moves = moves.present;
  if (!pair.moves || !pair.newTable.present) return true;
  const auto underItsName = [&](const std::string& name, There& file) {
    struct stat st;
    if (file.present || name.empty()) return true;
    if (fstatat(pair.directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT;
    if (S_ISREG(st.st_mode)) file = {true, {st.st_dev, st.st_ino}};
    return true;
  };
  return underItsName(pair.names.memo, pair.newMemo) &&
         underItsName(pair.names.sidecar, pair.newSidecar);
}

// A journal of this program's, found with its new pair in it (or, in place, its new table
// in its place and its backup not yet whole) and its pair's lock taken. True when its new
// pair stands whole under its names and the journal is gone.
bool FinishFound(Pair& pair, const char* name, const std::string& shownDirectory,
                 std::vector<std::string>& told) {
  const SwapNames& names = pair.names;
  const std::string shown = Shown(shownDirectory, names.table);
  const std::string where = Shown(shownDirectory, name);
  const bool placed = !pair.newTable.present;  // a lone new table moved to its name
  if (!placed && !names.memo.empty() && !pair.newMemo.present) {
    told.push_back("Could not finish the save of " + shown + ": no memo file in " + where + ".");
    return false;
  }
  if (!placed && !names.sidecar.empty() && !pair.newSidecar.present) {
    told.push_back("Could not finish the save of " + shown + ": no .CPG file in " + where + ".");
    return false;
  }
  There table, memo, sidecar, oldSidecar;
  const bool done = !placed && Look(pair.directory, names.table, table) == 0 &&
                    Is(table, pair.newTable) && Look(pair.directory, names.memo, memo) == 0 &&
                    (names.memo.empty() || Is(memo, pair.newMemo)) &&
                    Look(pair.directory, names.sidecar, sidecar) == 0 &&
                    (names.sidecar.empty() || Is(sidecar, pair.newSidecar)) &&
                    Look(pair.directory, names.oldSidecar, oldSidecar) == 0 &&
                    (!oldSidecar.present || Is(oldSidecar, pair.newSidecar)) && !BackupDue(pair);
  const SignalsHeld held;
  if (done || (placed ? PlaceBackup(pair) : FinishSwap(pair, nullptr)) == 0) {
    // Cut short after its last step, the swap was done already: nothing to tell.
    // Its new pair stands whole: an error in clearing it leaves a journal that the next run
    // clears as this one would have.
    ClearJournal(pair.directory, name, pair.journal);
    if (!done) told.push_back("The save of " + shown + " that was cut short is now complete.");
    return true;
  }
  // As far as the names are free; the journal keeps both pairs for the next run. A new
  // table in its place stays there, its old pair in the journal.
  if (!placed) PutBack(pair);
  if (!pair.inTheWay.empty()) {
    told.push_back(Shown(shownDirectory, pair.inTheWay) + " is in the way of the save of " + shown +
                   ".");
  }
  told.push_back("Could not finish the save of " + shown + ": its files are in " + where + ".");
  return false;
}

// A journal that holds a whole new pair of a save not in place, and when its NAMES was
// written: the time of the save.
struct WholeJournal {
  std::string name;
  std::string table;
  struct timespec written;
};

bool Before(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// The whole journals in the directory that nobody holds, as a first look finds them.
std::vector<WholeJournal> WholeJournals(const std::vector<std::string>& entries, int directory,
                                        const std::vector<FileId>& keepOff, JournalModeHere& here) {
  std::vector<WholeJournal> whole;
  for (const std::string& name : entries) {
    const int journal = TakeLeftoverJournal(directory, name.c_str(), here);
    if (journal < 0) continue;
    SwapNames names;
    There newTable;
    struct stat st;
    if (ReadJournal(directory, journal, names) == JournalFound::Ours && !names.inPlace &&
        Look(journal, kNewTable, newTable) == 0 && newTable.present &&
        !Touches(directory, names, keepOff) &&
        fstatat(journal, kNames, &st, AT_SYMLINK_NOFOLLOW) == 0) {
      whole.push_back({name, names.table, st.st_mtim});
    }
    close(journal);
  }
  return whole;
}

// Several whole journals of one pair are saves that a file in the way of each kept one
// after the other: the newest, alone of its time, is finished first, and each older one is
// another's to give way to it once it stands (`newer`, by the older journal's name). The
// entries in the order they are to be looked at: those newest ones first.
std::vector<std::string> NewestFirst(const std::vector<std::string>& entries, int directory,
                                     const std::vector<FileId>& keepOff, JournalModeHere& here,
                                     std::vector<std::pair<std::string, std::string>>& newer) {
  const std::vector<WholeJournal> whole = WholeJournals(entries, directory, keepOff, here);
  std::vector<std::string> first;
  for (const WholeJournal& journal : whole) {
    const auto ofThePair = [&](const WholeJournal& other) { return other.table == journal.table; };
    struct timespec latest = journal.written;
    for (const WholeJournal& other : whole) {
      if (ofThePair(other) && Before(latest, other.written)) latest = other.written;
    }
    const auto atLatest = [&](const WholeJournal& other) {
      return ofThePair(other) && !Before(other.written, latest) && !Before(latest, other.written);
    };
    // Alone, or two of one time: which is the later is not known.
    if (std::count_if(whole.begin(), whole.end(), ofThePair) < 2 ||
        std::count_if(whole.begin(), whole.end(), atLatest) != 1) {
      continue;
    }
    const WholeJournal& newest = *std::find_if(whole.begin(), whole.end(), atLatest);
    if (&newest == &journal) {
      first.push_back(journal.name);
    } else {
      newer.emplace_back(journal.name, newest.name);
    }
  }
  std::vector<std::string> ordered = first;
  for (const std::string& name : entries) {
    if (std::find(first.begin(), first.end(), name) == first.end()) ordered.push_back(name);
  }
  return ordered;
}

}  // namespace

uint16_t SwapPair(pc::Machine& machine, int directory, const SwapNames& names,
                  const Replaceable& replaceable, int& tableSlot, int& memoSlot, int& sidecarSlot,
                  const SwapSeam& seam, SwapTrouble& trouble) {
  const SignalsHeld held;
  OwnName name;
  const int journal = MakeOwnEntry(directory, true, name);
  if (journal < 0) {
    return errno == EEXIST ? dos_codes::kAccessDenied : pc::DosErrorFromErrno(machine, errno, true);
  }
  Pair pair{directory, journal, names, {}, {}, {}, {}, &replaceable};
  int error = WriteNames(journal, names);
  if (error == 0) Step(seam, SwapStep::Journal);
  if (error == 0 && memoSlot >= 0) {
    error = LinkNew(pair, memoSlot, kNewMemo, names.oldMemo.empty() ? names.table : names.oldMemo,
                    pair.newMemo);
  }
  if (error == 0 && sidecarSlot >= 0)
    error = LinkNew(pair, sidecarSlot, kNewSidecar, names.oldSidecar, pair.newSidecar);
  if (error == 0) error = LinkNew(pair, tableSlot, kNewTable, names.table, pair.newTable);
  // NAMES and the new pair in the journal, the journal in the directory: all on the disk
  // before any name of the old pair changes.
  if (error == 0) error = Sync(journal);
  if (error == 0) error = Sync(directory);
  if (error != 0) {
    // Nothing under the target's names changed: the new files go with the journal.
    ClearJournal(directory, name.data(), journal);
    close(journal);
    return pc::DosErrorFromErrno(machine, error, true);
  }
  // A new table with no old pair to set aside needs no second sync before its names.
  pair.synced = true;
  Step(seam, SwapStep::NewPairWhole);
  error = FinishSwap(pair, seam);
  if (error == 0) {
    // What a failure leaves of the journal holds the new pair under its names: the next run
    // clears it.
    ClearJournal(directory, name.data(), journal);
    close(journal);
    return dos_codes::kOk;
  }
  if (PutBack(pair)) {
    ClearJournal(directory, name.data(), journal);
  } else {
    trouble.keptIn = name.data();
  }
  trouble.inTheWay = pair.inTheWay;
  close(journal);
  return pc::DosErrorFromErrno(machine, error, true);
}

void RecoverSwaps(const pc::Machine& machine, int directory, const std::string& shownDirectory,
                  const std::string& ownTable, const std::vector<FileId>& keepOff,
                  std::vector<std::string>& told) {
  std::vector<std::pair<std::string, std::string>> newer;  // an older journal, the newest
  std::vector<std::string> finished;                       // the journals finished here
  JournalModeHere here;
  const std::vector<std::string> entries =
      NewestFirst(OwnEntries(machine, directory), directory, keepOff, here, newer);
  for (const std::string& name : entries) {
    const auto older = std::find_if(newer.begin(), newer.end(),
                                    [&](const auto& pair) { return pair.first == name; });
    const bool givesWay = older != newer.end() && std::find(finished.begin(), finished.end(),
                                                            older->second) != finished.end();
    // A temporary file of the name is removed by the next temporary file in the directory.
    const int journal = TakeLeftoverJournal(directory, name.c_str(), here);
    if (journal < 0) continue;
    SwapNames names;
    const JournalFound found = ReadJournal(directory, journal, names);
    Pair pair{directory, journal, names, {}, {}, {}, {}, nullptr};
    const bool looked = Look(journal, kNewTable, pair.newTable) == 0 &&
                        Look(journal, kNewMemo, pair.newMemo) == 0 &&
                        Look(journal, kNewSidecar, pair.newSidecar) == 0 && LookMoved(pair);
    PairLock lock;
    if (found == JournalFound::Empty ||
        (found == JournalFound::Ours && looked && !pair.newTable.present && !BackupDue(pair))) {
      // Cut short before the new pair was whole, or after it was in place: the pair under
      // the target's names is one save's, and the journal is done with.
      ClearJournal(directory, name.c_str(), journal);
    } else if (found != JournalFound::Ours || !looked ||
               (!names.inPlace && Touches(directory, names, keepOff))) {
      told.push_back("Could not finish the save of " +
                     (found == JournalFound::Ours ? Shown(shownDirectory, names.table)
                                                  : std::string("a table")) +
                     ": its files are in " + Shown(shownDirectory, name) + ".");
    } else if (LockFileName(names.table) != LockFileName(ownTable) &&
               lock.Take(directory, names.table, 0) != 0) {
      // Another save of the pair holds it: the journal is that save's to finish.
    } else if (givesWay && !names.inPlace && pair.newTable.present) {
      // A newer save of the pair stands whole under its names: this one's old pair was a
      // save's to replace, and its new pair is the newer one's, as one save after another.
      if (ClearJournal(directory, name.c_str(), journal) == 0) {
        told.push_back("The older save of " + Shown(shownDirectory, names.table) + " in " +
                       Shown(shownDirectory, name) + " is superseded and removed.");
      }
    } else if (FinishFound(pair, name.c_str(), shownDirectory, told)) {
      finished.push_back(name);
    }
    close(journal);
  }
}

}  // namespace commit
