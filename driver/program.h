#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_data.h"
#include "pc/machine.h"

namespace driver {

// Exit statuses: the run ended as the user chose (Esc from the editor after a save that
// worked or no save, Quit at the overwrite question), or it ended on a refusal of the
// start-up checks, a table it could not load, or a last save that failed.
constexpr int kExitAsChosen = 0;
constexpr int kExitFailed = 1;
// A word on the command line that is no option of the program, as getopt's users answer.
constexpr int kExitUsage = 2;

// The field-list editor. It sits above the driver (it works on the data area with the
// console helpers and the copier), so the run is handed it rather than calling up to it.
using FieldEditor = void (*)(RunData& run, int16_t& editorMode, int16_t& firstEditRow);

// Where the run's saves put the New table: under the second name, or in place of the
// Original (the one name), keeping its old table and memo file as a backup or not.
struct SaveWay {
  bool inPlace = false;
  bool backup = true;
};

// The whole run on a machine: start-up, the checks, loading, the editor, the end. Gives
// the exit status.
int RunFldcopy(pc::Machine& machine, FieldEditor editFields, SaveWay way = {});

// Makes the run's saves go in place of the Original (SourceName), as `way` asks.
void NameTheSaves(RunData& run, SaveWay way);

enum class Checks { Pass, Refused, Quit };
// What the checks do with a New table that exists: ask whether to overwrite it (the
// editor's start), take it as one to replace, or refuse the run.
enum class ExistingTarget { Ask, Replace, Refuse };

// The checks of the Original alone: it exists, and neither it nor a memo file beside it
// is a device or a pipe.
Checks CheckSource(RunData& run);
// The checks of the two names before any work (RunData's SourceName and TargetName),
// each refusal told on DOS standard output. In place, the checks of the one table: its
// backup's names, and room for a second copy of it.
Checks CheckNames(RunData& run, ExistingTarget existingTarget);
// The file of the New name that a save would replace: the table, or else a memo file of
// its name left without its table. Empty when there is none.
std::string ExistingNewFile(RunData& run);
// The refusal of a run that may not replace that file.
std::string ReplaceRefused(const std::string& existingFile);
// The file of the New pair (the table or its memo file) that is the file of this device
// and inode, by any name; empty when none is.
std::string NewPairFileThatIs(RunData& run, const pc::FileStamp& file);

// Finishes a save that a crash cut short beside either table (commit::RecoverCutSaves),
// telling each on DOS standard output, so that the checks see the tables as they are to
// stay. Gives the lines told, once each.
std::vector<std::string> FinishCutSaves(RunData& run);

// Reads the source's fields into the rows (LoadFieldTable), telling what went wrong on
// DOS standard output; false when the run cannot go on. A table not taken whole (a header
// that read with an error, more fields than the rows hold) goes on only where mayAsk lets
// the user be asked and the answer is yes.
bool LoadSource(RunData& run, bool mayAsk);

// Splits text at any of the delimiter characters into slots 1 to slotCount (slots[0] is
// not used); slots beyond the last word keep what they held.
void SplitWords(const std::string& text, const std::string& delimiters, std::string* slots,
                int slotCount);

}  // namespace driver
