/*
 * Builds the shell lines the tests hand to a terminal, runs a binary with no terminal at all, and
 * polls for what a test waits for. FldcopyLine's text is meant to go into ThenShowExit or
 * WithTtyModes, which add the steps after the program. RunWithoutTerminal collects output in
 * files, so it can wait for the child first and read afterwards.
 */
#include "tests/term/e2e_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/harness/shell.h"

namespace term_e2e {

std::string FldcopyLine(const std::string& words) {
  return harness::ShellQuoted(FLDCOPY_BINARY) + (words.empty() ? "" : " " + words);
}

std::string ThenShowExit(const std::string& programLine) {
  return programLine + "; echo \"[exit $?]\"; exec sleep 600";
}

// The trap runs a command instead of ignoring INT, since an ignored signal would stay ignored in
// the program, while a trapped one is reset there and Ctrl-C still ends it.
std::string WithTtyModes(const std::string& programLine) {
  // No core file of the crash among the files the tests count.
  return "ulimit -c 0; stty -g > before.txt; trap 'true' INT; " + programLine +
         "; echo \"[exit $?]\"; stty -g > after.txt; echo MODES SAVED; exec sleep 600";
}

Finished RunWithoutTerminal(const std::string& binary, const std::vector<std::string>& arguments,
                            const std::string& directory) {
  char outDir[] = "/tmp/fldcopy-e2e-XXXXXX";
  Finished result;
  if (mkdtemp(outDir) == nullptr) return result;
  const std::string outPath = std::string(outDir) + "/out";
  const std::string errPath = std::string(outDir) + "/err";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(binary.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // A new session has no controlling terminal, so /dev/tty cannot be opened.
    setsid();
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The child leaves by _exit, so the test's own exit handlers and buffered output are not run
    // twice. execv comes after chdir, so a relative binary path would be looked up from the new
    // directory.
    if (in < 0 || out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // Ctrl-C's signal 2 gives 130, as a shell reports it.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  std::filesystem::remove_all(outDir);
  return result;
}

std::string Output(const std::vector<std::string>& command) {
  std::string line;
  for (const std::string& word : command) line += harness::ShellQuoted(word) + " ";
  std::string out;
  harness::RunCommand(line, out);
  return out;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    // Tested before the clock, so even a deadline of zero gets one try.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace term_e2e
