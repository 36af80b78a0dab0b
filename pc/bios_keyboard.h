#pragma once
// The BIOS keyboard service, interrupt 16h, over the type-ahead ring in the data area.
#include <cstdint>

#include "pc/machine.h"
#include "pc/registers.h"

namespace pc {

// AH=00h: waits for a key and takes it (AX = scan code and character).
// AH=01h: ZF clear and AX = the next key when one is waiting (it stays), else ZF set.
// AH=02h: AL = shift flags.
void KeyboardInterrupt(Machine& machine, Regs& regs);

// Whether AH=01h may answer "no key" at once: the host has said it has none to give for a
// while (Machine::quietKeyChecks), and this check is one of those.
inline bool NoKeyYet(Machine& machine) {
  if (machine.quietKeyChecks == 0) return false;
  --machine.quietKeyChecks;
  return true;
}

// The keyboard's side of the ring: adds a key; false when the ring is full (15 keys).
bool PushKey(Machine& machine, uint16_t key);
bool KeyWaiting(const Machine& machine);

}  // namespace pc
