#pragma once
// What stands behind the PC: the user's terminal, or a test's script.
// The BIOS and DOS calls of the machine turn to it when they need the outside world.
#include <cstddef>
#include <cstdint>

namespace pc {

struct Machine;

class Host {
 public:
  virtual ~Host() = default;
  // The program asked whether a key is waiting and none is: the host may add keys to
  // the keyboard buffer. Called once a record in a copy, so it must be cheap; a host may
  // let a number of checks pass without being asked (Machine::quietKeyChecks).
  virtual void CheckKeys(Machine& machine) = 0;
  // The program waits for a key and none is waiting: return once one is in the buffer.
  virtual void AwaitKey(Machine& machine) = 0;
  // BIOS clock ticks since midnight.
  virtual uint32_t Ticks(Machine& machine) = 0;
  // Let the given number of clock ticks pass.
  virtual void WaitTicks(Machine& machine, uint32_t ticks) = 0;
  // The speaker sounds this frequency from now on; 0 silences it.
  virtual void Speaker(Machine& machine, uint16_t hertz) = 0;
  // True when DOS standard output is the screen, false when it goes elsewhere.
  virtual bool ConsoleIsScreen() = 0;
  // Bytes written to DOS standard output when it is not the screen.
  virtual void ConsoleOut(Machine& machine, const char* bytes, size_t count) = 0;
  // Today's date, for DOS function 2Ah.
  virtual void Today(uint16_t& year, uint8_t& month, uint8_t& day) = 0;
};

// Today's date in the system's local time: what a host on the real machine answers for
// Host::Today.
void LocalDate(uint16_t& year, uint8_t& month, uint8_t& day);

}  // namespace pc
