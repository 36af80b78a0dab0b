/*
 * Gives the screens their keyboard, video, sound and console text by calling the BIOS and DOS
 * services of the run's machine. Key reading is layered: WaitKey first empties the buffer through
 * DropWaitingKeys, which takes keys until none is waiting. The message line takes two steps, since
 * SetMessage only fills run.MessageLine and ShowMessage draws what it holds. Console text goes to
 * standard output or standard error, depending on whether it must stay visible when output is
 * redirected.
 */
#include "driver/console_helpers.h"

#include <cstring>

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/clock_speaker.h"
#include "pc/dos.h"
#include "pc/registers.h"
#include "screen/format_text.h"
#include "screen/video.h"

namespace driver {

const char kBanner[] =
    "  FLDCOPY  -  Modify or create dBase files from the structure of existing ones  ";
const char kSubtitle[] =
    "Create dBase files based on existing dBase files.  Select, add, delete fields.";
// sizeof counts the closing NUL, hence the + 1.
static_assert(sizeof kBanner == 80 + 1, "the banner fills row 1 exactly");
static_assert(sizeof kSubtitle == 78 + 1, "the subtitle is 78 characters");

namespace {

constexpr int16_t kMessageRow = 21;
constexpr int16_t kMessageColumn = 5;
constexpr int16_t kMessageAttribute = 0x70;  // black on light grey
constexpr int16_t kBannerAttribute = 0x4F;   // bright white on red

constexpr uint16_t kStandardOutput = 1;
constexpr uint16_t kStandardError = 2;  // the screen, wherever standard output goes

void WriteOut(RunData& run, uint16_t handle, const char* bytes, size_t count) {
  uint32_t done = 0;
  pc::DosWrite(run.machine, handle, bytes, static_cast<uint32_t>(count), done);
}

}  // namespace

bool TakeKeyFromKeyboard(pc::Machine& machine, uint16_t& key) {
  pc::Regs regs;
  // Function 01h only looks and leaves the key in the buffer. Function 00h below removes it,
  // without which DropWaitingKeys would never end; it does not block, as a key is known to be
  // there.
  regs.set_ah(0x01);  // is a key waiting? (ZF set when not)
  pc::KeyboardInterrupt(machine, regs);
  if (regs.zf) return false;
  regs.set_ah(0x00);
  pc::KeyboardInterrupt(machine, regs);
  key = regs.ax;
  return true;
}

void DropWaitingKeys(RunData& run) {
  uint16_t discarded = 0;
  while (TakeWaitingKey(run.machine, discarded)) {
  }
}

void WaitKey(RunData& run, std::string& key) {
  // A key typed before the question appeared must not answer it.
  DropWaitingKeys(run);
  pc::Regs regs;
  regs.set_ah(0x00);
  pc::KeyboardInterrupt(run.machine, regs);
  // AL = 0 marks an extended key, told by its scan code in AH: F1 arrives as 3B00h and gives NUL
  // and 3Bh.
  if (regs.al() != 0) {
    key.assign(1, static_cast<char>(regs.al()));
  } else {
    key.assign(1, '\0');
    key += static_cast<char>(regs.ah());
  }
  key = Upper(key);
}

void SetMessage(RunData& run, const std::string& text) {
  LayInto(run.MessageLine, text, kMessageLineLength);
}

void ShowMessage(RunData& run) {
  screen::PrintAt(run.video, run.MessageLine, kMessageRow, kMessageColumn, kMessageAttribute);
}

void ShowBanner(RunData& run) { screen::PrintAt(run.video, kBanner, 1, 1, kBannerAttribute); }

std::string FormatNumber(int32_t number, const std::string& picture) {
  // The number text is its sign position, a blank here, then the digits.
  std::string text(1, ' ');
  // So 42 reaches the picture as a blank followed by 42.
  text += Digits(number);
  return screen::FormatUsing(text, picture);
}

// Returns only after all 5 ticks, about a quarter of a second. The second SpeakerOn changes the
// pitch without a pause.
void WarnBeep(RunData& run) {
  pc::SpeakerOn(run.machine, 1200);
  pc::WaitTicks(run.machine, 2);
  pc::SpeakerOn(run.machine, 400);
  pc::WaitTicks(run.machine, 3);
  pc::SpeakerOff(run.machine);
}

void ClearScreen(RunData& run) {
  pc::Regs regs;
  regs.set_ah(0x06);  // scroll up; AL = 0 blanks the window
  regs.set_bh(0x07);
  regs.cx = 0;
  // Rows and columns count from 0 here: 0,0 to 24,79 is the whole 25 by 80 screen.
  regs.set_dh(24);
  regs.set_dl(79);
  pc::VideoInterrupt(run.machine, regs);
  // Clears DX, which still holds row 24, column 79; otherwise the cursor would land at the bottom
  // right.
  regs = pc::Regs{};
  regs.set_ah(0x02);
  // The BIOS keeps a cursor for each page, so the call must name the one on show.
  regs.set_bh(static_cast<uint8_t>(pc::ActivePage(run.machine)));
  pc::VideoInterrupt(run.machine, regs);
}

void PrintLine(RunData& run, const std::string& text) {
  WriteOut(run, kStandardOutput, text.data(), text.size());
  WriteOut(run, kStandardOutput, "\r\n", 2);
}

void PrintPrompt(RunData& run, const std::string& text) {
  WriteOut(run, kStandardOutput, text.data(), text.size());
}

void AskLine(RunData& run, const std::string& text) {
  WriteOut(run, kStandardError, text.data(), text.size());
  WriteOut(run, kStandardError, "\r\n", 2);
}

void Ask(RunData& run, const std::string& text) {
  WriteOut(run, kStandardError, text.data(), text.size());
}

}  // namespace driver
