#pragma once
// Turns the bytes a terminal sends for a key press into the BIOS key word of that key.
// Pure: no terminal, no clock. The caller keeps the bytes, asks again when more arrive,
// and after a short wait on a partial sequence calls DecodeKeyAfterWait.
#include <cstddef>
#include <cstdint>

namespace term {

enum class KeyMatch {
  Complete,    // the first `length` bytes are one key press (`key` 0: one to ignore)
  Partial,     // the bytes so far begin a sequence: wait for more
  NoMatch,     // the first `length` bytes are no key (an unknown sequence, a stray byte)
  PasteStart,  // the first `length` bytes are the marks of a bracketed paste: ESC [ 200 ~
  PasteEnd,    // and ESC [ 201 ~
};

// Modifier bits, as xterm numbers them in its parameter less one.
constexpr uint8_t kModShift = 1;
constexpr uint8_t kModAlt = 2;
constexpr uint8_t kModCtrl = 4;

struct DecodedKey {
  KeyMatch match = KeyMatch::NoMatch;
  size_t length = 0;
  uint16_t key = 0;         // BIOS key word
  bool unmodified = false;  // an editing or cursor key sent without modifiers
};

DecodedKey DecodeKey(const uint8_t* bytes, size_t count);

// Inside a bracketed paste: text is typed as characters, controls and Esc are dropped
// (Complete with key 0), and the paste's end mark ends it.
DecodedKey DecodePasted(const uint8_t* bytes, size_t count);

// The wait for the rest of a partial sequence ran out: a leading Esc is the Esc key,
// anything else (a cut-off UTF-8 character) is dropped.
DecodedKey DecodeKeyAfterWait(const uint8_t* bytes, size_t count);

// The word of a key that was sent without modifiers while these were held (the Linux
// console sends no modifiers; its keyboard state tells them).
uint16_t WithModifiers(uint16_t key, uint8_t modifiers);

}  // namespace term
