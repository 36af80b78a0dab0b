#pragma once
// The swap of a table and its memo file into the target's place, and the recovery of a swap
// that a kill -9 or a power cut stopped half way. A table and its memo file cannot change
// their names in one step, so the swap goes through a directory of its own beside the
// target (an own name, own_names.h, mode 0700, locked while in use), its journal:
//
//   1. The journal: the directory, holding NAMES (the table's name, the new memo file's,
//      the old memo file's, each ended by a zero byte), committed to the disk.
//   2. The new memo file, then the new table, linked into it as NEW-MEMO and NEW-TABLE,
//      their data already on the disk: from here the new pair is whole.
//   3. The old table, then the old memo file, moved into it as OLD-TABLE and OLD-MEMO
//      (a table without a memo file is replaced by the last step alone).
//   4. NEW-MEMO to the memo file's name.
//   5. NEW-TABLE to the table's name: the swap is done.
//   6. The journal goes.
//
// Catchable signals wait from step 1 to step 6. A journal found that nobody holds is
// finished by whoever next saves or starts in that directory: with NEW-TABLE in it the new
// pair is whole, and steps 3 to 6 are done; without, the pair under the target's names is
// one save's already (the old, or the new), and the journal just goes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace commit {

// After each step of the swap, for tests that stop there.
enum class SwapStep { Journal, NewPairWhole, OldPairAside, MemoPlaced, TablePlaced };
using SwapSeam = std::function<void(SwapStep)>;

struct SwapNames {
  std::string table;    // the table's last part
  std::string memo;     // the new memo file's; empty when none is carried
  std::string oldMemo;  // the memo file there now, in its spelling; empty when none
};

// Swaps the written temporary files (their data on the disk) into place in the open
// directory, the table's slot and the memo file's (-1 without one; each is -1 once its file
// is the swap's). The new files take the
// owner, group and permissions of the files they replace as far as the user may give them:
// the memo file those of the old memo file, else of the old table, a file with no
// forerunner those of a new file. The status is a DOS error; on failure the old pair is as
// it was and the temporary files not yet linked are still there to be deleted.
uint16_t SwapPair(pc::Machine& machine, int directory, const SwapNames& names, int& tableSlot,
                  int& memoSlot, const SwapSeam& seam);

// Finishes the swaps that nobody holds in the open directory (`shownDirectory` is how the
// lines name it), skipping those of a pair whose lock another save holds; `ownTable` is the
// table whose lock the caller holds, if any. Adds one line for each swap finished.
void RecoverSwaps(int directory, const std::string& shownDirectory, const std::string& ownTable,
                  std::vector<std::string>& told);

}  // namespace commit
