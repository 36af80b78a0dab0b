// The cost of the key check that a copy makes once a record, on the terminal host: the
// program writes the record number into video memory and asks int 16h whether a key is
// waiting, as many times as a million-record copy does. The terminal is a pseudo-terminal
// whose other side this program reads and throws away, so frames cost what they cost.
// The same loop on a host that does nothing gives the share of the terminal host.
//
// term_check_keys_bench [checks]
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"
#include "pc/registers.h"
#include "term/terminal_host.h"
#include "term/tty_guard.h"

namespace {

class NullHost : public pc::Host {
 public:
  void CheckKeys(pc::Machine&) override {}
  void AwaitKey(pc::Machine&) override {}
  uint32_t Ticks(pc::Machine&) override { return 0; }
  void WaitTicks(pc::Machine&, uint32_t) override {}
  void Speaker(pc::Machine&, uint16_t) override {}
  bool ConsoleIsScreen() override { return true; }
  void ConsoleOut(pc::Machine&, const char*, size_t) override {}
  void Today(uint16_t&, uint8_t&, uint8_t&) override {}
};

// Seconds for `checks` rounds of: the record number into video memory, int 16h AH=01.
template <typename Drain>
double CheckLoop(pc::Machine& machine, long checks, Drain drain) {
  const auto start = std::chrono::steady_clock::now();
  for (long n = 1; n <= checks; ++n) {
    // The number in the last columns of row 23, as the copier shows its progress.
    long value = n;
    for (int column = 79; column >= 70; --column, value /= 10) {
      machine.PokeByte(pc::kColourSegment, static_cast<uint16_t>((22 * 80 + column) * 2),
                       static_cast<uint8_t>(value > 0 ? '0' + value % 10 : ' '));
    }
    pc::Regs regs;
    regs.set_ah(0x01);
    pc::KeyboardInterrupt(machine, regs);
    if ((n & 0xFFFF) == 0) drain();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long checks = argc > 1 ? std::atol(argv[1]) : 10'000'000;
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
    std::perror("openpty");
    return 1;
  }
  fcntl(master, F_SETFL, O_NONBLOCK);
  term::TtyGuard guard;
  if (!guard.Start(slave)) return 1;
  term::TerminalHost host(slave, guard);
  pc::Machine machine(host, pc::Adapter::VgaColour);
  host.Begin(machine);
  char buffer[65536];
  long frameBytes = 0;
  auto drain = [&] {
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) frameBytes += got;
  };
  const double seconds = CheckLoop(machine, checks, drain);
  drain();
  host.End(machine);
  guard.Release();
  NullHost nullHost;
  pc::Machine bare(nullHost, pc::Adapter::VgaColour);
  const double bareSeconds = CheckLoop(bare, checks, [] {});
  const double perCheck = 1e9 / static_cast<double>(checks);
  std::printf(
      "%ld checks in %.3f s: %.1f ns a check on the terminal host, %.1f ns on a host "
      "that does nothing; %ld bytes of frames written\n",
      checks, seconds, seconds * perCheck, bareSeconds * perCheck, frameBytes);
  return 0;
}
