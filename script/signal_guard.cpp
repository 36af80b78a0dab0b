#include "script/signal_guard.h"

#include <signal.h>

#include <cerrno>
#include <iterator>

#include "commit/temporary_files.h"

namespace script {
namespace {

// The signals whose default ends the process and that come from outside it; a fault
// (SIGSEGV and the like) is the sanitizers' and the core dump's.
constexpr int kEnding[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGALRM, SIGUSR1,
                           SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGPWR};
constexpr int kFailing[] = {SIGPIPE, SIGXFSZ};
constexpr size_t kCount = std::size(kEnding) + std::size(kFailing);

struct sigaction previous[kCount];
bool installed[kCount];

void Set(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void OnEndingSignal(int signal) {
  const int saved = errno;
  commit::RemoveTemporaryFiles();
  // Blocked until the handler returns, then it ends the process as it would have.
  Set(signal, SIG_DFL);
  raise(signal);
  errno = saved;
}

int SignalAt(size_t i) {
  return i < std::size(kEnding) ? kEnding[i] : kFailing[i - std::size(kEnding)];
}

}  // namespace

SignalGuard::SignalGuard() {
  for (size_t i = 0; i < kCount; ++i) {
    const int signal = SignalAt(i);
    installed[i] = sigaction(signal, nullptr, &previous[i]) == 0 &&
                   (previous[i].sa_flags & SA_SIGINFO) == 0 && previous[i].sa_handler == SIG_DFL;
    // A signal the caller ignores (nohup, a background job) or handles stays so.
    if (installed[i]) Set(signal, i < std::size(kEnding) ? OnEndingSignal : SIG_IGN);
  }
}

SignalGuard::~SignalGuard() {
  for (size_t i = 0; i < kCount; ++i) {
    struct sigaction current {};
    if (!installed[i] || sigaction(SignalAt(i), nullptr, &current) != 0) continue;
    void (*const ours)(int) = i < std::size(kEnding) ? OnEndingSignal : SIG_IGN;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == ours)
      sigaction(SignalAt(i), &previous[i], nullptr);
  }
}

}  // namespace script
