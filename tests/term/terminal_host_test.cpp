// The terminal host on a pseudo-terminal while the program works: between its rounds it
// lets the key checks pass without being asked, and a key typed meanwhile still comes.
#include "term/terminal_host.h"

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "pc/bios_keyboard.h"
#include "pc/clock_speaker.h"
#include "pc/machine.h"
#include "pc/registers.h"
#include "term/tty_guard.h"

namespace {

// The host on an 80 x 25 pseudo-terminal, begun; `master` is the terminal's side.
class TerminalHostOnAPty : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
    ASSERT_TRUE(guard.Start(slave));
    host = std::make_unique<term::TerminalHost>(slave, guard);
    pcMachine = std::make_unique<pc::Machine>(*host, pc::Adapter::VgaColour);
    host->Begin(*pcMachine);
  }
  void TearDown() override {
    if (host != nullptr && pcMachine != nullptr) host->End(*pcMachine);
    guard.Release();
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }

  int master = -1, slave = -1;
  term::TtyGuard guard;
  std::unique_ptr<term::TerminalHost> host;
  std::unique_ptr<pc::Machine> pcMachine;
};

TEST_F(TerminalHostOnAPty, LetsKeyChecksPassBetweenItsRoundsAndStillTakesAKey) {
  pc::Machine& machine = *pcMachine;

  // Checks as a copy makes them, the frames read off the other side now and then; a slow
  // machine is allowed half a minute.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool letPass = false;
  uint64_t checks = 0;
  auto keyWaiting = [&] {
    pc::Regs regs;
    regs.set_ah(0x01);
    pc::KeyboardInterrupt(machine, regs);
    letPass = letPass || machine.quietKeyChecks > 0;
    if ((++checks & 0xFFFF) == 0) {
      char frames[65536];
      while (read(master, frames, sizeof frames) > 0) {
      }
    }
    return !regs.zf;
  };
  while (!letPass && std::chrono::steady_clock::now() < deadline) keyWaiting();
  EXPECT_TRUE(letPass);
  ASSERT_EQ(write(master, "x", 1), 1);
  bool taken = false;
  while (!taken && std::chrono::steady_clock::now() < deadline) taken = keyWaiting();
  ASSERT_TRUE(taken);
  pc::Regs regs;
  regs.set_ah(0x00);
  pc::KeyboardInterrupt(machine, regs);
  EXPECT_EQ(regs.al(), 'x');
}

// Keys that came faster than the program took them (a paste, a held key over a slow link)
// wait in the host beyond the keyboard's 15: once the ring is empty the next check takes
// them, so that emptying the ring after a refusal drops every one of them.
TEST_F(TerminalHostOnAPty, KeysBeyondTheRingComeAtTheNextCheckOnceItIsEmpty) {
  pc::Machine& machine = *pcMachine;

  const std::string typed(40, 't');
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  pc::WaitTicks(machine, 2);  // a beep's wait: the keys come in while it lasts
  int taken = 0;
  for (;;) {
    pc::Regs regs;
    regs.set_ah(0x01);
    pc::KeyboardInterrupt(machine, regs);
    if (regs.zf) break;
    regs.set_ah(0x00);
    pc::KeyboardInterrupt(machine, regs);
    ++taken;
  }
  EXPECT_EQ(taken, static_cast<int>(typed.size()));
}

}  // namespace
