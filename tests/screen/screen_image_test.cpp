/*
 * Unpacks compressed screen images into a scripted PC's text memory and checks the cells painted,
 * the bytes consumed, and what stays untouched. The built-in editor screen is compared twice: cell
 * by cell with a description in code, and as text with a saved capture, which also covers the
 * labels. Small hand-made images then test runs, window edges and bad counts. In the packed form a
 * word is one cell, with the character in its low byte and the attribute in its high byte, except
 * that 001Ah starts a run: a count and then the cell to repeat.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bios_data.h"
#include "pc/bios_video.h"
#include "screen/screen_image.h"
#include "tests/harness/scripted_pc.h"

namespace {

struct Cell {
  uint8_t character;
  uint8_t attribute;
};

// Inside the frame the labels' characters are the saved capture's, which
// LooksAsTheSavedCapture compares; here only their attribute is looked at.
constexpr uint8_t kCaptureCharacter = 0;

// The editor's screen cell by cell, from the outside in.
Cell ExpectedCell(int row, int column) {
  // The order of these tests matters: full rows go first, then the margins and the frame's sides,
  // so each later line may assume that the cells before it are already settled. Moving one changes
  // the cells where two rules meet.
  if (row == 1 || row == 2 || row == 23) return {' ', 0x07};
  if (row == 24) return {0xB1, 0x02};
  if (row == 25) return {' ', 0x70};
  if (column <= 2 || column == 80) return {' ', 0x07};
  if (column == 79) return {' ', static_cast<uint8_t>(row == 3 ? 0x07 : 0x08)};
  if (column == 3 || column == 78) return {0xDB, 0x7F};
  if (row == 3) return {0xDF, 0x7F};
  if (row == 22) return {0xDC, 0x7F};
  // Column 55 has to be settled before the horizontal lines below, since at rows 6, 14 and 20 the
  // two cross in a junction character and not in a plain C4h.
  if (column == 55) {
    switch (row) {
      case 4: return {0xC2, 0x7F};
      case 6: return {0xB4, 0x7F};
      case 14: return {0xC3, 0x7F};
      case 20: return {0xC1, 0x7F};
      case 21: return {' ', 0x70};
      default: return {0xB3, 0x7F};
    }
  }
  // The line in row 6 runs left of column 55 only and the one in row 14 right of it only, which
  // matches the junctions B4h and C3h above.
  if (row == 20 || (row == 6 && column < 55) || (row == 14 && column > 55)) return {0xC4, 0x7F};
  if (row == 21 && column >= 66) return {' ', 0x78};
  return {kCaptureCharacter, 0x70};
}

TEST(ScreenImage, PaintsTheEditorsScreenFromExactly904Bytes) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // Start from a screen that shares no cell with the image.
  for (int16_t row = 1; row <= 25; ++row)
    screen::PrintAt(video, std::string(80, '\x01'), row, 1, 0x4F);
  ASSERT_EQ(screen::ScreenImageSize, 904u);
  const std::vector<uint8_t> image(screen::ScreenImage,
                                   screen::ScreenImage + screen::ScreenImageSize);
  // The return value is the number of bytes consumed. Getting 904 back shows that the image fills
  // the 25 by 80 window exactly, with no byte left over.
  EXPECT_EQ(screen::UnpackScreenAndCount(video, 1, 1, 25, 80, image.data(), 0), 904u);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell expected = ExpectedCell(row, column);
      if (expected.character != kCaptureCharacter) {
        // ASSERT stops at the first wrong cell; EXPECT could report up to 2000 of them after one
        // slip in the run decoding.
        ASSERT_EQ(pc.Char(row, column), expected.character)
            << "row " << row << " column " << column;
      }
      ASSERT_EQ(pc.Attribute(row, column), expected.attribute)
          << "row " << row << " column " << column;
    }
  }
}

// Code page 437 as UTF-8, for the characters the editor's screen uses.
std::string Utf8(uint8_t c) {
  switch (c) {
    case 0xB1: return "\u2592";
    case 0xB3: return "\u2502";
    case 0xB4: return "\u2524";
    case 0xC1: return "\u2534";
    case 0xC2: return "\u252C";
    case 0xC3: return "\u251C";
    case 0xC4: return "\u2500";
    case 0xDB: return "\u2588";
    case 0xDC: return "\u2584";
    case 0xDF: return "\u2580";
    // A byte without a mapping becomes '?', so two different unmapped characters look the same in
    // the capture. A new screen character needs its own case here.
    default: return c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : "?";
  }
}

// The painted screen as a person sees it, kept in tests/screen/data/screen_image.txt.
// FLDCOPY_WRITE_CAPTURE=1 writes the file anew.
TEST(ScreenImage, LooksAsTheSavedCapture) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  screen::ShowScreenImage(video, 0);
  std::string capture;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) capture += Utf8(pc.Char(row, column));
    capture += '\n';
  }
  const std::string path = std::string(FLDCOPY_SCREEN_TEST_DATA) + "/screen_image.txt";
  const char* write = std::getenv("FLDCOPY_WRITE_CAPTURE");
  // Only the exact value 1 rewrites the file. The temporary stream closes at the end of its
  // statement, so the file is complete when it is read back below, and in such a run the
  // comparison is with the capture just written.
  if (write != nullptr && std::string(write) == "1")
    std::ofstream(path, std::ios::binary) << capture;
  std::ifstream saved(path, std::ios::binary);
  ASSERT_TRUE(saved) << path;
  std::stringstream text;
  text << saved.rdbuf();
  EXPECT_EQ(capture, text.str());
}

// Packed words, little-endian.
std::vector<uint8_t> Pack(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    // The low byte goes first, so 1F41h is stored as 41h, 1Fh: the character 'A' and then its
    // attribute, as text memory holds them.
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

TEST(UnpackScreen, ARunOf80FillsARowAndTheNextWordStartsTheNextRow) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // Seven words: a run of 80 'A', a single 'B', a run of 79 'C'. The first run ends exactly at the
  // right edge, so the 'B' must land in column 1 of the next row without a blank or skipped row
  // between.
  const auto image = Pack({0x001A, 80, 0x1F41, 0x2E42, 0x001A, 79, 0x3043});
  EXPECT_EQ(screen::UnpackScreenAndCount(video, 3, 1, 4, 80, image.data(), 0), image.size());
  EXPECT_EQ(pc.Row(3), std::string(80, 'A'));
  EXPECT_EQ(pc.Row(4), "B" + std::string(79, 'C'));
  EXPECT_EQ(pc.Attribute(3, 80), 0x1F);
  EXPECT_EQ(pc.Attribute(4, 1), 0x2E);
  EXPECT_EQ(pc.Attribute(4, 2), 0x30);
  EXPECT_EQ(pc.Row(5), std::string(80, ' '));
}

TEST(UnpackScreen, ABadRunCountStopsThePaintingAndKeepsWhatWasPainted) {
  // A count is bad when it is 0, above 80, or negative when taken as a signed word, as 8000h and
  // FFFFh are.
  for (uint16_t bad : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x8000}, uint16_t{81}}) {
    SCOPED_TRACE(bad);
    harness::ScriptedPc pc;
    screen::Video video(pc.machine);
    // The full row and the two single cells before the bad run stay painted. The two 'Z' cells
    // after it must not appear, since a decoder that has lost its place would paint rubbish.
    const auto image = Pack({0x001A, 80, 0x1F41, 0x0778, 0x0779, 0x001A, bad, 0x1F5A, 0x1F5A});
    screen::UnpackScreen(video, 1, 1, 3, 80, image.data(), 0);
    EXPECT_EQ(pc.Row(1), std::string(80, 'A'));
    EXPECT_EQ(pc.Row(2), "xy" + std::string(78, ' '));
    EXPECT_EQ(pc.Row(3), std::string(80, ' '));
  }
}

TEST(UnpackScreen, FillsOnlyItsWindow) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // The window is two rows of three columns: three single cells fill its first row and a run of 3
  // its second. The blanks checked around them are columns 9 and 13, just outside.
  const auto image = Pack({0x7031, 0x7032, 0x7033, 0x001A, 3, 0x7034});
  screen::UnpackScreen(video, 5, 10, 6, 12, image.data(), 0);
  EXPECT_EQ(pc.Row(5).substr(8, 5), " 123 ");
  EXPECT_EQ(pc.Row(6).substr(8, 5), " 444 ");
  EXPECT_EQ(pc.Attribute(6, 12), 0x70);
  EXPECT_EQ(pc.Attribute(6, 13), 0x07);
}

TEST(UnpackScreen, ARunLongerThanItsRowIsCutAtTheWindowsEdge) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // The count 8 is valid but the row has only 5 cells, so 5 'A' are painted and the other 3 are
  // dropped, not carried into row 2. The next word, 'B', starts that row, and the whole image is
  // still consumed.
  const auto image = Pack({0x001A, 8, 0x0741, 0x0742, 0x0743, 0x0744, 0x0745, 0x0746});
  EXPECT_EQ(screen::UnpackScreenAndCount(video, 1, 1, 2, 5, image.data(), 0), image.size());
  EXPECT_EQ(pc.Row(1).substr(0, 6), "AAAAA ");
  EXPECT_EQ(pc.Row(2).substr(0, 6), "BCDEF ");
}

TEST(UnpackScreen, PaintsTheActivePageAndLeavesTheCursor) {
  harness::ScriptedPc pc(pc::Adapter::EgaColour);
  screen::Video video(pc.machine);
  pc::Regs regs;
  regs.ax = 0x0502;  // show page 2
  pc::VideoInterrupt(pc.machine, regs);
  // Function 2 of the video interrupt places the cursor: BH is the page, here the one just shown,
  // and DH and DL are the row and column counted from 0.
  regs.ax = 0x0200;
  regs.bx = 0x0200;
  regs.dx = 0x0A0C;  // row 11, column 13
  pc::VideoInterrupt(pc.machine, regs);
  regs.ax = 0x0100;
  regs.cx = 0x0307;
  pc::VideoInterrupt(pc.machine, regs);
  screen::ShowScreenImage(video, 0);
  EXPECT_EQ(pc.Char(24, 1), 0xB1);
  // Byte 23 * 160 is row 24, column 1 of the first page, at two bytes a cell; the active page has
  // B1h in that same cell.
  EXPECT_EQ(pc.machine.PeekByte(0xB800, 23 * 160), ' ') << "page 0 is not painted";
  EXPECT_EQ(pc.CursorRow(), 11);
  EXPECT_EQ(pc.CursorColumn(), 13);
  EXPECT_EQ(pc.machine.PeekWord(pc::kBiosDataSegment, pc::kBdaCursorShape), 0x0307);
}

TEST(UnpackScreen, OnACgaEveryCellWaitsForTheRetrace) {
  harness::ScriptedPc pc(pc::Adapter::Cga);
  screen::Video video(pc.machine);
  screen::ShowScreenImage(video, 0);
  // 25 rows of 80 cells make 2000, so each cell costs exactly one access, its character and
  // attribute going out together.
  EXPECT_EQ(pc.machine.videoAccesses, 2000u);
  EXPECT_EQ(pc.machine.videoAccessesOutsideRetrace, 0u);
}

}  // namespace
