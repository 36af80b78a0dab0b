#include "screen/video.h"
#include "screen/video_bios.h"

namespace screen {

void PrintAt(Video& video, const std::string& text, int16_t row, int16_t column,
             int16_t attribute) {
  if (video.state.VideoSegment == 0) VideoSetup(video);
  // Always the first display page, whichever page is shown.
  uint16_t offset = CellOffset(LayoutOfPage(video, 0), row, column);
  if (text.empty()) return;
  const auto attr = static_cast<uint8_t>(attribute);
  for (char c : text) {
    WriteCharacter(video, offset, static_cast<uint8_t>(c), attr);
    offset = static_cast<uint16_t>(offset + 2);
  }
}

uint8_t* DirectCells(Video& video, int16_t row, int16_t column, uint16_t count) {
  if (video.state.VideoSegment == 0) VideoSetup(video);
  if (video.state.RetracePort != 0) return nullptr;
  const uint16_t offset = CellOffset(LayoutOfPage(video, 0), row, column);
  // The segment's 64 KB: a run past its end would wrap to its start.
  if (uint32_t{offset} + 2u * count > 0x10000u) return nullptr;
  return video.machine.memory.get() + pc::Linear(video.state.VideoSegment, offset);
}

}  // namespace screen
