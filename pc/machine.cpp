/*
 * Builds a machine with a cleared megabyte of memory and puts it in its boot state. The
 * constructor clears the memory before it calls FitAdapter, which writes the BIOS data area and
 * the screen through the Poke calls. Fitting another adapter later rewrites only those places and
 * the profile.
 */
#include "pc/machine.h"

#include <cstring>

#include "pc/bios_data.h"

namespace pc {

Machine::Machine(Host& host_, Adapter adapter)
    : host(host_), profile(&ProfileOf(adapter)), memory(new uint8_t[kMemorySize]) {
  std::memset(memory.get(), 0, kMemorySize);
  dos.files.resize(5);  // standard input, output, error, auxiliary, printer
  FitAdapter(*this, adapter);
}

void FitAdapter(Machine& machine, Adapter adapter) {
  machine.profile = &ProfileOf(adapter);
  const AdapterProfile& p = *machine.profile;
  machine.PokeByte(kBiosDataSegment, kBdaVideoMode, p.videoMode);
  machine.PokeWord(kBiosDataSegment, kBdaColumns, kScreenColumns);
  machine.PokeWord(kBiosDataSegment, kBdaPageSize, kTextPageSize);
  machine.PokeWord(kBiosDataSegment, kBdaPageStart, 0);
  machine.PokeByte(kBiosDataSegment, kBdaActivePage, 0);
  machine.PokeWord(kBiosDataSegment, kBdaCrtPort, p.crtPort);
  machine.PokeByte(kBiosDataSegment, kBdaRowsLessOne, kScreenRows - 1);
  for (int page = 0; page < 8; ++page) {
    machine.PokeWord(kBiosDataSegment, CursorSlot(page), 0);
  }
  // The boot cursor is the underline of the character cell.
  const bool mono = p.videoMode == kVideoModeMonoText;
  machine.PokeWord(kBiosDataSegment, kBdaCursorShape, mono ? 0x0B0C : 0x0607);
  // Head equal to tail means that no key is waiting.
  machine.PokeWord(kBiosDataSegment, kBdaKeyboardHead, kBdaKeyboardBuffer);
  machine.PokeWord(kBiosDataSegment, kBdaKeyboardTail, kBdaKeyboardBuffer);
  const uint16_t segment = mono ? kMonoSegment : kColourSegment;
  for (uint32_t offset = 0; offset < static_cast<uint32_t>(p.pages) * kTextPageSize; offset += 2) {
    // A blank (20h) in the even byte and attribute 07h in the odd one.
    machine.PokeWord(segment, static_cast<uint16_t>(offset), 0x0720);
  }
}

}  // namespace pc
