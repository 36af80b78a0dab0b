#include "term/key_decoder.h"

#include <cstring>

#include "pc/keys.h"
#include "term/cp437.h"

namespace term {
namespace {

constexpr uint8_t kEsc = 0x1B;

// The keys that come as escape sequences, and their BIOS words plain, with Shift, with
// Ctrl and with Alt (IBM enhanced keyboard, int 16h). Shift alone leaves the grey cursor
// keys as they are.
enum Base : uint8_t {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Ins,
  Del,
  PgUp,
  PgDn,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Tab,
  kNone
};

struct Words {
  uint16_t plain, shift, ctrl, alt;
};

constexpr Words kWords[] = {
    {pc::kKeyUp, pc::kKeyUp, 0x8D00, 0x9800},
    {pc::kKeyDown, pc::kKeyDown, 0x9100, 0xA000},
    {pc::kKeyRight, pc::kKeyRight, 0x7400, 0x9D00},
    {pc::kKeyLeft, pc::kKeyLeft, 0x7300, 0x9B00},
    {pc::kKeyHome, pc::kKeyHome, pc::kKeyCtrlHome, 0x9700},
    {pc::kKeyEnd, pc::kKeyEnd, pc::kKeyCtrlEnd, 0x9F00},
    {pc::kKeyIns, pc::kKeyIns, 0x9200, 0xA200},
    {pc::kKeyDel, pc::kKeyDel, 0x9300, 0xA300},
    {pc::kKeyPgUp, pc::kKeyPgUp, pc::kKeyCtrlPgUp, 0x9900},
    {pc::kKeyPgDn, pc::kKeyPgDn, pc::kKeyCtrlPgDn, 0xA100},
    {pc::kKeyF1, 0x5400, 0x5E00, 0x6800},
    {pc::kKeyF2, 0x5500, 0x5F00, 0x6900},
    {pc::kKeyF3, 0x5600, 0x6000, 0x6A00},
    {pc::kKeyF4, 0x5700, 0x6100, 0x6B00},
    {pc::kKeyF5, 0x5800, 0x6200, 0x6C00},
    {pc::kKeyF6, 0x5900, 0x6300, 0x6D00},
    {pc::kKeyF7, 0x5A00, 0x6400, 0x6E00},
    {pc::kKeyF8, 0x5B00, 0x6500, 0x6F00},
    {pc::kKeyF9, 0x5C00, 0x6600, 0x7000},
    {pc::kKeyF10, 0x5D00, 0x6700, 0x7100},
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {pc::kKeyTab, pc::kKeyShiftTab, 0x9400, 0xA500},
};

uint16_t Word(Base base, uint8_t modifiers) {
  const Words& w = kWords[base];
  if (modifiers & kModCtrl) return w.ctrl;
  if (modifiers & kModAlt) return w.alt;
  if (modifiers & kModShift) return w.shift;
  return w.plain;
}

// Final letters of CSI (xterm "CSI 1;5H") and of SS3 (xterm's application cursor keys
// and its VT100 function keys "SS3 P" to "SS3 S").
struct LetterKey {
  char letter;
  Base base;
};
constexpr LetterKey kLetters[] = {{'A', Up},  {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home},
                                  {'F', End}, {'P', F1},   {'Q', F2},    {'R', F3},   {'S', F4}};

// The numbers of VT220-style "CSI n ~" keys (xterm, VTE, tmux, the Linux console, rxvt).
// 1 and 4 are Find and Select on a VT220 keyboard, Home and End everywhere today; 7 and 8
// are rxvt's Home and End.
Base TildeKey(int number) {
  switch (number) {
    case 1:
    case 7: return Home;
    case 2: return Ins;
    case 3: return Del;
    case 4:
    case 8: return End;
    case 5: return PgUp;
    case 6: return PgDn;
    case 11: return F1;
    case 12: return F2;
    case 13: return F3;
    case 14: return F4;
    case 15: return F5;
    case 17: return F6;
    case 18: return F7;
    case 19: return F8;
    case 20: return F9;
    case 21: return F10;
    case 23: return F11;
    case 24: return F12;
    default: return kNone;
  }
}

Base LetterBase(uint8_t letter) {
  for (const LetterKey& k : kLetters) {
    if (k.letter == letter) return k.base;
  }
  return kNone;
}

DecodedKey Complete(size_t length, uint16_t key, bool unmodified = false) {
  return {KeyMatch::Complete, length, key, unmodified};
}
DecodedKey Partial() { return {KeyMatch::Partial, 0, 0, false}; }
DecodedKey NoMatch(size_t length) { return {KeyMatch::NoMatch, length, 0, false}; }

DecodedKey Keyed(size_t length, Base base, uint8_t modifiers) {
  const bool editing = base <= PgDn;
  return Complete(length, Word(base, modifiers), editing && modifiers == 0);
}

// xterm's modifier parameter is 1 plus the bits of Shift, Alt, Ctrl (and Meta, taken as Alt).
uint8_t ModifierBits(int parameter) {
  if (parameter <= 1) return 0;
  const int bits = parameter - 1;
  return static_cast<uint8_t>((bits & 7) | ((bits & 8) ? kModAlt : 0));
}

// ESC [ parameters intermediates final, as ECMA-48 shapes a control sequence, with rxvt's
// "$" (Shift) after plain digits taken as a final byte.
DecodedKey DecodeCsi(const uint8_t* b, size_t count) {
  constexpr size_t kLongest = 32;
  if (count == 2) return Partial();
  if (b[2] == '[') {  // the Linux console's F1 to F5: ESC [ [ A .. E
    if (count == 3) return Partial();
    if (b[3] >= 'A' && b[3] <= 'E') return Keyed(4, static_cast<Base>(F1 + (b[3] - 'A')), 0);
    return NoMatch(4);
  }
  int numbers[2] = {-1, -1};
  int index = 0;
  bool plain = true;  // parameters of digits and ';' only
  size_t i = 2;
  for (;; ++i) {
    if (i == count) return count >= kLongest ? NoMatch(count) : Partial();
    const uint8_t c = b[i];
    if (c >= '0' && c <= '9') {
      if (index < 2) {
        int& n = numbers[index];
        n = (n < 0 ? 0 : n) * 10 + (c - '0');
        if (n > 999) {  // no key has such a number: keep it from overflowing
          n = 999;
          plain = false;
        }
      }
    } else if (c == ';') {
      ++index;
    } else if (c == '$' && plain && index == 0) {
      break;
    } else if (c >= 0x20 && c <= 0x3F) {
      plain = false;
    } else if (c >= 0x40 && c <= 0x7E) {
      break;
    } else {
      return NoMatch(i);  // a byte that cannot be in a sequence ends it unfinished
    }
  }
  const size_t length = i + 1;
  const uint8_t final = b[i];
  if (!plain || index > 1) return NoMatch(length);
  if (final == 'Z' && numbers[0] < 0) return Keyed(length, Tab, kModShift);
  const Base letter = LetterBase(final);
  if (letter != kNone) {
    if (numbers[0] > 1) return NoMatch(length);
    return Keyed(length, letter, ModifierBits(numbers[1]));
  }
  if (final == '~' && index == 0 && (numbers[0] == 200 || numbers[0] == 201)) {
    return {numbers[0] == 200 ? KeyMatch::PasteStart : KeyMatch::PasteEnd, length, 0, false};
  }
  const Base tilde = TildeKey(numbers[0]);
  if (tilde == kNone) return NoMatch(length);
  switch (final) {
    case '~': return Keyed(length, tilde, ModifierBits(numbers[1]));
    case '^': return Keyed(length, tilde, kModCtrl);              // rxvt
    case '$': return Keyed(length, tilde, kModShift);             // rxvt
    case '@': return Keyed(length, tilde, kModCtrl | kModShift);  // rxvt
    default: return NoMatch(length);
  }
}

DecodedKey DecodeEscape(const uint8_t* b, size_t count) {
  if (count == 1) return Partial();
  const uint8_t next = b[1];
  if (next == '[') return DecodeCsi(b, count);
  if (next == 'O') {
    if (count == 2) return Partial();
    const Base base = LetterBase(b[2]);
    return base == kNone ? NoMatch(3) : Keyed(3, base, 0);
  }
  // A terminal's Meta sends Esc before the letter: Alt and the letter's key (Alt-U 1600h).
  if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) {
    return Complete(2, static_cast<uint16_t>(pc::CharKey(next) & 0xFF00));
  }
  return Complete(1, pc::kKeyEsc);
}

DecodedKey DecodeUtf8(const uint8_t* b, size_t count) {
  const uint8_t lead = b[0];
  size_t length;
  uint32_t cp;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
  } else {
    return NoMatch(1);
  }
  for (size_t i = 1; i < length; ++i) {
    if (i == count) return Partial();
    if ((b[i] & 0xC0) != 0x80) return NoMatch(i);
    cp = (cp << 6) | (b[i] & 0x3F);
  }
  const int code = Cp437FromUnicode(cp);
  if (code < 0) return NoMatch(length);
  return Complete(length, pc::CharKey(static_cast<uint8_t>(code)));
}

}  // namespace

