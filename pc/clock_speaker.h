#pragma once
// The BIOS clock and the speaker on timer channel 2.
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// The tick count since midnight, as kept at 0040h:006Ch (about 18.2 a second).
uint32_t ClockTicks(Machine& machine);
// Waits until the given number of ticks has passed. Where the PC counts ticks in a busy
// loop, the machine's host sleeps.
void WaitTicks(Machine& machine, uint32_t ticks);
// Programs timer channel 2 for the frequency and gates it to the speaker.
void SpeakerOn(Machine& machine, uint16_t hertz);
void SpeakerOff(Machine& machine);

}  // namespace pc
