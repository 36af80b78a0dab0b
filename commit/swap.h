#pragma once
// The swap of a table and its memo file into the target's place, and the recovery of a swap
// that a kill -9 or a power cut stopped half way. A table and its memo file cannot change
// their names in one step, so the swap goes through a journal beside the target
// (journal.h). The table's sidecar, its .CPG file, which names the code page of its text
// where byte 29 does not, goes in the same swap as one more file of the pair, so that the
// table never stands beside another's:
//
//   1. The journal: the directory, holding NAMES (the table's name, the new memo file's,
//      the old memo file's; the new sidecar's, the old one's).
//   2. The new memo file, the new sidecar, then the new table, linked into it as NEW-MEMO,
//      NEW-CPG and NEW-TABLE, their data already on the disk; the journal committed with
//      them: from here the new pair is whole.
//   3. The old table, then the old memo file and the old sidecar, moved into it as
//      OLD-TABLE, OLD-MEMO and OLD-CPG.
//   4. NEW-MEMO linked under the memo file's name, then NEW-CPG under the sidecar's.
//   5. NEW-TABLE linked under the table's name, committed: the swap is done.
//   6. The journal goes, the new pair's links in it first.
//
// A table without a memo file or a sidecar keeps the old table's name taken all along: the
// old table is linked into the journal as OLD-TABLE at step 3, and step 5 puts NEW-TABLE in
// its place in one move. Each file of a pair is in the journal, under its name, or both, at
// every moment, and nothing is deleted that is not also somewhere else until the pair it
// belongs to, or the other, stands whole under its names. A link never replaces: a file that took
// a name the swap needs stops the swap, the old pair goes back as far as its names are
// free, and a journal that could not give the old pair back keeps both.
//
// Where the file system has no hard links (FAT, exFAT), each link of these steps is a move:
// the temporary files move into the journal at step 2, MOVES (empty) with them, and at steps
// 4 and 5 each new file moves from the journal to its name, so that a new file of a journal
// with MOVES that is no longer in it while NEW-TABLE is, is the one under its name; the old
// table of a table alone moves aside, its name free for a moment.
//
// A save in place of the Original that keeps a backup (BackupNamesOf) makes the backup in
// the same swap, so that the new pair never stands without it:
//
//   3. first, the older backup under the backup's names into the journal, as OLDER-MEMO,
//      OLDER-CPG and OLDER-TABLE, where the save may replace it;
//   5. then, once the new table is in place: the old memo file, the old sidecar, then the
//      old table, from the journal (a memo file that no new one replaces, from beside the
//      table) to the backup's names, committed. While OLD-TABLE is in the journal the
//      backup is not whole.
//   6. The older backup goes with the journal.
//
// Without a backup, the old pair goes with the journal as in every save. A journal of a
// save in place is finished onto the Original of the run that finds it, its own table.
//
// Catchable signals wait from step 1 to step 6. A journal found that nobody holds is
// finished by whoever next saves or starts in that directory, if it is this program's in
// every respect (journal.h): with NEW-TABLE in it the new pair is whole, and steps 3 to 6
// are done as far as they were not (a memo file missing from it refuses); without, the pair
// under the target's names is one save's already (the old, or the new), and the journal
// just goes.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commit/journal.h"
#include "pc/machine.h"

namespace commit {

// After each step of the swap, for tests that act there.
enum class SwapStep {
  Journal,
  NewPairWhole,
  OldPairAside,
  MemoPlaced,
  SidecarPlaced,
  TablePlaced,
  BackupPlaced
};
using SwapSeam = std::function<void(SwapStep)>;

// What stopped a swap besides its status, by their last parts: a file that took a name the
// swap needed, and the journal that keeps both pairs when the old one could not go back.
struct SwapTrouble {
  std::string inTheWay;
  std::string keptIn;
};

// The files a swap may replace: those under the pair's names when the save began, which the
// user agreed to replace (none where a name was free). Any other file there is in the way.
struct Replaceable {
  std::optional<FileId> table;
  std::optional<FileId> oldMemo;
  // In place, the older backup under the backup's names.
  std::optional<FileId> backupTable;
  std::optional<FileId> backupMemo;
  // The sidecar there, and in place the older backup's.
  std::optional<FileId> sidecar;
  std::optional<FileId> backupSidecar;
};

// Swaps the written temporary files (their data on the disk) into place in the open
// directory, the table's slot, the memo file's and the sidecar's (-1 without one; each is -1
// once its file is the swap's). The new files take the owner, group and permissions of the
// files they replace as far as the user may give them: the memo file those of the old memo
// file, else of the old table, a file with no forerunner those of a new file. The status is a DOS
// error; on failure the old pair is as it was, or, as `trouble` says, kept in the journal
// with the new; the temporary files not yet linked are still there to be deleted.
uint16_t SwapPair(pc::Machine& machine, int directory, const SwapNames& names,
                  const Replaceable& replaceable, int& tableSlot, int& memoSlot, int& sidecarSlot,
                  const SwapSeam& seam, SwapTrouble& trouble);

// Finishes the swaps that nobody holds in the open directory (`shownDirectory` is how the
// lines name it), skipping those of a pair whose lock another save holds; `ownTable` is the
// table whose lock the caller holds, if any. Of several whole journals of one pair (saves
// not in place, each kept with both its pairs by a file in its way) the newest, by the
// time of its NAMES, is finished first, and once it stands the older ones go with their
// files: what saves one after another would have replaced. A swap whose names reach one of the
// files in `keepOff` (the run's Original and its memo file) is left alone, but for a save in place,
// whose table is the Original of every run on it. Adds lines for each swap finished or left.
void RecoverSwaps(const pc::Machine& machine, int directory, const std::string& shownDirectory,
                  const std::string& ownTable, const std::vector<FileId>& keepOff,
                  std::vector<std::string>& told);

}  // namespace commit
