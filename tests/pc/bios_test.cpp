// The BIOS of the stand-in PC: keyboard ring, teletype, cursor, clock and speaker.
#include <gtest/gtest.h>

#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/clock_speaker.h"
#include "pc/keys.h"
#include "tests/harness/scripted_pc.h"

namespace {

// Function 0 takes the next key and waits if there is none; with an empty ring that wait reaches
// the host's AwaitKey.
uint16_t ReadKey(pc::Machine& m) {
  pc::Regs regs;
  regs.set_ah(0x00);
  pc::KeyboardInterrupt(m, regs);
  return regs.ax;
}

TEST(BiosKeyboard, RingHoldsFifteenKeysInOrder) {
  harness::ScriptedPc pc;
  // The ring has 16 slots but keeps one free, since a full ring would otherwise look like an empty
  // one. The sixteenth push is therefore refused.
  for (uint16_t k = 1; k <= 16; ++k) EXPECT_EQ(pc::PushKey(pc.machine, k), k <= 15) << k;
  pc::Regs regs;
  // Function 1 only peeks: key 1 is reported here and is still the first one read below.
  regs.set_ah(0x01);
  pc::KeyboardInterrupt(pc.machine, regs);
  EXPECT_FALSE(regs.zf);
  EXPECT_EQ(regs.ax, 1);
  for (uint16_t k = 1; k <= 15; ++k) EXPECT_EQ(ReadKey(pc.machine), k);
  // The function number must be set again, because the earlier peek returned its key in AX and so
  // overwrote AH.
  regs.set_ah(0x01);
  pc::KeyboardInterrupt(pc.machine, regs);
  EXPECT_TRUE(regs.zf);
  pc.Type(pc::kKeyF2);
  EXPECT_EQ(ReadKey(pc.machine), pc::kKeyF2);  // the script answers a wait
  EXPECT_THROW(ReadKey(pc.machine), harness::ScriptEnded);
}

// A host that has no key to give for its next three checks says so; the machine answers
// those alone, unless a key is put in the buffer meanwhile.
struct QuietHostPc : harness::ScriptedPc {
  void CheckKeys(pc::Machine& m) override {
    // The base class goes first, so that a scripted key that is due lands in the buffer and no
    // quiet checks are granted.
    ScriptedPc::CheckKeys(m);
    if (!pc::KeyWaiting(m)) m.quietKeyChecks = 3;
  }
};

bool KeyWaitingAnswer(pc::Machine& m) {
  pc::Regs regs;
  regs.set_ah(0x01);
  pc::KeyboardInterrupt(m, regs);
  return !regs.zf;
}

TEST(BiosKeyboard, ChecksTheHostLetsPassAreAnsweredWithoutIt) {
  QuietHostPc pc;
  // Check 1 asks the host, 2 to 4 are quiet, 5 asks again and 6 to 8 are quiet, which leaves the
  // count at 0. The ninth check below asks once more and sets it back to 3.
  for (int i = 0; i < 8; ++i) EXPECT_FALSE(KeyWaitingAnswer(pc.machine));
  EXPECT_EQ(pc.keyChecks, 2u) << "asked once, then three quiet, then again";
  EXPECT_EQ(pc.machine.quietKeyChecks, 0u);
  EXPECT_FALSE(KeyWaitingAnswer(pc.machine));
  EXPECT_EQ(pc.machine.quietKeyChecks, 3u);
  ASSERT_TRUE(pc::PushKey(pc.machine, pc::kKeyEsc));
  EXPECT_TRUE(KeyWaitingAnswer(pc.machine)) << "a key in the buffer ends the quiet checks";
  EXPECT_EQ(ReadKey(pc.machine), pc::kKeyEsc);
  // With 0 earlier checks the key comes at the next question to the host. Seeing it at once shows
  // that no quiet checks were left over from before Esc.
  pc.PressDuringWork(pc::kKeyF2, 0);
  EXPECT_TRUE(KeyWaitingAnswer(pc.machine));
}

TEST(BiosKeyboard, CharactersCarryTheirKeysCodes) {
  // The high byte is the key's scan code and the low byte the character, so both cases of a letter
  // share 0x1E.
  EXPECT_EQ(pc::CharKey('a'), 0x1E61);
  EXPECT_EQ(pc::CharKey('A'), 0x1E41);
  EXPECT_EQ(pc::CharKey(1), pc::kKeyCtrlA);
  EXPECT_EQ(pc::CharKey(4), pc::kKeyCtrlD);
  EXPECT_EQ(pc::CharKey(9), pc::kKeyTab);
  EXPECT_EQ(pc::CharKey(13), pc::kKeyEnter);
  EXPECT_EQ(pc::CharKey(27), pc::kKeyEsc);
  EXPECT_EQ(pc::CharKey(8), pc::kKeyBackspace);
  EXPECT_EQ(pc::CharKey('0'), 0x0B30);
  // No key produces this character directly, so its scan code is 0.
  EXPECT_EQ(pc::CharKey(0xC4), 0x00C4);
}

TEST(BiosVideo, TeletypeScrollsTheWholeScreen) {
  harness::ScriptedPc pc;
  auto& m = pc.machine;
  m.PokeWord(pc::kColourSegment, 0, 0x4F42);  // a 'B' in white on red at the top left
  pc::Regs regs;
  regs.set_ah(0x02);
  // The BIOS counts rows from 0, so 24 is the row that the harness calls 25.
  regs.set_dh(24);
  regs.set_dl(0);
  pc::VideoInterrupt(m, regs);
  // "last" is written on the bottom row, the line feed there scrolls it up to row 24, and "next"
  // takes its place, leaving the cursor after four characters, in column 5.
  for (char c : std::string("last\r\nnext")) {
    regs = pc::Regs{};
    regs.set_ah(0x0E);
    regs.set_al(static_cast<uint8_t>(c));
    pc::VideoInterrupt(m, regs);
  }
  EXPECT_EQ(pc.Row(24).substr(0, 4), "last");
  EXPECT_EQ(pc.Row(25).substr(0, 4), "next");
  EXPECT_EQ(pc.Char(1, 1), ' ');  // the top row scrolled away
  EXPECT_EQ(pc.CursorRow(), 25);
  EXPECT_EQ(pc.CursorColumn(), 5);
}

TEST(BiosVideo, ModeAndCursorCalls) {
  harness::ScriptedPc mono(pc::Adapter::Mda);
  pc::Regs regs;
  regs.set_ah(0x0F);
  pc::VideoInterrupt(mono.machine, regs);
  EXPECT_EQ(regs.al(), pc::kVideoModeMonoText);
  EXPECT_EQ(regs.ah(), 80);
  EXPECT_EQ(pc::TextSegment(mono.machine), pc::kMonoSegment);
  regs = pc::Regs{};
  regs.set_ah(0x01);
  regs.cx = 0x2000;  // start line with bit 5: hidden
  pc::VideoInterrupt(mono.machine, regs);
  EXPECT_TRUE(mono.CursorHidden());
  regs = pc::Regs{};
  regs.set_ah(0x1A);
  pc::VideoInterrupt(mono.machine, regs);
  // A BIOS that knows this call answers with 0x1A in AL.
  EXPECT_EQ(regs.al(), 0);  // an MDA has no display combination call
}

TEST(ClockAndSpeaker, TonesAreRecordedAndTheClockMovesWithoutSleeping) {
  harness::ScriptedPc pc;
  pc::SpeakerOn(pc.machine, 1200);
  pc::WaitTicks(pc.machine, 2);
  pc::SpeakerOn(pc.machine, 400);
  pc::WaitTicks(pc.machine, 3);
  pc::SpeakerOff(pc.machine);
  pc::WaitTicks(pc.machine, 1);
  pc::SpeakerOn(pc.machine, 800);
  pc::WaitTicks(pc.machine, 1);
  pc::SpeakerOff(pc.machine);
  // 1200 Hz sounds from tick 0 to 2 and 400 Hz from 2 to 5, without a gap and so as one beep.
  // After a silent tick, 800 Hz from 6 to 7 is the second, and the clock ends at 7.
  EXPECT_EQ(pc.tones, (std::vector<harness::Tone>{{1200, 2}, {400, 3}, {800, 1}}));
  EXPECT_EQ(pc.Beeps(), 2);
  EXPECT_EQ(pc::ClockTicks(pc.machine), 7u);
  EXPECT_EQ(pc.machine.PeekWord(pc::kBiosDataSegment, pc::kBdaTicks), 7);
}

// The timer's 16-bit divisor of 1193182 Hz reaches down to 19 Hz.
TEST(ClockAndSpeaker, AToneBelowWhatTheTimerDividesToSoundsAt19Hertz) {
  harness::ScriptedPc pc;
  // 1193182 / 5 is about 238636, too large for 16 bits. At 18 Hz the divisor would still be 66287,
  // while 19 Hz needs 62799, which fits.
  pc::SpeakerOn(pc.machine, 5);
  pc::WaitTicks(pc.machine, 1);
  pc::SpeakerOff(pc.machine);
  EXPECT_EQ(pc.tones, (std::vector<harness::Tone>{{19, 1}}));
}

}  // namespace
