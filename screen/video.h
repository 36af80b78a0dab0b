#pragma once
// Direct video output: the adapter found once, the retrace rule, the cell primitives and
// PrintAt. Rows and columns count from 1; an attribute of 255 writes characters only.
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace screen {

struct VideoState {
  uint16_t VideoSegment = 0;  // B000h or B800h; 0 until VideoSetup has run
  uint16_t RetracePort = 0;   // 3DAh on a CGA, else 0: no waiting
  uint16_t AdapterCode = 0;   // 0 until detected, else 1 to 11
};

// The machine the screen writers work on and the video state of the run.
struct Video {
  explicit Video(pc::Machine& m) : machine(m) {}
  pc::Machine& machine;
  VideoState state;
};

constexpr uint8_t kAttrKeepScreen = 255;

int16_t VideoSetup(Video& video);

void PrintAt(Video& video, const std::string& text, int16_t row, int16_t column, int16_t attribute);

// The bytes in video memory of `count` cells of the first display page from (row,
// column) on, character then attribute, for a writer that puts text at one place again
// and again, as a copy puts its record number: nullptr when each access must wait for the
// retrace or the cells do not lie within the buffer, and the writer goes through PrintAt.
// The place holds while the video mode stays.
uint8_t* DirectCells(Video& video, int16_t row, int16_t column, uint16_t count);

// Cell primitives: byte offsets into the buffer at VideoSegment; each single access waits
// for the retrace when RetracePort is set.
void PutCell(Video& video, uint16_t offset, uint16_t cell);
void PutByte(Video& video, uint16_t offset, uint8_t value);
uint16_t GetCell(Video& video, uint16_t offset);
uint8_t GetByte(Video& video, uint16_t offset);
void FillCells(Video& video, uint16_t offset, uint16_t cell, uint16_t count);
// descending: copy from the last cell down, for overlapping moves to the right.
void CopyCells(Video& video, uint16_t from, uint16_t to, uint16_t count, bool descending);

}  // namespace screen
