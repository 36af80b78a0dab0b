#include "pc/bios_data.h"
#include "pc/bios_video.h"
#include "pc/ports.h"
#include "screen/video.h"

namespace screen {
namespace {

// Low byte of the CRT controller port kept at 0040h:0063h: 3B4h means a monochrome card.
constexpr uint8_t kMonoCrtPortLow = 0xB4;
// A Hercules card toggles bit 7 of 3BAh with the vertical retrace; an MDA never does.
// 32,768 reads outlast several frames on the slowest PC.
constexpr uint8_t kHerculesRetraceBit = 0x80;
constexpr int kHerculesProbeReads = 32768;

// Active display codes of int 10h function 1Ah.
constexpr uint8_t kDisplayVgaMono = 0x07;
constexpr uint8_t kDisplayVgaColour = 0x08;
constexpr uint8_t kDisplayMcgaMono = 0x0B;

constexpr uint16_t kCodeMda = 1;
constexpr uint16_t kCodeHercules = 2;
constexpr uint16_t kCodeCga = 3;
constexpr uint16_t kCodeEgaMono = 4;
constexpr uint16_t kCodeEgaColour = 5;
constexpr uint16_t kCodeVgaMono = 6;
constexpr uint16_t kCodeVgaColour = 7;
constexpr uint16_t kCodeMcgaMono = 8;
constexpr uint16_t kCodeMcgaColour = 9;
constexpr uint16_t kCodeEgaOddSwitch = 10;
constexpr uint16_t kCodeVgaMonoAtColourPort = 11;

bool HerculesRetraceSeen(pc::Machine& machine) {
  const uint8_t first = pc::PortIn(machine, pc::kMonoStatusPort) & kHerculesRetraceBit;
  for (int read = 1; read < kHerculesProbeReads; ++read) {
    if ((pc::PortIn(machine, pc::kMonoStatusPort) & kHerculesRetraceBit) != first) return true;
  }
  return false;
}

// Int 10h function 1Ah, AL=00h: false when the BIOS does not know it (AL is not 1Ah).
bool DisplayCombination(pc::Machine& machine, uint8_t& activeDisplay) {
  pc::Regs regs;
  regs.ax = 0x1A00;
  pc::VideoInterrupt(machine, regs);
  activeDisplay = regs.bl();
  return regs.al() == 0x1A;
}

uint16_t Detect(pc::Machine& machine, VideoState& state) {
  state.VideoSegment = pc::kColourSegment;
  const bool monoPort = machine.PeekByte(pc::kBiosDataSegment, pc::kBdaCrtPort) == kMonoCrtPortLow;
  if (monoPort) {
    state.VideoSegment = pc::kMonoSegment;
    if (HerculesRetraceSeen(machine)) return kCodeHercules;
  }

  uint8_t display = 0;
  if (DisplayCombination(machine, display)) {
    if (display == kDisplayVgaMono) return monoPort ? kCodeVgaMono : kCodeVgaMonoAtColourPort;
    if (display == kDisplayVgaColour) return monoPort ? kCodeVgaMono : kCodeVgaColour;
  }

  // Int 10h function 12h, BL=10h: an EGA BIOS answers with BL changed, BH 0 for colour
  // and the configuration switches in CL.
  pc::Regs ega;
  ega.ax = 0x1200;
  ega.bx = 0x0010;
  pc::VideoInterrupt(machine, ega);
  if (ega.bl() != 0x10) {
    const bool colour = ega.bh() == 0;
    if ((ega.cl() & 6) == 6) {
      if (colour) return kCodeEgaOddSwitch;
    } else {
      return colour ? kCodeEgaColour : kCodeEgaMono;
    }
  }

  if (monoPort) return kCodeMda;

  if (!DisplayCombination(machine, display)) {
    state.RetracePort = pc::kColourStatusPort;
    return kCodeCga;
  }
  state.RetracePort = 0;
  return display == kDisplayMcgaMono ? kCodeMcgaMono : kCodeMcgaColour;
}

}  // namespace

int16_t VideoSetup(Video& video) {
  if (video.state.VideoSegment == 0) video.state.AdapterCode = Detect(video.machine, video.state);
  return static_cast<int16_t>(video.state.AdapterCode);
}

}  // namespace screen
