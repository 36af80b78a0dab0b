/*
 * Checks adapter detection and the routines that read and write text memory, on scripted PCs with
 * different display adapters. Detection runs once per Video, at the first write if nobody called
 * VideoSetup before, and leaves the adapter code, the segment and the retrace port in its state.
 * The writing routines depend on these: a nonzero port makes each access wait for the retrace,
 * which only a CGA needs. The tests count memory accesses and status port reads, since a missed
 * wait or a repeated probe would leave the screen contents looking right.
 */
#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "screen/video.h"
#include "tests/harness/scripted_pc.h"

namespace {

using pc::Adapter;

struct Detection {
  Adapter adapter;
  const char* name;
  int16_t code;
};

constexpr Detection kDetections[] = {
    {Adapter::Mda, "Mda", 1},
    {Adapter::Hercules, "Hercules", 2},
    {Adapter::Cga, "Cga", 3},
    {Adapter::EgaMono, "EgaMono", 4},
    {Adapter::EgaColour, "EgaColour", 5},
    {Adapter::VgaMono, "VgaMono", 6},
    {Adapter::VgaColour, "VgaColour", 7},
    {Adapter::McgaMono, "McgaMono", 8},
    {Adapter::McgaColour, "McgaColour", 9},
    {Adapter::EgaOddSwitch, "EgaOddSwitch", 10},
    {Adapter::VgaMonoAtColourPort, "VgaMonoAtColourPort", 11},
};

TEST(VideoSetup, FindsEveryAdapterOnceWithItsSegmentAndRetracePort) {
  for (const Detection& d : kDetections) {
    SCOPED_TRACE(d.name);
    harness::ScriptedPc pc(d.adapter);
    screen::Video video(pc.machine);
    EXPECT_EQ(screen::VideoSetup(video), d.code);
    EXPECT_EQ(video.state.AdapterCode, d.code);
    // What to expect follows from the CRT port in the BIOS data area and not from the adapter's
    // name: 3B4h means segment B000h, and another port means B800h.
    const bool mono = pc.machine.PeekWord(pc::kBiosDataSegment, pc::kBdaCrtPort) == 0x3B4;
    EXPECT_EQ(video.state.VideoSegment, mono ? 0xB000 : 0xB800);
    EXPECT_EQ(video.state.RetracePort, d.adapter == Adapter::Cga ? 0x3DA : 0);

    // The count is kept after the first call so that the second can be shown to add no reads. It
    // must find the code in the state already.
    const uint32_t reads = pc.machine.statusReads;
    EXPECT_EQ(mono, reads > 0) << "only a monochrome port is polled for a Hercules card";
    EXPECT_EQ(screen::VideoSetup(video), d.code);
    EXPECT_EQ(pc.machine.statusReads, reads) << "the second call probes nothing";
  }
}

TEST(VideoSetup, AnMdaIsPolledForTheFullProbeBeforeItIsGivenUp) {
  harness::ScriptedPc pc(Adapter::Mda);
  screen::Video video(pc.machine);
  screen::VideoSetup(video);
  EXPECT_EQ(pc.machine.statusReads, 32768u);
}

TEST(VideoSetup, TheFirstWriteOfTheRunDetects) {
  harness::ScriptedPc pc(Adapter::EgaColour);
  screen::Video video(pc.machine);
  // The empty text writes no cell, so the adapter code can only come from the detection that runs
  // ahead of the write.
  screen::PrintAt(video, "", 1, 1, 7);
  EXPECT_EQ(video.state.AdapterCode, 5);
}

TEST(PrintAt, WritesCharactersWithTheAttributeAndLeavesTheCursor) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  screen::PrintAt(video, "Hello", 3, 10, 0x4F);
  // The seven characters are columns 9 to 15, one blank on each side of the five letters, which
  // shows that the text neither starts early nor runs over.
  EXPECT_EQ(pc.Row(3).substr(8, 7), " Hello ");
  for (int c = 10; c <= 14; ++c) EXPECT_EQ(pc.Attribute(3, c), 0x4F);
  EXPECT_EQ(pc.Attribute(3, 9), 0x07);
  EXPECT_EQ(pc.Attribute(3, 15), 0x07);
  EXPECT_EQ(pc.CursorRow(), 1);
  EXPECT_EQ(pc.CursorColumn(), 1);
}

TEST(PrintAt, AnEmptyTextWritesNothing) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // Detection is done first so that nothing it may access is counted in the difference below.
  screen::VideoSetup(video);
  const uint64_t before = pc.machine.videoAccesses;
  screen::PrintAt(video, "", 5, 5, 0x70);
  EXPECT_EQ(pc.machine.videoAccesses, before);
}

TEST(PrintAt, AttributeKeepScreenChangesOnlyCharacters) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  screen::PrintAt(video, "abcd", 2, 1, 0x1E);
  screen::PrintAt(video, "XY", 2, 2, 255);
  EXPECT_EQ(pc.Row(2).substr(0, 4), "aXYd");
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(pc.Attribute(2, c), 0x1E);
}

TEST(PrintAt, ALongTextRunsOnIntoTheNextRow) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  // Columns 78 to 80 take "123", and the rest continues at column 1 of row 5, because the cells of
  // consecutive rows follow one another in memory.
  screen::PrintAt(video, "123456", 4, 78, 0x70);
  EXPECT_EQ(pc.Row(4).substr(77), "123");
  EXPECT_EQ(pc.Row(5).substr(0, 3), "456");
  EXPECT_EQ(pc.Attribute(5, 3), 0x70);
}

