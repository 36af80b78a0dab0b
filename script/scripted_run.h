#pragma once
// Restructures without the editor: --list prints an Original's structure as a structure
// file, --structure makes a New table from one through the editor's own save.

#include "driver/program.h"

namespace script {

// Exit statuses: saved or checked as asked; a refusal or a failure (a check of the names,
// a table that cannot be read, a bad line, a failed save); a usage error (an unknown
// option, a missing name, a structure file that cannot be read); values a save would
// change, found by --check or refused by --strict.
constexpr int kExitDone = driver::kExitAsChosen;
constexpr int kExitRefused = driver::kExitFailed;
constexpr int kExitUsage = driver::kExitUsage;
constexpr int kExitValuesChange = 3;

// The options of a run without the editor, in one place: what --help shows of them.
extern const char kScriptedUsage[];

// The whole run, for a command line whose options are all known; gives the exit status.
int RunScripted(int argc, char** argv);

}  // namespace script
