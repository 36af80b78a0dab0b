#include "process/signal_guard.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace process {
namespace {

// What the guard does with a signal: ends the process after the host's hook, ignores it
// so that the write it stands for fails with its error, or passes it to the host's hook
// for stopping, continuing or resizing.
enum class Kind : unsigned char { Ending, Failing, Stop, Continue, Resize };

struct Handled {
  int signal;
  Kind kind;
};

// Every signal whose default ends the process, from outside it or from a fault, then the
// two whose writes fail instead, then those of stopping, continuing and resizing. The
// real-time signals, which end it too, are numbered only when the program runs.
constexpr Handled kFixedSignals[] = {
    {SIGINT, Kind::Ending},    {SIGTERM, Kind::Ending},   {SIGHUP, Kind::Ending},
    {SIGQUIT, Kind::Ending},   {SIGSEGV, Kind::Ending},   {SIGABRT, Kind::Ending},
    {SIGBUS, Kind::Ending},    {SIGFPE, Kind::Ending},    {SIGILL, Kind::Ending},
    {SIGTRAP, Kind::Ending},   {SIGSYS, Kind::Ending},    {SIGXCPU, Kind::Ending},
    {SIGUSR1, Kind::Ending},   {SIGUSR2, Kind::Ending},   {SIGALRM, Kind::Ending},
    {SIGVTALRM, Kind::Ending}, {SIGPROF, Kind::Ending},   {SIGIO, Kind::Ending},
    {SIGPWR, Kind::Ending},    {SIGSTKFLT, Kind::Ending}, {SIGPIPE, Kind::Failing},
    {SIGXFSZ, Kind::Failing},  {SIGTSTP, Kind::Stop},     {SIGCONT, Kind::Continue},
    {SIGWINCH, Kind::Resize},
};
constexpr size_t kMostSignals = std::size(kFixedSignals) + 64;

using Handler = void (*)(int);

// The handlers reach the host only through this one record.
SignalHooks hooks;
Handled handled[kMostSignals];
size_t handledCount = 0;
struct sigaction previous[kMostSignals];
// What the guard put in place of each, nullptr where it left the signal alone.
Handler installed[kMostSignals];

void ListSignals() {
  handledCount = 0;
  for (const Handled& fixed : kFixedSignals) handled[handledCount++] = fixed;
  for (int signal = SIGRTMIN; signal <= SIGRTMAX && handledCount < kMostSignals; ++signal) {
    handled[handledCount++] = {signal, Kind::Ending};
  }
}

// Puts the handler in place, and what was there in `was` where asked, in one call.
bool SetHandler(int signal, Handler handler, struct sigaction* was = nullptr) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(signal, &action, was) == 0;
}

void OnEnding(int signal) {
  const int saved = errno;
  if (hooks.ending != nullptr) hooks.ending();
  // Ends the process the way the signal would have: blocked until this handler returns,
  // or, for a fault, met again when the instruction is retried.
  SetHandler(signal, SIG_DFL);
  raise(signal);
  errno = saved;
}

void OnStop(int) {
  const int saved = errno;
  hooks.stopping();
  SetHandler(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT, whose hook sets the host up again
  SetHandler(SIGTSTP, OnStop);
  errno = saved;
}

void OnContinue(int) {
  const int saved = errno;
  hooks.continued();
  errno = saved;
}

void OnResize(int) {
  const int saved = errno;
  hooks.resized();
  errno = saved;
}

// The guard's handler for a signal, or nullptr where the host has no hook for it.
Handler HandlerFor(Kind kind) {
  switch (kind) {
    case Kind::Ending: return OnEnding;
    case Kind::Failing: return SIG_IGN;
    case Kind::Stop: return hooks.stopping != nullptr ? OnStop : nullptr;
    case Kind::Continue: return hooks.continued != nullptr ? OnContinue : nullptr;
    case Kind::Resize: return hooks.resized != nullptr ? OnResize : nullptr;
  }
  return nullptr;
}

bool OursToTake(const struct sigaction& action, Kind kind) {
  if ((action.sa_flags & SA_SIGINFO) != 0) return false;
  if (action.sa_handler == SIG_DFL) return true;
  // Continuing and resizing end nothing: ignored, they are as by default.
  return action.sa_handler == SIG_IGN && (kind == Kind::Continue || kind == Kind::Resize);
}

// The signals with a handler and those ignored, each a bit (signal 1 the lowest), as the
// kernel tells them for the whole process in one reading; false where it cannot be read.
bool Dispositions(uint64_t& caught, uint64_t& ignored) {
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[16 * 1024];
  size_t length = 0;
  for (;;) {
    const ssize_t got = read(fd, text + length, sizeof text - 1 - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<size_t>(got);
  }
  close(fd);
  text[length] = '\0';
  const auto mask = [&](const char* label, uint64_t& bits) {
    const char* line = std::strstr(text, label);
    if (line == nullptr) return false;
    const char* digits = line + std::strlen(label);
    char* end = nullptr;
    bits = std::strtoull(digits, &end, 16);
    return end == digits + 16;  // a digit for each four signals
  };
  return mask("\nSigCgt:\t", caught) && mask("\nSigIgn:\t", ignored);
}

// Whether a signal that the reading tells as `caught` and `ignored` is ours to take.
bool OursToTake(uint64_t caught, uint64_t ignored, int signal, Kind kind) {
  const uint64_t bit = uint64_t{1} << (signal - 1);
  if ((caught & bit) != 0) return false;
  return (ignored & bit) == 0 || kind == Kind::Continue || kind == Kind::Resize;
}

}  // namespace

void SignalGuard::Take(const SignalHooks& given) {
  Release();
  hooks = given;
  ListSignals();
  // What each signal has, read for all at once: a call a signal, to install its handler.
  uint64_t caught = 0;
  uint64_t ignored = 0;
  const bool known = Dispositions(caught, ignored);
  for (size_t i = 0; i < handledCount; ++i) {
    installed[i] = nullptr;
    const Handled signal = handled[i];
    const Handler mine = HandlerFor(signal.kind);
    if (mine == nullptr) continue;
    if (known) {
      if (!OursToTake(caught, ignored, signal.signal, signal.kind) ||
          !SetHandler(signal.signal, mine, &previous[i])) {
        continue;
      }
      // A handler put in since the reading (by another thread) stays.
      if (!OursToTake(previous[i], signal.kind)) {
        sigaction(signal.signal, &previous[i], nullptr);
        continue;
      }
    } else {
      if (sigaction(signal.signal, nullptr, &previous[i]) != 0) continue;
      if (!OursToTake(previous[i], signal.kind)) continue;
      SetHandler(signal.signal, mine);
    }
    installed[i] = mine;
  }
  taken_ = true;
}

void SignalGuard::Release() {
  if (!taken_) return;
  // Each signal gets back what it had in one call, and a handler that was put in place of
  // the guard's meanwhile goes back in at once: with the signals held off between, none
  // meets the one it should not.
  sigset_t all;
  sigset_t held;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &held);
  for (size_t i = 0; i < handledCount; ++i) {
    struct sigaction current {};
    if (installed[i] == nullptr || sigaction(handled[i].signal, &previous[i], &current) != 0) {
      installed[i] = nullptr;
      continue;
    }
    const bool ours = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == installed[i];
    if (!ours) sigaction(handled[i].signal, &current, nullptr);
    installed[i] = nullptr;
  }
  pthread_sigmask(SIG_SETMASK, &held, nullptr);
  taken_ = false;
}

}  // namespace process
