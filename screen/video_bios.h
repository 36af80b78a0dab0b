#pragma once
// What the screen writers ask the BIOS before they write: the column count of the video
// mode (function 0Fh, asked at each call since a program may change the mode) and where
// a display page starts.
#include <cstdint>

#include "screen/video.h"

namespace screen {

struct PageLayout {
  uint8_t page;
  uint16_t start;     // offset of the page's first cell
  uint16_t rowBytes;  // twice the column count
};

// page -1 is the active page.
PageLayout LayoutOfPage(Video& video, int page);

// Offset of (row, column), both from 1, in a page.
inline uint16_t CellOffset(const PageLayout& layout, int row, int column) {
  return static_cast<uint16_t>(layout.start + (row - 1) * layout.rowBytes + (column - 1) * 2);
}

// Writes a character with an attribute; 255 writes the character byte only.
void WriteCharacter(Video& video, uint16_t offset, uint8_t character, uint8_t attribute);

}  // namespace screen
