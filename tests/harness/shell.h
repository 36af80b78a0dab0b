#pragma once
// Running other programs from a test: the peers that read our tables, tmux, stty.
#include <string>

namespace harness {

// A word in single quotes, safe to give to /bin/sh whatever it holds.
std::string ShellQuoted(const std::string& word);
// Runs a shell command; gives its exit status (-1 when it did not exit) and what it
// wrote to standard output.
int RunCommand(const std::string& command, std::string& output);

}  // namespace harness
