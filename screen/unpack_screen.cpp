/*
 * Decodes a packed screen image into a window of the active page, row by row. Each word is either
 * a cell to paint as it stands or the marker of a run, followed by its count and cell; both end in
 * the same FillCells call. The image carries no length, so reading goes on until the window is
 * full or a run's count is out of range.
 */
#include "screen/image_packing.h"
#include "screen/screen_image.h"
#include "screen/video_bios.h"

namespace screen {
namespace {

uint16_t ReadWord(const uint8_t* image, size_t& at) {
  const auto word = static_cast<uint16_t>(image[at] | (image[at + 1] << 8));
  at += 2;
  return word;
}

}  // namespace

size_t UnpackScreenAndCount(Video& video, int16_t top, int16_t left, int16_t bottom, int16_t right,
                            const uint8_t* image, int16_t /*colourMode*/) {
  // Only colour mode 0, every attribute as stored, is used; other modes paint the same.
  if (video.state.VideoSegment == 0) VideoSetup(video);
  const PageLayout layout = LayoutOfPage(video, -1);
  const int width = right - left + 1;
  size_t at = 0;
  for (int row = top; row <= bottom; ++row) {
    uint16_t offset = CellOffset(layout, row, left);
    int cellsLeft = width;
    while (cellsLeft > 0) {
      const uint16_t word = ReadWord(image, at);
      int count = 1;
      uint16_t cell = word;
      // Row 1 of ScreenImage is a single run, 001Ah, 80, 0720h: six bytes for 80 blanks.
      if (word == kRunMarker) {
        count = static_cast<int16_t>(ReadWord(image, at));
        // A count of 0 would leave cellsLeft unchanged and the loop endless, so a bad count ends
        // the painting and gives the bytes read so far.
        if (count <= 0 || count > kImageColumns) return at;
        cell = ReadWord(image, at);
        // A run never leaves its row: cells past the window's edge are dropped.
        if (count > cellsLeft) count = cellsLeft;
      }
      FillCells(video, offset, cell, static_cast<uint16_t>(count));
      offset = static_cast<uint16_t>(offset + 2 * count);
      cellsLeft -= count;
    }
  }
  return at;
}

void UnpackScreen(Video& video, int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const uint8_t* image, int16_t colourMode) {
  UnpackScreenAndCount(video, top, left, bottom, right, image, colourMode);
}

void ShowScreenImage(Video& video, int16_t colourMode) {
  UnpackScreen(video, 1, 1, kImageRows, kImageColumns, ScreenImage, colourMode);
}

}  // namespace screen
