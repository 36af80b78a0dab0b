/*
 * Draws boxes with screen::DrawBox on a scripted PC and reads the characters and attributes back
 * from its text memory. A table of shapes is drawn over a screen of 'x' in a known attribute, so a
 * cell painted by mistake shows as clearly as one left out. Separate tests cover attribute 255,
 * the title, the display page and the retrace wait of a CGA. Each test, and each case of the
 * table, builds a new machine and a new Video, so nothing drawn before can hide a fault.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/draw_box.h"
#include "tests/harness/scripted_pc.h"

namespace {

// The three attributes must differ from one another: the table test turns each attribute it reads
// into one letter, and two equal values would both come out as the letter tested first.
constexpr uint8_t kBox = 0x1F;
constexpr uint8_t kSecond = 0x4E;
constexpr uint8_t kBackground = 0x07;

// The screen before each box: 'x' in every cell of rows 1 to 10, attribute 07h.
void Background(screen::Video& video) {
  for (int16_t row = 1; row <= 10; ++row) {
    screen::PrintAt(video, std::string(80, 'x'), row, 1, kBackground);
  }
}

struct BoxCase {
  const char* name;
  // Rows and columns count from 1 and both ends belong to the box, so top 2, left 2, bottom 5,
  // right 6 is four rows of five cells. A bottom above top, or a right left of left, paints
  // nothing.
  int16_t fill, top, left, bottom, right, secondAttribute;
  // Rows 1 to 6, columns 1 to 8 after the call: characters, and attributes as
  // b = box, s = second, . = untouched.
  std::vector<std::string> characters;
  std::vector<std::string> attributes;
};

// The top and left edges take the box attribute; the right and bottom edges and the inside take
// the second. At the corners, the top right cell is second and the bottom left is box, as "panel"
// shows with ".bbbbs.." and ".bssss..". The narrow cases settle which edge wins: in one column the
// left edge beats the right, and a single cell is box. Second attribute 0 stands for the box
// attribute, and fill 0 leaves both character and attribute inside.
const BoxCase kCases[] = {
    {"panel",
     '.',
     2,
     2,
     5,
     6,
     kSecond,
     {"xxxxxxxx", "x#####xx", "x#...#xx", "x#...#xx", "x#####xx", "xxxxxxxx"},
     {"........", ".bbbbs..", ".bssss..", ".bssss..", ".bssss..", "........"}},
    {"second attribute 0 is the box attribute",
     '.',
     2,
     2,
     4,
     4,
     0,
     {"xxxxxxxx", "x###xxxx", "x#.#xxxx", "x###xxxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", ".bbb....", ".bbb....", ".bbb....", "........", "........"}},
    {"one row",
     '.',
     3,
     2,
     3,
     5,
     kSecond,
     {"xxxxxxxx", "xxxxxxxx", "x####xxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", "........", ".bbbs...", "........", "........", "........"}},
    {"two rows",
     '.',
     3,
     2,
     4,
     5,
     kSecond,
     {"xxxxxxxx", "xxxxxxxx", "x####xxx", "x####xxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", "........", ".bbbs...", ".bsss...", "........", "........"}},
    {"one column",
     '.',
     2,
     3,
     5,
     3,
     kSecond,
     {"xxxxxxxx", "xx#xxxxx", "xx#xxxxx", "xx#xxxxx", "xx#xxxxx", "xxxxxxxx"},
     {"........", "..b.....", "..b.....", "..b.....", "..b.....", "........"}},
    {"two columns",
     '.',
     2,
     3,
     4,
     4,
     kSecond,
     {"xxxxxxxx", "xx##xxxx", "xx##xxxx", "xx##xxxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", "..bs....", "..bs....", "..bs....", "........", "........"}},
    {"one cell",
     '.',
     2,
     3,
     2,
     3,
     kSecond,
     {"xxxxxxxx", "xx#xxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", "..b.....", "........", "........", "........", "........"}},
    {"fill 0 leaves the inside",
     0,
     2,
     2,
     5,
     6,
     kSecond,
     {"xxxxxxxx", "x#####xx", "x#xxx#xx", "x#xxx#xx", "x#####xx", "xxxxxxxx"},
     {"........", ".bbbbs..", ".b...s..", ".b...s..", ".bssss..", "........"}},
    {"bottom above top",
     '.',
     4,
     2,
     2,
     6,
     kSecond,
     {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", "........", "........", "........", "........", "........"}},
    {"right left of left",
     '.',
     2,
     6,
     5,
     4,
     kSecond,
     {"xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx", "xxxxxxxx"},
     {"........", "........", "........", "........", "........", "........"}},
};

TEST(DrawBox, PaintsFrameAndInsideInTheirAttributes) {
  for (const BoxCase& c : kCases) {
    SCOPED_TRACE(c.name);
    harness::ScriptedPc pc;
    screen::Video video(pc.machine);
    Background(video);
    screen::DrawBox(video, "", c.fill, c.top, c.left, c.bottom, c.right, '#', kBox,
                    c.secondAttribute, 0, -1);
    for (int row = 1; row <= 6; ++row) {
      std::string attributes;
      for (int column = 1; column <= 8; ++column) {
        const uint8_t a = pc.Attribute(row, column);
        // An attribute that is none of the three becomes '?', which no expected string holds, so a
        // wrong value fails the comparison instead of passing for an untouched cell.
        attributes += a == kBox ? 'b' : a == kSecond ? 's' : a == kBackground ? '.' : '?';
      }
      EXPECT_EQ(pc.Row(row).substr(0, 8), c.characters[row - 1]) << "row " << row;
      EXPECT_EQ(attributes, c.attributes[row - 1]) << "row " << row;
    }
  }
}

TEST(DrawBox, Attribute255WritesCharactersOnly) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  Background(video);
  // Columns 3 to 6 of row 3 get an attribute of their own, so the box crosses two attributes and
  // must keep each where it was, not merely leave one uniform value.
  screen::PrintAt(video, "xxxx", 3, 3, 0x5A);
  screen::DrawBox(video, "", '.', 2, 2, 4, 6, '#', 255, 255, 0, -1);
  EXPECT_EQ(pc.Row(2).substr(0, 7), "x#####x");
  EXPECT_EQ(pc.Row(3).substr(0, 7), "x#...#x");
  EXPECT_EQ(pc.Row(4).substr(0, 7), "x#####x");
  for (int column = 1; column <= 7; ++column) {
    EXPECT_EQ(pc.Attribute(2, column), kBackground);
    EXPECT_EQ(pc.Attribute(3, column), column >= 3 && column <= 6 ? 0x5A : kBackground);
  }
}

TEST(DrawBox, TheEditorsCallBlanksEveryCellIn70h) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  Background(video);
  screen::DrawBox(video, "", 32, 3, 4, 8, 54, 32, 0x70, 0x70, 0x70, -1);
  // The loops go one cell beyond the box on each side, which catches an edge drawn one row or
  // column too far.
  for (int row = 2; row <= 9; ++row) {
    for (int column = 3; column <= 55; ++column) {
      const bool inBox = row >= 3 && row <= 8 && column >= 4 && column <= 54;
      EXPECT_EQ(pc.Char(row, column), inBox ? ' ' : 'x') << row << "," << column;
      EXPECT_EQ(pc.Attribute(row, column), inBox ? 0x70 : kBackground) << row << "," << column;
    }
  }
}

TEST(DrawBox, CentresATitleInTheTopEdge) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  screen::DrawBox(video, "Hi", ' ', 1, 1, 3, 8, '-', kBox, kSecond, 0x2F, -1);
  // The box is 8 cells wide and the title 2, which leaves 6 cells, 3 on each side. The title
  // therefore starts in column 4 with its own attribute 2Fh, and column 3 keeps the box attribute.
  EXPECT_EQ(pc.Row(1).substr(0, 8), "---Hi---");
  EXPECT_EQ(pc.Attribute(1, 4), 0x2F);
  EXPECT_EQ(pc.Attribute(1, 3), kBox);
}

TEST(DrawBox, DrawsOnTheGivenPage) {
  harness::ScriptedPc pc(pc::Adapter::EgaColour);
  screen::Video video(pc.machine);
  screen::DrawBox(video, "", '.', 1, 1, 1, 3, '#', kBox, 0, 0, 1);
  EXPECT_EQ(pc.Row(1).substr(0, 3), "   ");
  // Page 1 starts 1000h bytes after page 0 in the same segment. The even address holds the
  // character and the next one its attribute, while the first page stays blank.
  EXPECT_EQ(pc.machine.PeekByte(0xB800, 0x1000), '#');
  EXPECT_EQ(pc.machine.PeekByte(0xB800, 0x1001), kBox);
}

TEST(DrawBox, OnACgaEveryCellWaitsForTheRetrace) {
  harness::ScriptedPc pc(pc::Adapter::Cga);
  screen::Video video(pc.machine);
  screen::DrawBox(video, "", 32, 3, 4, 8, 54, 32, 0x70, 0x70, 0x70, -1);
  screen::DrawBox(video, "", 32, 3, 4, 8, 54, 32, 255, 255, 0, -1);
  // Without this check, the zero below would also pass if nothing had been written to video
  // memory.
  EXPECT_GT(pc.machine.videoAccesses, 0u);
  EXPECT_EQ(pc.machine.videoAccessesOutsideRetrace, 0u);
}

}  // namespace
