#pragma once
// The journal of a swap (swap.h): a directory of an own name beside the target
// (own_names.h), mode 0700, locked while a swap uses it. It holds NAMES, the names the swap
// puts its pair under, and the files of the two pairs under names of its own. This file
// writes, reads and clears it, and tells a journal of this program's from anything else of
// the form, before anything acts on one found.
#include <sys/types.h>

#include <string>

namespace commit {

inline constexpr char kNames[] = "NAMES";
inline constexpr char kNewTable[] = "NEW-TABLE";
inline constexpr char kNewMemo[] = "NEW-MEMO";
inline constexpr char kOldTable[] = "OLD-TABLE";
inline constexpr char kOldMemo[] = "OLD-MEMO";
// A save in place that keeps a backup sets the older backup there aside as these.
inline constexpr char kOlderTable[] = "OLDER-TABLE";
inline constexpr char kOlderMemo[] = "OLDER-MEMO";
// The sidecar of each pair, the table's .CPG file, where the save keeps it with the pair.
inline constexpr char kNewSidecar[] = "NEW-CPG";
inline constexpr char kOldSidecar[] = "OLD-CPG";
inline constexpr char kOlderSidecar[] = "OLDER-CPG";

// A swap where the file system has no hard links (FAT) moves each new file from the
// journal to its name, where it is linked elsewhere; this empty file in the journal says
// so, so that a new file that is no longer in the journal is the one under its name.
inline constexpr char kMoves[] = "MOVES";

struct SwapNames {
  std::string table;    // the table's last part
  std::string memo;     // the new memo file's; empty when none is carried
  std::string oldMemo;  // the memo file there now, in its spelling; empty when none
  // A save in place of the Original, its NAMES five names: the old pair then goes under the
  // backup's names (BackupNamesOf, in the table's spelling), or, where they are empty, goes.
  // With a backup, oldMemo is the old pair's memo file also where no new one is carried.
  bool inPlace = false;
  std::string backupTable;
  std::string backupMemo;
  bool KeepsBackup() const { return !backupTable.empty(); }
  // A save that keeps the table's .CPG file with the pair, NAMES three names more: the new
  // one's, as the table spells it (empty where the new table has none), the one there now
  // in its spelling (empty: none), and in place with a backup the backup's (BackupNamesOf).
  bool sidecars = false;
  std::string sidecar;
  std::string oldSidecar;
  std::string backupSidecar;
  // A table that goes alone: no memo file and no sidecar comes or goes with it, so the old
  // table's name stays taken until the new one takes its place in one move.
  bool Lone() const { return memo.empty() && sidecar.empty() && oldSidecar.empty(); }
};

// What tells one file from another: its device and inode.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

// Writes NAMES into a new journal and commits it to the disk. Gives errno, 0 when done.
int WriteNames(int journal, const SwapNames& names);

// What a journal found holds, when it is this program's in every respect.
enum class JournalFound {
  // Nothing but, at most, a NAMES as a swap leaves it (as written, or made and not yet
  // written): cut short before any file came, or cleared but for it; nothing to lose.
  Empty,
  Ours,     // NAMES as this program writes it, and only the entries a swap makes
  Unknown,  // anything else: left as it is
};
// Reads the journal: its names, and whether it is ours. Ours means: NAMES a regular file of
// the user's with one link, the three names of one pair in the format written (a table, its
// memo file as the table spells it with .DBT or .FPT, the old memo file the same name in
// any case), in place the two of its backup after them (as the table spells them, or
// both empty), and where it keeps the sidecars the three of theirs (the table's name with
// .CPG, as it spells it or in any case, and the backup's where there is one); no entry but
// the swap's (MOVES among them, empty), each a regular file, a new file linked nowhere but under
// the name the swap gives it; a NEW-TABLE that opens as a table, named with a memo file where it
// has memo fields. No read waits.
JournalFound ReadJournal(int directory, int journal, SwapNames& names);

// Removes the journal's files, the new pair's first (a journal without NEW-TABLE is one
// whose pair stands whole under its names), then the journal, stopping at a removal that
// fails. Gives its errno, 0 when the journal is gone.
int ClearJournal(int directory, const char* name, int journal);

}  // namespace commit
