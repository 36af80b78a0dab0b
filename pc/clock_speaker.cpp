#include "pc/clock_speaker.h"

#include "pc/bios_data.h"

namespace pc {

uint32_t ClockTicks(Machine& machine) {
  const uint32_t ticks = machine.host.Ticks(machine);
  machine.PokeWord(kBiosDataSegment, kBdaTicks, static_cast<uint16_t>(ticks));
  machine.PokeWord(kBiosDataSegment, kBdaTicks + 2, static_cast<uint16_t>(ticks >> 16));
  return ticks;
}

void WaitTicks(Machine& machine, uint32_t ticks) {
  if (ticks > 0) machine.host.WaitTicks(machine, ticks);
}

void SpeakerOn(Machine& machine, uint16_t hertz) {
  // The timer divides 1193182 Hz; below 19 Hz the divisor would not fit its 16 bits.
  if (hertz < 19) hertz = 19;
  machine.host.Speaker(machine, hertz);
}

void SpeakerOff(Machine& machine) { machine.host.Speaker(machine, 0); }

}  // namespace pc
