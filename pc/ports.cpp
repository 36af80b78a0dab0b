#include "pc/ports.h"

#include "pc/bios_data.h"

namespace pc {
namespace {

// The beam model: the retrace bit is set on two of every four status reads, so a
// "wait while set, wait while clear" loop ends at the start of a retrace.
bool RetraceBit(uint32_t reads) { return ((reads >> 1) & 1) != 0; }

void CountAccess(Machine& machine) {
  ++machine.videoAccesses;
  if (machine.profile->adapter == Adapter::Cga) {
    if (!machine.retraceJustBegan || machine.interruptsEnabled) {
      ++machine.videoAccessesOutsideRetrace;
    }
    machine.retraceJustBegan = false;
  }
}

}  // namespace

uint8_t PortIn(Machine& machine, uint16_t port) {
  const bool monoPort = machine.profile->crtPort == 0x3B4;
  const bool present =
      (port == kMonoStatusPort && monoPort) || (port == kColourStatusPort && !monoPort);
  if (!present) return 0xFF;
  const uint32_t reads = machine.statusReads++;
  const bool retrace = RetraceBit(reads);
  machine.retraceJustBegan = retrace && !machine.lastRetraceBit;
  machine.lastRetraceBit = retrace;
  uint8_t value = retrace ? 0x01 : 0x00;
  if (port == kMonoStatusPort) {
    // Bit 7: a Hercules card toggles it with each frame; an MDA leaves it set.
    const bool vertical = machine.profile->herculesRetrace ? ((reads >> 8) & 1) != 0 : true;
    if (vertical) value |= 0x80;
  }
  return value;
}

uint8_t VideoReadByte(Machine& machine, uint16_t segment, uint16_t offset) {
  CountAccess(machine);
  return machine.PeekByte(segment, offset);
}

uint16_t VideoReadWord(Machine& machine, uint16_t segment, uint16_t offset) {
  CountAccess(machine);
  return machine.PeekWord(segment, offset);
}

void VideoWriteByte(Machine& machine, uint16_t segment, uint16_t offset, uint8_t value) {
  CountAccess(machine);
  machine.PokeByte(segment, offset, value);
}

void VideoWriteWord(Machine& machine, uint16_t segment, uint16_t offset, uint16_t value) {
  CountAccess(machine);
  machine.PokeWord(segment, offset, value);
}

}  // namespace pc
