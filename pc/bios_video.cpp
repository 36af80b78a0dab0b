#include "pc/bios_video.h"

#include "pc/bios_data.h"

namespace pc {
namespace {

uint16_t CellOffset(const Machine& machine, int page, int row, int column) {
  const int columns = machine.PeekWord(kBiosDataSegment, kBdaColumns);
  return static_cast<uint16_t>(PageStart(machine, page) + (row * columns + column) * 2);
}

void ScrollUp(Machine& machine, int lines, uint8_t attribute, int top, int left, int bottom,
              int right) {
  const uint16_t segment = TextSegment(machine);
  const int page = ActivePage(machine);
  const int height = bottom - top + 1;
  if (lines <= 0 || lines > height) lines = height;
  for (int row = top; row <= bottom; ++row) {
    const int from = row + lines;
    for (int column = left; column <= right; ++column) {
      uint16_t cell = static_cast<uint16_t>(0x20 | (attribute << 8));
      if (from <= bottom) cell = machine.PeekWord(segment, CellOffset(machine, page, from, column));
      machine.PokeWord(segment, CellOffset(machine, page, row, column), cell);
    }
  }
}

void Teletype(Machine& machine, uint8_t ch) {
  const int page = ActivePage(machine);
  const uint16_t slot = CursorSlot(page);
  int column = machine.PeekByte(kBiosDataSegment, slot);
  int row = machine.PeekByte(kBiosDataSegment, static_cast<uint16_t>(slot + 1));
  const int columns = machine.PeekWord(kBiosDataSegment, kBdaColumns);
  const int lastRow = machine.PeekByte(kBiosDataSegment, kBdaRowsLessOne);
  const uint16_t segment = TextSegment(machine);
  switch (ch) {
    case 7: break;  // the bell: this BIOS keeps quiet
    case 8:
      if (column > 0) --column;
      break;
    case 10: ++row; break;
    case 13: column = 0; break;
    default:
      machine.PokeByte(segment, CellOffset(machine, page, row, column), ch);
      if (++column >= columns) {
        column = 0;
        ++row;
      }
  }
  if (row > lastRow) {
    // New lines take the attribute found at the cursor, as the BIOS does.
    const uint8_t attribute = machine.PeekByte(
        segment, static_cast<uint16_t>(CellOffset(machine, page, lastRow, column) + 1));
    ScrollUp(machine, 1, attribute, 0, 0, lastRow, columns - 1);
    row = lastRow;
  }
  machine.PokeByte(kBiosDataSegment, slot, static_cast<uint8_t>(column));
  machine.PokeByte(kBiosDataSegment, static_cast<uint16_t>(slot + 1), static_cast<uint8_t>(row));
}

}  // namespace

uint16_t TextSegment(const Machine& machine) {
  return machine.PeekByte(kBiosDataSegment, kBdaVideoMode) == kVideoModeMonoText ? kMonoSegment
                                                                                 : kColourSegment;
}

int ActivePage(const Machine& machine) {
  return machine.PeekByte(kBiosDataSegment, kBdaActivePage);
}

uint16_t PageStart(const Machine& machine, int page) {
  return static_cast<uint16_t>(page * machine.PeekWord(kBiosDataSegment, kBdaPageSize));
}

void VideoInterrupt(Machine& machine, Regs& regs) {
  const AdapterProfile& adapter = *machine.profile;
  switch (regs.ah()) {
    case 0x01:
      machine.PokeByte(kBiosDataSegment, kBdaCursorShape, regs.cl());
      machine.PokeByte(kBiosDataSegment, kBdaCursorShape + 1, regs.ch());
      break;
    case 0x02: {
      const uint16_t slot = CursorSlot(regs.bh());
      machine.PokeByte(kBiosDataSegment, slot, regs.dl());
      machine.PokeByte(kBiosDataSegment, static_cast<uint16_t>(slot + 1), regs.dh());
      break;
    }
    case 0x03: {
      const uint16_t slot = CursorSlot(regs.bh());
      regs.set_dl(machine.PeekByte(kBiosDataSegment, slot));
      regs.set_dh(machine.PeekByte(kBiosDataSegment, static_cast<uint16_t>(slot + 1)));
      regs.set_cl(machine.PeekByte(kBiosDataSegment, kBdaCursorShape));
      regs.set_ch(machine.PeekByte(kBiosDataSegment, kBdaCursorShape + 1));
      break;
    }
    case 0x05:
      if (regs.al() < adapter.pages) {
        machine.PokeByte(kBiosDataSegment, kBdaActivePage, regs.al());
        machine.PokeWord(kBiosDataSegment, kBdaPageStart, PageStart(machine, regs.al()));
      }
      break;
    case 0x06:
      ScrollUp(machine, regs.al(), regs.bh(), regs.ch(), regs.cl(), regs.dh(), regs.dl());
      break;
    case 0x08: {
      const int page = regs.bh();
      const uint16_t slot = CursorSlot(page);
      const int column = machine.PeekByte(kBiosDataSegment, slot);
      const int row = machine.PeekByte(kBiosDataSegment, static_cast<uint16_t>(slot + 1));
      regs.ax = machine.PeekWord(TextSegment(machine), CellOffset(machine, page, row, column));
      break;
    }
    case 0x0E: Teletype(machine, regs.al()); break;
    case 0x0F:
      regs.set_al(machine.PeekByte(kBiosDataSegment, kBdaVideoMode));
      regs.set_ah(static_cast<uint8_t>(machine.PeekWord(kBiosDataSegment, kBdaColumns)));
      regs.set_bh(machine.PeekByte(kBiosDataSegment, kBdaActivePage));
      break;
    case 0x12:
      if (regs.bl() == 0x10 && adapter.hasEgaInformation) {
        regs.set_bh(adapter.egaMonochrome);
        regs.set_bl(3);  // 256 KB of video memory
        regs.set_ch(0);  // feature bits
        regs.set_cl(adapter.egaSwitches);
      }
      break;
    case 0x1A:
      if (regs.al() == 0x00 && adapter.hasDisplayCombination) {
        regs.set_al(0x1A);
        regs.set_bl(adapter.activeDisplayCode);
        regs.set_bh(0);
      }
      break;
    default: break;
  }
}

}  // namespace pc
