/*
 * Paints a framed box into video memory cell by cell: the top row, the title centred over it, the
 * inner rows and last the bottom row. Every cell passes through one helper that turns row and
 * column into an offset on the chosen page. Later writes cover earlier ones, so the order of the
 * steps matters.
 */
#include "screen/draw_box.h"

#include "screen/video_bios.h"

namespace screen {

void DrawBox(Video& video, const std::string& title, int16_t fill, int16_t top, int16_t left,
             int16_t bottom, int16_t right, int16_t frameStyle, int16_t boxAttribute,
             int16_t secondAttribute, int16_t titleAttribute, int16_t page) {
  if (video.state.VideoSegment == 0) VideoSetup(video);
  const PageLayout layout = LayoutOfPage(video, page);
  const int innerHeight = bottom - top - 1;
  const int innerWidth = right - left - 1;
  // A box of one row or one column, where a span is -1, is still drawn; only reversed corners are
  // refused.
  if (innerHeight < -1 || innerWidth < -1) return;

  // Every frame style is drawn as the character in its low byte: the program uses blanks.
  const auto frame = static_cast<uint8_t>(frameStyle);
  const auto inside = static_cast<uint8_t>(fill);
  const auto first = static_cast<uint8_t>(boxAttribute);
  const auto second = secondAttribute == 0 ? first : static_cast<uint8_t>(secondAttribute);
  const auto put = [&](int row, int column, uint8_t character, uint8_t attribute) {
    WriteCharacter(video, CellOffset(layout, row, column), character, attribute);
  };
  // A row of a box shaded like a raised panel: lit from the top left.
  const auto drawRow = [&](int row, uint8_t middle, uint8_t middleAttribute, bool drawMiddle) {
    put(row, left, frame, first);
    if (innerWidth < 0) return;
    if (drawMiddle) {
      for (int column = left + 1; column < right; ++column)
        put(row, column, middle, middleAttribute);
    }
    put(row, right, frame, second);
  };

  drawRow(top, frame, first, true);
  if (!title.empty() && innerWidth > 0) {
    const int shown = title.size() < static_cast<size_t>(innerWidth)
                          ? static_cast<int>(title.size())
                          : innerWidth;
    // With left 1, right 20 and a 5-letter title, innerWidth is 18 and start is 8: 6 cells stay
    // free before the title and 7 after it.
    const int start = left + 1 + (innerWidth - shown) / 2;
    const auto attribute = titleAttribute == 0 ? first : static_cast<uint8_t>(titleAttribute);
    for (int i = 0; i < shown; ++i) {
      put(top, start + i, static_cast<uint8_t>(title[static_cast<size_t>(i)]), attribute);
    }
  }
  // In a one-row box the bottom row is the top row, and drawing it would wipe out the title.
  if (innerHeight == -1) return;
  for (int row = top + 1; row < bottom; ++row) drawRow(row, inside, second, inside != 0);
  drawRow(bottom, frame, second, true);
}

}  // namespace screen
