#pragma once
// DOS console lines as a Linux text file holds them, for standard output that is not the
// terminal: a line ends with LF alone, and the PC's blank 0FFh (how a blank inside a name
// reaches the program) is a blank again.
#include <cstddef>
#include <string>

namespace term {

struct ConsoleText {
  // Appends the bytes of one write; a CR at its end waits for the next one, which tells
  // whether it ends a line.
  void Add(const char* bytes, size_t count, std::string& out);
  // The end of the output: a CR still waiting is written.
  void Finish(std::string& out);

  bool pendingCr = false;
};

}  // namespace term
