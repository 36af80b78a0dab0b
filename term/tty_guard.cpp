#include "term/tty_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "commit/temporary_files.h"

namespace term {
namespace {

// Signal handlers reach the terminal only through this one record: a handler has no other
// way to find it. Two copies of the leave bytes, so a handler never reads one half-written.
struct SignalState {
  int ttyFd = -1;
  termios saved{};
  termios raw{};
  int wakeRead = -1;
  int wakeWrite = -1;
  char leave[2][64] = {};
  volatile sig_atomic_t leaveLength[2] = {0, 0};
  volatile sig_atomic_t leaveIndex = 0;
  volatile sig_atomic_t running = 0;  // between Start and Release
  volatile sig_atomic_t active = 0;   // the modes are the program's
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t continued = 0;
};
SignalState state;

// Every signal handled here, and what it did before, put back at the end where the
// handler is still ours: each one whose default would end the process, the stop and
// continue signals and the window's size. The real-time signals, which end it too, are
// numbered only when the program runs.
constexpr int kFixedSignals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT,   SIGBUS,
                                 SIGFPE,  SIGILL,    SIGTRAP, SIGSYS,  SIGXCPU, SIGUSR1,   SIGUSR2,
                                 SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGTSTP,
                                 SIGCONT, SIGWINCH,  SIGPIPE, SIGXFSZ};
constexpr size_t kMostSignals = std::size(kFixedSignals) + 64;
int handled[kMostSignals];
size_t handledCount = 0;
struct sigaction previous[kMostSignals];
// What the guard put in place of each, nullptr where it left the signal alone.
using Handler = void (*)(int);
Handler installed[kMostSignals];

void ListSignals() {
  handledCount = 0;
  for (const int signal : kFixedSignals) handled[handledCount++] = signal;
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && handledCount < kMostSignals; ++signal) {
    handled[handledCount++] = signal;
  }
}

void Wake() {
  const char byte = 0;
  const int saved = errno;
  if (state.wakeWrite >= 0 && write(state.wakeWrite, &byte, 1) < 0) {
    // A full pipe already wakes the poll.
  }
  errno = saved;
}

// Async-signal-safe: write() and tcsetattr() only.
void LeaveTerminal() {
  if (!state.active) return;
  state.active = 0;
  const int index = state.leaveIndex;
  if (write(state.ttyFd, state.leave[index], static_cast<size_t>(state.leaveLength[index])) < 0) {
    // Nothing more can be done for a terminal that is gone.
  }
  tcsetattr(state.ttyFd, TCSANOW, &state.saved);
}

void EnterRaw() {
  if (tcsetattr(state.ttyFd, TCSANOW, &state.raw) == 0) state.active = 1;
}

void SetHandler(int signal, Handler handler) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void OnEndingSignal(int signal) {
  const int saved = errno;
  LeaveTerminal();
  commit::RemoveTemporaryFiles();
  // Ends the process the way the signal would have: blocked until this handler returns,
  // or, for a fault, met again when the instruction is retried.
  SetHandler(signal, SIG_DFL);
  raise(signal);
  errno = saved;
}

// Also after SIGSTOP, which no handler sees: the shell may have put its own modes back.
void OnContinue(int) {
  const int saved = errno;
  if (state.running) {
    EnterRaw();
    state.continued = 1;
    Wake();
  }
  errno = saved;
}

void OnStop(int) {
  const int saved = errno;
  LeaveTerminal();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT, whose handler sets the modes up again
  SetHandler(SIGTSTP, OnStop);
  errno = saved;
}

void OnResize(int) {
  state.resized = 1;
  Wake();
}

void LeaveAtExit() { LeaveTerminal(); }

}  // namespace

