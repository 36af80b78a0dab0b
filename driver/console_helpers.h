#pragma once
// The small routines every screen shares: one answer key, the message line, the banner,
// numbers through a picture, the warning sound.
#include <cstdint>
#include <string>

#include "driver/run_data.h"
#include "pc/bios_keyboard.h"

namespace driver {

// The 80-character title line on row 1.
extern const char kBanner[];
// The editor's bottom line (78 characters).
extern const char kSubtitle[];

// Takes a key if one is waiting, without waiting for one; false when none is. Mostly no
// key can have come since the last check, and the answer is a load and a compare here.
bool TakeKeyFromKeyboard(pc::Machine& machine, uint16_t& key);
inline bool TakeWaitingKey(pc::Machine& machine, uint16_t& key) {
  return !pc::NoKeyYet(machine) && TakeKeyFromKeyboard(machine, key);
}
// Empties the keyboard buffer: the keys typed while a question or a refusal was shown.
void DropWaitingKeys(RunData& run);
// Empties the keyboard buffer, waits for one key, gives it upper-cased: one character,
// or two (NUL and the scan code) for an extended key.
void WaitKey(RunData& run, std::string& key);
// MessageLine at row 21, column 5, black on light grey.
void ShowMessage(RunData& run);
// Lays a text into MessageLine: left-aligned, cut or padded to 70 characters.
void SetMessage(RunData& run, const std::string& text);
void ShowBanner(RunData& run);
std::string FormatNumber(int32_t number, const std::string& picture);
// 1200 Hz for 2 clock ticks, then 400 Hz for 3.
void WarnBeep(RunData& run);
// Blanks every cell with attribute 07h and puts the cursor at the top left.
void ClearScreen(RunData& run);
// A console line (text and CR LF) or a prompt (text alone) on DOS standard output.
void PrintLine(RunData& run, const std::string& text);
void PrintPrompt(RunData& run, const std::string& text);
// A question's line, or its prompt (text alone), on DOS standard error, which DOS keeps on
// the screen: the user sees what to answer also when standard output goes to a file.
void AskLine(RunData& run, const std::string& text);
void Ask(RunData& run, const std::string& text);

}  // namespace driver
