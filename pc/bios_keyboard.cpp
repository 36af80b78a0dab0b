#include "pc/bios_keyboard.h"

#include "pc/bios_data.h"
#include "pc/keys.h"

namespace pc {
namespace {

uint16_t NextSlot(uint16_t slot) {
  slot = static_cast<uint16_t>(slot + 2);
  return slot >= kBdaKeyboardBufferEnd ? kBdaKeyboardBuffer : slot;
}

uint16_t Head(const Machine& m) { return m.PeekWord(kBiosDataSegment, kBdaKeyboardHead); }
uint16_t Tail(const Machine& m) { return m.PeekWord(kBiosDataSegment, kBdaKeyboardTail); }

}  // namespace

bool KeyWaiting(const Machine& machine) { return Head(machine) != Tail(machine); }

bool PushKey(Machine& machine, uint16_t key) {
  const uint16_t tail = Tail(machine);
  const uint16_t next = NextSlot(tail);
  if (next == Head(machine)) return false;
  machine.PokeWord(kBiosDataSegment, tail, key);
  machine.PokeWord(kBiosDataSegment, kBdaKeyboardTail, next);
  machine.quietKeyChecks = 0;
  return true;
}

void KeyboardInterrupt(Machine& machine, Regs& regs) {
  switch (regs.ah()) {
    case 0x00: {
      while (!KeyWaiting(machine)) machine.host.AwaitKey(machine);
      const uint16_t head = Head(machine);
      regs.ax = machine.PeekWord(kBiosDataSegment, head);
      machine.PokeWord(kBiosDataSegment, kBdaKeyboardHead, NextSlot(head));
      break;
    }
    case 0x01:
      if (NoKeyYet(machine)) {
        regs.zf = true;
        break;
      }
      if (!KeyWaiting(machine)) machine.host.CheckKeys(machine);
      regs.zf = !KeyWaiting(machine);
      if (!regs.zf) regs.ax = machine.PeekWord(kBiosDataSegment, Head(machine));
      break;
    case 0x02: regs.set_al(machine.PeekByte(kBiosDataSegment, kBdaKeyboardFlags)); break;
    default: break;
  }
}

uint16_t CharKey(uint8_t ch) {
  // Scan codes of the US keyboard for the printable ASCII characters, from blank to '~'.
  static constexpr uint8_t kScan[95] = {
      0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28, 0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C,
      0x34, 0x35, 0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x27, 0x27,
      0x33, 0x0D, 0x34, 0x35, 0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
      0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C, 0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12,
      0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F,
      0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29};
  switch (ch) {
    case 8: return kKeyBackspace;
    case 9: return kKeyTab;
    case 13: return kKeyEnter;
    case 27: return kKeyEsc;
    default: break;
  }
  if (ch >= 1 && ch <= 26) {
    // Control letters: the scan code of the letter's key.
    return static_cast<uint16_t>((kScan['a' - 32 + ch - 1] << 8) | ch);
  }
  if (ch >= 32 && ch <= 126) return static_cast<uint16_t>((kScan[ch - 32] << 8) | ch);
  return ch;  // characters beyond ASCII come as if typed on the numeric pad: scan code 0
}

}  // namespace pc