bool TtyGuard::Start(int fd) {
  if (tcgetattr(fd, &state.saved) != 0) return false;
  state.ttyFd = fd;
  state.raw = state.saved;
  // Bytes as typed: no CR to LF, no XON/XOFF flow control, no line editing or echo, no
  // Ctrl-V quoting. The interrupt, quit and suspend keys come as bytes too, and the host
  // signals them itself (Ctrl-C still interrupts as it does under DOS): the terminal's
  // line discipline would act on them inside a bracketed paste as well, where they are
  // text.
  state.raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
  state.raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | IEXTEN | ISIG));
  state.raw.c_cc[VMIN] = 1;
  state.raw.c_cc[VTIME] = 0;
  int pipeFds[2];
  if (pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  state.wakeRead = pipeFds[0];
  state.wakeWrite = pipeFds[1];
  SetLeave("\x1b[0m\x1b[?25h\r\n");
  ListSignals();
  for (size_t i = 0; i < handledCount; ++i) sigaction(handled[i], nullptr, &previous[i]);
  for (size_t i = 0; i < handledCount; ++i) {
    const int signal = handled[i];
    installed[i] = nullptr;
    // A signal the parent told us to ignore (nohup, a background job) stays ignored.
    if (previous[i].sa_handler == SIG_IGN && signal != SIGCONT && signal != SIGWINCH) continue;
    if (signal == SIGPIPE || signal == SIGXFSZ) {
      // A write to a closed pipe or past the file size limit then fails with its error
      // (EPIPE, EFBIG), which the writer reports: a full disk for a table.
      installed[i] = SIG_IGN;
    } else if (signal == SIGTSTP) {
      installed[i] = OnStop;
    } else if (signal == SIGCONT) {
      installed[i] = OnContinue;
    } else if (signal == SIGWINCH) {
      installed[i] = OnResize;
    } else {
      installed[i] = OnEndingSignal;
    }
    SetHandler(signal, installed[i]);
  }
  handlersSet_ = true;
  static bool atExitSet = false;
  if (!atExitSet) {
    std::atexit(LeaveAtExit);
    atExitSet = true;
  }
  EnterRaw();
  started_ = state.active != 0;
  state.running = started_;
  return started_;
}

void TtyGuard::SetLeave(std::string_view bytes) {
  const int next = 1 - state.leaveIndex;
  const size_t length = bytes.size() < sizeof state.leave[next] ? bytes.size() : 0;
  std::memcpy(state.leave[next], bytes.data(), length);
  state.leaveLength[next] = static_cast<sig_atomic_t>(length);
  state.leaveIndex = next;
}

void TtyGuard::Release() {
  if (!started_) return;
  state.running = 0;
  state.leaveLength[state.leaveIndex] = 0;
  LeaveTerminal();
  started_ = false;
}

TtyGuard::~TtyGuard() {
  state.running = 0;
  if (started_) LeaveTerminal();
  if (handlersSet_) {
    // Only where the handler is still ours: one that was put in since (a library's, the
    // caller's) stays.
    for (size_t i = 0; i < handledCount; ++i) {
      struct sigaction current {};
      if (installed[i] == nullptr || sigaction(handled[i], nullptr, &current) != 0) continue;
      const bool ours = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == installed[i];
      if (ours) sigaction(handled[i], &previous[i], nullptr);
    }
  }
  if (state.wakeRead >= 0) close(state.wakeRead);
  if (state.wakeWrite >= 0) close(state.wakeWrite);
  state.wakeRead = state.wakeWrite = -1;
  state.ttyFd = -1;
}

int TtyGuard::WakeFd() const { return state.wakeRead; }

void TtyGuard::DrainWake() {
  char bytes[64];
  while (read(state.wakeRead, bytes, sizeof bytes) > 0) {
  }
}

bool TtyGuard::SignalsSeen() const { return state.resized || state.continued; }

bool TtyGuard::TakeResized() {
  if (!state.resized) return false;
  state.resized = 0;
  return true;
}

bool TtyGuard::TakeContinued() {
  if (!state.continued) return false;
  state.continued = 0;
  return true;
}

}  // namespace term
