#pragma once
// Helpers of the end-to-end tests that run a built program in tmux or without a terminal.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/temp_dir.h"

namespace term_e2e {

// A shell line that runs the built fldcopy with `words`, which are as the shell reads them.
std::string FldcopyLine(const std::string& words);

// A shell line that runs the program, then prints "[exit N]" on the line where the shell's
// prompt would come, and keeps the pane open so that the screen can be read.
std::string ThenShowExit(const std::string& programLine);

// A shell line that notes the terminal's modes in before.txt and after.txt around the
// program, whatever ends it (the trap keeps the shell itself alive through Ctrl-C), then
// prints "[exit N]" and "MODES SAVED".
std::string WithTtyModes(const std::string& programLine);

struct Finished {
  int status = -1;  // exit status, 128 + n for signal n
  std::string err;  // what it wrote on standard error
  std::string out;
};

// Runs the binary in a session of its own without a controlling terminal, from
// `directory`, standard input from /dev/null.
Finished RunWithoutTerminal(const std::string& binary, const std::vector<std::string>& arguments,
                            const std::string& directory);

using harness::ReadFile;

// What a command printed on standard output.
std::string Output(const std::vector<std::string>& command);

// Polls until the condition holds; false when the deadline passed first.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds deadline = std::chrono::seconds(30));

}  // namespace term_e2e
