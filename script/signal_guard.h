#pragma once
// The run without the editor leaves no files of a save behind on the signals that end it
// (SIGTERM from a job's end, a hang-up, Ctrl-C in the shell): the lock file and the
// temporary files go, then the signal ends the process as it would have. A write past the
// file size limit (ulimit -f) or into a closed pipe fails with its error instead of ending
// the process, so that a save reports it as a full disk and keeps the old table.
namespace script {

class SignalGuard {
 public:
  SignalGuard();
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;
  // Puts back what each signal did before, where the handler is still ours.
  ~SignalGuard();
};

}  // namespace script
