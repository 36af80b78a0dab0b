#pragma once
// A real terminal for end-to-end tests: a command in a detached tmux session of a given
// size, keys sent with send-keys, the screen read back with capture-pane. Each session has
// a tmux server of its own (its own socket), so tests run in parallel and never touch the
// user's tmux.
#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace harness {

class TmuxSession {
 public:
  // Runs `command` (through /bin/sh -c) in `directory`, in a pane of columns x rows that
  // stays on the screen after the command ends.
  TmuxSession(const std::string& command, const std::string& directory, int columns = 80,
              int rows = 25);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }

  // Keys by tmux's names ("F2", "Escape", "Tab", "BTab", "C-a", "Up", "Enter", "PPage") or
  // single characters.
  void SendKeys(std::initializer_list<std::string_view> keys);
  // Text typed as it stands (send-keys -l).
  void SendText(std::string_view text);
  // Text pasted, as a terminal pastes it: inside bracketed-paste marks when the program
  // asked for them.
  void Paste(std::string_view text);
  // Gives the window a new size; the program in it is told by SIGWINCH.
  bool Resize(int columns, int rows);

  // The visible rows, top first; with colours, the SGR codes tmux puts in (capture-pane -e).
  std::vector<std::string> Screen(bool colours = false);
  // One row from 1, trailing blanks cut.
  std::string Row(int row);

  // Polls the screen until some row holds the text; false when the deadline passed first.
  bool WaitForText(std::string_view text,
                   std::chrono::milliseconds deadline = std::chrono::seconds(30));
  // Polls until the command has ended; false when the deadline passed first.
  bool WaitForExit(std::chrono::milliseconds deadline = std::chrono::seconds(30));
  // The command's exit status once it has ended (128 + n for signal n), else -1.
  int ExitStatus();
  // The process id of the command (the pane's first process).
  int Pid();
  // A tmux format such as "#{cursor_y}" evaluated for the pane.
  std::string Query(const std::string& format);

 private:
  std::string Tmux(std::vector<std::string> arguments, int* status = nullptr);

  std::string socket_;
  std::string socketPath_;
  bool started_ = false;
};

}  // namespace harness
