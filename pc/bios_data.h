#pragma once
// Addresses of the PC that the program and the BIOS share: the BIOS data area at
// segment 0040h, the video buffers, the display status ports.
#include <cstdint>

namespace pc {

constexpr uint16_t kBiosDataSegment = 0x0040;
// Offsets into the BIOS data area (IBM PC/AT Technical Reference).
constexpr uint16_t kBdaKeyboardFlags = 0x17;   // shift state, byte
constexpr uint16_t kBdaKeyboardHead = 0x1A;    // next key to read, word offset into 0040h
constexpr uint16_t kBdaKeyboardTail = 0x1C;    // next free slot, word offset into 0040h
constexpr uint16_t kBdaKeyboardBuffer = 0x1E;  // 16 key words, a ring
constexpr uint16_t kBdaKeyboardBufferEnd = 0x3E;
constexpr uint16_t kBdaVideoMode = 0x49;        // byte
constexpr uint16_t kBdaColumns = 0x4A;          // word
constexpr uint16_t kBdaPageSize = 0x4C;         // word, bytes per display page
constexpr uint16_t kBdaPageStart = 0x4E;        // word, offset of the active page
constexpr uint16_t kBdaCursorPositions = 0x50;  // 8 words: column (low), row (high), from 0
constexpr uint16_t kBdaCursorShape = 0x60;      // word: end line (low), start line (high)
constexpr uint16_t kBdaActivePage = 0x62;       // byte
constexpr uint16_t kBdaCrtPort = 0x63;          // word: 3B4h monochrome, 3D4h colour
constexpr uint16_t kBdaTicks = 0x6C;            // dword, clock ticks since midnight
constexpr uint16_t kBdaRowsLessOne = 0x84;      // byte, EGA and later

// The cursor position word of a display page (0 to 7) in the BIOS data area.
constexpr uint16_t CursorSlot(int page) {
  return static_cast<uint16_t>(kBdaCursorPositions + 2 * (page & 7));
}

constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

constexpr uint16_t kMonoStatusPort = 0x3BA;
constexpr uint16_t kColourStatusPort = 0x3DA;

constexpr uint8_t kVideoModeColourText = 3;  // 80x25 16 colours
constexpr uint8_t kVideoModeMonoText = 7;    // 80x25 monochrome
constexpr uint16_t kTextPageSize = 0x1000;   // 80 x 25 x 2 = 4000 bytes, rounded to 4 KB
constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

// Cursor shape start lines with bit 5 set hide the cursor.
constexpr uint8_t kCursorHiddenBit = 0x20;

// The BIOS clock runs at 1193182 / 65536 ticks a second.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;

}  // namespace pc
