#pragma once
// The I/O ports the program reads, the interrupt flag, and the video buffer as the CPU
// reaches it over the bus.
#include <cstdint>

#include "pc/machine.h"

namespace pc {

// Reads an I/O port. The display status ports (3BAh, 3DAh) show the beam: bit 0 is set
// during each horizontal retrace; bit 7 of 3BAh follows the vertical retrace on a
// Hercules card. A port with nothing behind it reads FFh.
uint8_t PortIn(Machine& machine, uint16_t port);

inline void DisableInterrupts(Machine& machine) { machine.interruptsEnabled = false; }
inline void EnableInterrupts(Machine& machine) { machine.interruptsEnabled = true; }

// One access to video memory (segment B000h to BFFFh). On a CGA an access made other than
// at the start of a horizontal retrace with interrupts off would show as snow; the machine
// counts those.
uint8_t VideoReadByte(Machine& machine, uint16_t segment, uint16_t offset);
uint16_t VideoReadWord(Machine& machine, uint16_t segment, uint16_t offset);
void VideoWriteByte(Machine& machine, uint16_t segment, uint16_t offset, uint8_t value);
void VideoWriteWord(Machine& machine, uint16_t segment, uint16_t offset, uint16_t value);

}  // namespace pc