TEST(PrintAt, WritesTheFirstPageWhicheverIsShown) {
  harness::ScriptedPc pc(Adapter::EgaColour);
  screen::Video video(pc.machine);
  // The active page is set directly in the BIOS data area. PrintAt must ignore it, unlike
  // UnpackScreen, which paints the active page.
  pc.machine.PokeByte(pc::kBiosDataSegment, pc::kBdaActivePage, 1);
  screen::PrintAt(video, "Z", 1, 1, 0x07);
  EXPECT_EQ(pc.machine.PeekByte(0xB800, 0), 'Z');
  EXPECT_EQ(pc.machine.PeekByte(0xB800, pc::kTextPageSize), ' ');
}

TEST(PrintAt, FollowsTheColumnCountOfTheVideoMode) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  pc.machine.PokeWord(pc::kBiosDataSegment, pc::kBdaColumns, 40);
  screen::PrintAt(video, "Q", 2, 1, 0x07);
  // With 40 columns a row is 80 bytes, so row 2 starts at byte 80. With a fixed width of 80
  // columns it would be at byte 160.
  EXPECT_EQ(pc.machine.PeekByte(0xB800, 80), 'Q');
}

TEST(RetraceRule, OnACgaEveryAccessWaitsForTheRetrace) {
  harness::ScriptedPc pc(Adapter::Cga);
  screen::Video video(pc.machine);
  screen::PrintAt(video, "snow-free", 1, 1, 0x07);
  screen::PrintAt(video, "chars only", 2, 1, 255);
  screen::VideoSetup(video);
  // Offsets are in bytes and counts in cells. Five cells fill bytes 400 to 409, and the copy moves
  // four of them up by one cell onto themselves, so the cell at 402 is still 1F41h and byte 403 is
  // its attribute.
  screen::FillCells(video, 400, 0x1F41, 5);
  screen::CopyCells(video, 400, 402, 4, true);
  EXPECT_EQ(screen::GetCell(video, 402), 0x1F41);
  EXPECT_EQ(screen::GetByte(video, 403), 0x1F);
  EXPECT_GT(pc.machine.videoAccesses, 30u);
  EXPECT_EQ(pc.machine.videoAccessesOutsideRetrace, 0u);
  // Interrupts must be enabled again once the waiting is over, or the machine would be left
  // without its timer and keyboard.
  EXPECT_TRUE(pc.machine.interruptsEnabled);
}

TEST(RetraceRule, OtherColourAdaptersNeverPollTheStatusPort) {
  harness::ScriptedPc pc(Adapter::VgaColour);
  screen::Video video(pc.machine);
  screen::PrintAt(video, "no waiting", 1, 1, 0x07);
  EXPECT_GT(pc.machine.videoAccesses, 0u);
  EXPECT_EQ(pc.machine.statusReads, 0u);
}

TEST(DirectCells, AreTheCellsPrintAtWritesWhereNoRetraceWaitIsNeeded) {
  for (const Adapter adapter : {Adapter::VgaColour, Adapter::Mda, Adapter::Hercules}) {
    harness::ScriptedPc pc(adapter);
    screen::Video video(pc.machine);
    // The pointer leads straight into text memory, so bytes 0 and 1 are column 57, and bytes 2 and
    // 3 are the character and attribute of column 58. The last argument counts cells: 8001h of
    // them need 10002h bytes, more than a segment holds, and give null.
    uint8_t* cells = screen::DirectCells(video, 23, 57, 11);
    ASSERT_NE(cells, nullptr) << static_cast<int>(adapter);
    cells[2] = '7';
    cells[3] = 0x0F;
    EXPECT_EQ(pc.Char(23, 58), '7');
    EXPECT_EQ(pc.Attribute(23, 58), 0x0F);
    EXPECT_EQ(screen::DirectCells(video, 1, 1, 0x8001), nullptr) << "past the segment's end";
  }
  harness::ScriptedPc cga(Adapter::Cga);
  screen::Video video(cga.machine);
  // Writing through a pointer cannot wait for the retrace, so a CGA gets null and the caller has
  // to use the waiting routines.
  EXPECT_EQ(screen::DirectCells(video, 23, 57, 11), nullptr);
}

TEST(CellPrimitives, CopyCellsMovesOverlappingCellsEitherWay) {
  harness::ScriptedPc pc;
  screen::Video video(pc.machine);
  screen::PrintAt(video, "abcde", 1, 1, 0x07);
  // The target overlaps the source one cell higher, so the copy must start at the last cell, which
  // true selects. From the front, the first 'a' would be copied over and over, giving "aaaaa".
  screen::CopyCells(video, 0, 2, 4, true);  // right by one
  EXPECT_EQ(pc.Row(1).substr(0, 5), "aabcd");
  // Moving down needs the opposite order, from the first cell. The last 'd' is outside the target
  // and therefore stays, which gives "abcdd".
  screen::CopyCells(video, 2, 0, 4, false);  // back left by one
  EXPECT_EQ(pc.Row(1).substr(0, 5), "abcdd");
  const uint64_t before = pc.machine.videoAccesses;
  screen::CopyCells(video, 0, 2, 0, false);
  screen::FillCells(video, 0, 0x0741, 0);
  EXPECT_EQ(pc.machine.videoAccesses, before);
}

}  // namespace
