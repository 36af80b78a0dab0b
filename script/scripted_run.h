#pragma once
// Restructures without the editor: --list prints an Original's structure as a structure
// file, --structure makes a New table from one through the editor's own save.

#include <string>

#include "driver/program.h"
#include "process/command_line.h"

namespace script {

// Exit statuses: saved or checked as asked; a refusal or a failure (a check of the names,
// a table that cannot be read, a bad line, a failed save); a usage error (an unknown
// option, a missing name, a structure file that cannot be read); values a save would
// change, found by --check or refused by --strict.
constexpr int kExitDone = driver::kExitAsChosen;
constexpr int kExitRefused = driver::kExitFailed;
constexpr int kExitUsage = driver::kExitUsage;
constexpr int kExitValuesChange = 3;

// What --help says of the run without the editor: its options and the structure file.
std::string ScriptedUsage();

// What is wrong with the in-place options of a line, for either run: --no-backup without
// --in-place, or --in-place with other than one name. Empty when nothing is.
std::string InPlaceMistake(const process::CommandLine& line);

// The whole run, for a command line whose options are all known (`line`, read from argv;
// `program` is argv[0]); gives the exit status.
int RunScripted(const process::CommandLine& line, char* program);

}  // namespace script