DecodedKey DecodeKey(const uint8_t* bytes, size_t count) {
  if (count == 0) return Partial();
  const uint8_t c = bytes[0];
  if (c == kEsc) return DecodeEscape(bytes, count);
  if (c == 0x7F || c == 0x08) return Complete(1, pc::kKeyBackspace);
  if (c == '\r' || c == '\n') return Complete(1, pc::kKeyEnter);
  if (c == 0) return NoMatch(1);
  if (c < 0x80) return Complete(1, pc::CharKey(c));
  return DecodeUtf8(bytes, count);
}

DecodedKey DecodePasted(const uint8_t* bytes, size_t count) {
  static constexpr uint8_t kEnd[] = {kEsc, '[', '2', '0', '1', '~'};
  if (count == 0) return Partial();
  const uint8_t c = bytes[0];
  if (c == kEsc) {
    const size_t compared = count < sizeof kEnd ? count : sizeof kEnd;
    if (std::memcmp(bytes, kEnd, compared) != 0) return Complete(1, 0);
    return compared == sizeof kEnd ? DecodedKey{KeyMatch::PasteEnd, sizeof kEnd, 0, false}
                                   : Partial();
  }
  if (c < 0x20 || c == 0x7F) return Complete(1, 0);
  if (c < 0x80) return Complete(1, pc::CharKey(c));
  return DecodeUtf8(bytes, count);
}

DecodedKey DecodeKeyAfterWait(const uint8_t* bytes, size_t count) {
  if (count > 0 && bytes[0] == kEsc) return Complete(1, pc::kKeyEsc);
  return NoMatch(count);
}

uint16_t WithModifiers(uint16_t key, uint8_t modifiers) {
  for (const Words& w : kWords) {
    if (w.plain == key) return Word(static_cast<Base>(&w - kWords), modifiers);
  }
  return key;
}

}  // namespace term
