// The field-list editor's fixed screen: a frame with a shadow, the grid's headings on the
// left, the key help and the counters' labels on the right, a shade band and a status line.
#include "screen/image_packing.h"
#include "screen/screen_image.h"

namespace screen {
namespace {

// Code page 437.
constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kUpperHalfBlock = 0xDF;
constexpr uint8_t kLowerHalfBlock = 0xDC;
constexpr uint8_t kMediumShade = 0xB1;
constexpr uint8_t kBoxVertical = 0xB3;
constexpr uint8_t kBoxHorizontal = 0xC4;
constexpr uint8_t kBoxDownAndHorizontal = 0xC2;
constexpr uint8_t kBoxUpAndHorizontal = 0xC1;
constexpr uint8_t kBoxVerticalAndLeft = 0xB4;
constexpr uint8_t kBoxVerticalAndRight = 0xC3;

constexpr uint8_t kScreen = 0x07;     // light grey on black
constexpr uint8_t kShadow = 0x08;     // dark grey on black
constexpr uint8_t kFrame = 0x7F;      // bright white on light grey
constexpr uint8_t kPanel = 0x70;      // black on light grey
constexpr uint8_t kPanelDim = 0x78;   // dark grey on light grey
constexpr uint8_t kShadeBand = 0x02;  // green on black
constexpr uint8_t kStatusLine = 0x70;

constexpr ImageArea kAreas[] = {
    // rows    columns   character              attribute
    {1, 2, 1, 80, kBlank, kScreen},
    {23, 23, 1, 80, kBlank, kScreen},
    {3, 22, 1, 2, kBlank, kScreen},
    {3, 22, 80, 80, kBlank, kScreen},
    {3, 3, 79, 79, kBlank, kScreen},
    {4, 22, 79, 79, kBlank, kShadow},  // the shadow right of the frame
    {3, 3, 3, 3, kFullBlock, kFrame},
    {3, 3, 78, 78, kFullBlock, kFrame},
    {3, 3, 4, 77, kUpperHalfBlock, kFrame},
    {4, 21, 3, 3, kFullBlock, kFrame},
    {4, 21, 78, 78, kFullBlock, kFrame},
    {22, 22, 3, 3, kFullBlock, kFrame},
    {22, 22, 78, 78, kFullBlock, kFrame},
    {22, 22, 4, 77, kLowerHalfBlock, kFrame},
    {4, 21, 4, 54, kBlank, kPanel},
    {4, 21, 56, 77, kBlank, kPanel},
    {21, 21, 55, 55, kBlank, kPanel},  // under the divider's foot on row 20
    {21, 21, 66, 77, kBlank, kPanelDim},
    {4, 4, 55, 55, kBoxDownAndHorizontal, kFrame},
    {5, 5, 55, 55, kBoxVertical, kFrame},
    {7, 13, 55, 55, kBoxVertical, kFrame},
    {15, 19, 55, 55, kBoxVertical, kFrame},
    {6, 6, 4, 54, kBoxHorizontal, kFrame},
    {6, 6, 55, 55, kBoxVerticalAndLeft, kFrame},
    {14, 14, 55, 55, kBoxVerticalAndRight, kFrame},
    {14, 14, 56, 77, kBoxHorizontal, kFrame},
    {20, 20, 4, 54, kBoxHorizontal, kFrame},
    {20, 20, 56, 77, kBoxHorizontal, kFrame},
    {20, 20, 55, 55, kBoxUpAndHorizontal, kFrame},
    {24, 24, 1, 80, kMediumShade, kShadeBand},
    {25, 25, 1, 80, kBlank, kStatusLine},
};

constexpr ImageLabel kLabels[] = {
    // row column  text
    {4, 27, "Field", kPanel},
    {4, 45, "# Decimal", kPanel},
    {5, 6, "#", kPanel},
    {5, 10, "Field Name", kPanel},
    {5, 27, "Type", kPanel},
    {5, 37, "Width", kPanel},
    {5, 47, "Places", kPanel},
    {5, 62, "Esc = Cancel", kPanel},
    {7, 63, "F2 = Save", kPanel},
    {9, 59, "ctrl-A = Add Field", kPanel},
    {10, 59, "ctrl-D = Delete \"", kPanel},  // the ditto mark falls on column 75
    {12, 59, "Tab/CR = Move Right", kPanel},
    {13, 56, "Shift-Tab = Move Left", kPanel},
    {16, 56, "# Fields:", kPanel},
    {18, 58, "Record", kPanel},
    {19, 58, "Length:", kPanel},
};

constexpr ImageCells kCells = PaintImage(kAreas, kLabels);
static_assert(EveryCellPainted(kCells), "the screen description leaves a cell out");
constexpr size_t kPackedSize = PackedSize(kCells);
static_assert(kPackedSize == 904, "the editor's screen packs into 904 bytes");
constexpr std::array<uint8_t, kPackedSize> kPacked = PackImage<kPackedSize>(kCells);

}  // namespace

const uint8_t* const ScreenImage = kPacked.data();
const size_t ScreenImageSize = kPacked.size();

}  // namespace screen
