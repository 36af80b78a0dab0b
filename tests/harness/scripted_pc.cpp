/*
 * Plays the user, the clock and the speaker for a simulated machine, without sleeping. Type and
 * PressDuringWork add steps to one queue, and AwaitKey and CheckKeys take them from its front, so
 * keys arrive in the order they were queued. Time is a counter that AwaitKey and WaitTicks
 * advance, and Speaker measures tones against it. The reading methods look straight into the
 * machine's video memory and BIOS data, on the page that is active at that moment.
 */
#include "tests/harness/scripted_pc.h"

#include "pc/bios_data.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/keys.h"

namespace harness {

ScriptedPc::ScriptedPc(pc::Adapter adapter) : machine(*this, adapter) {}

void ScriptedPc::Type(uint16_t key) { script_.push_back({key, false, 0}); }

void ScriptedPc::Type(std::initializer_list<uint16_t> keys) {
  for (uint16_t key : keys) Type(key);
}

void ScriptedPc::TypeText(std::string_view text) {
  for (char c : text) Type(pc::CharKey(static_cast<uint8_t>(c)));
}

void ScriptedPc::PressDuringWork(uint16_t key, uint32_t checks) {
  script_.push_back({key, true, checks});
}

void ScriptedPc::CheckKeys(pc::Machine& m) {
  ++keyChecks;
  // A key meant for a wait holds back the steps behind it: their countdown starts once AwaitKey
  // has taken it.
  if (script_.empty() || !script_.front().duringWork) return;
  // With checks at 2, two calls count down to 0 and return, and the third pushes the key.
  if (script_.front().checks > 0) {
    --script_.front().checks;
    return;
  }
  pc::PushKey(m, script_.front().key);
  script_.pop_front();
}

void ScriptedPc::AwaitKey(pc::Machine& m) {
  // The front step is taken whatever its kind, so a key still counting down arrives here with its
  // remaining checks dropped. With no step left the wait could never end, hence the exception.
  if (script_.empty()) throw ScriptEnded{};
  ++ticks;  // a key is pressed some time after the program starts waiting for it
  pc::PushKey(m, script_.front().key);
  script_.pop_front();
}

uint32_t ScriptedPc::Ticks(pc::Machine&) { return ticks; }

void ScriptedPc::WaitTicks(pc::Machine&, uint32_t n) { ticks += n; }

void ScriptedPc::Speaker(pc::Machine&, uint16_t hertz) {
  // A tone is recorded when the next call ends it, so one still sounding is not in tones yet; 0
  // hertz is silence. Both vectors grow together, so index i means the same tone in each.
  if (toneHertz_ != 0) {
    tones.push_back({toneHertz_, ticks - toneStart_});
    toneStarts_.push_back(toneStart_);
  }
  toneHertz_ = hertz;
  toneStart_ = ticks;
}

int ScriptedPc::Beeps() const {
  // A new warning sound starts where a tone does not follow the previous one at once.
  int beeps = 0;
  for (size_t i = 0; i < tones.size(); ++i) {
    // Tones starting at ticks 0, 2 and 6 and lasting 2, 3 and 1 make two beeps: 2 is 0 + 2 and
    // continues the run, while 6 is not 2 + 3.
    if (i == 0 || toneStarts_[i] != toneStarts_[i - 1] + tones[i - 1].ticks) ++beeps;
  }
  return beeps;
}

void ScriptedPc::ConsoleOut(pc::Machine&, const char* bytes, size_t count) {
  console.append(bytes, count);
}

void ScriptedPc::Today(uint16_t& y, uint8_t& mo, uint8_t& d) {
  y = year;
  mo = month;
  d = day;
}

uint8_t ScriptedPc::Char(int row, int column) const {
  // A cell is two bytes, the character and then its attribute. Row 2, column 3 lies (80 + 2) * 2 =
  // 164 bytes into the page.
  const uint16_t offset = static_cast<uint16_t>(pc::PageStart(machine, pc::ActivePage(machine)) +
                                                ((row - 1) * 80 + (column - 1)) * 2);
  return machine.PeekByte(pc::TextSegment(machine), offset);
}

uint8_t ScriptedPc::Attribute(int row, int column) const {
  const uint16_t offset = static_cast<uint16_t>(pc::PageStart(machine, pc::ActivePage(machine)) +
                                                ((row - 1) * 80 + (column - 1)) * 2 + 1);
  return machine.PeekByte(pc::TextSegment(machine), offset);
}

std::string ScriptedPc::Row(int row) const {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += static_cast<char>(Char(row, column));
  return text;
}

std::string ScriptedPc::Screen() const {
  std::string screen;
  for (int row = 1; row <= 25; ++row) {
    std::string line = Row(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (row > 1) screen += '\n';
    screen += line;
  }
  return screen;
}

int ScriptedPc::CursorRow() const {
  const int page = pc::ActivePage(machine);
  // Each page has a word here, column in the low byte and row in the high byte, both from 0. For
  // page 1 the row is at offset 3.
  return machine.PeekByte(pc::kBiosDataSegment,
                          static_cast<uint16_t>(pc::kBdaCursorPositions + 2 * page + 1)) +
         1;
}

int ScriptedPc::CursorColumn() const {
  const int page = pc::ActivePage(machine);
  return machine.PeekByte(pc::kBiosDataSegment,
                          static_cast<uint16_t>(pc::kBdaCursorPositions + 2 * page)) +
         1;
}

bool ScriptedPc::CursorHidden() const {
  return (machine.PeekByte(pc::kBiosDataSegment, pc::kBdaCursorShape + 1) & pc::kCursorHiddenBit) !=
         0;
}

}  // namespace harness
