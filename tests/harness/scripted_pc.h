#pragma once
// A PC for tests: keys from a script, a virtual clock that never sleeps, recorded tones,
// captured console output, and the screen read back as text and attributes.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace harness {

// Thrown out of the program when it waits for a key that the script does not hold.
struct ScriptEnded {};

struct Tone {
  uint16_t hertz;
  uint32_t ticks;
  bool operator==(const Tone&) const = default;
};

class ScriptedPc : public pc::Host {
 public:
  explicit ScriptedPc(pc::Adapter adapter = pc::Adapter::VgaColour);

  pc::Machine machine;

  // Keys handed to the program one at a time, each when it waits for a key.
  void Type(uint16_t key);
  void Type(std::initializer_list<uint16_t> keys);
  void TypeText(std::string_view text);  // printable characters, code page 437
  // A key that arrives while the program works without waiting: it is there at the
  // program's key check after `checks` earlier checks.
  void PressDuringWork(uint16_t key, uint32_t checks);
  size_t KeysLeft() const { return script_.size(); }

  // The active page, rows and columns from 1.
  std::string Row(int row) const;  // 80 characters
  std::string Screen() const;      // 25 rows, trailing blanks cut, joined by '\n'
  uint8_t Char(int row, int column) const;
  uint8_t Attribute(int row, int column) const;
  int CursorRow() const;     // from 1
  int CursorColumn() const;  // from 1
  bool CursorHidden() const;

  // Tones as the speaker sounded them; a warning sound is a run of tones without a pause.
  std::vector<Tone> tones;
  int Beeps() const;

  // DOS standard output, when it is not the screen.
  bool consoleToScreen = true;
  std::string console;

  uint32_t ticks = 0;
  uint32_t keyChecks = 0;
  uint16_t year = 2026;
  uint8_t month = 12;
  uint8_t day = 22;

  // pc::Host
  void CheckKeys(pc::Machine& m) override;
  void AwaitKey(pc::Machine& m) override;
  uint32_t Ticks(pc::Machine& m) override;
  void WaitTicks(pc::Machine& m, uint32_t n) override;
  void Speaker(pc::Machine& m, uint16_t hertz) override;
  bool ConsoleIsScreen() override { return consoleToScreen; }
  void ConsoleOut(pc::Machine& m, const char* bytes, size_t count) override;
  void Today(uint16_t& y, uint8_t& mo, uint8_t& d) override;

 private:
  struct Step {
    uint16_t key;
    bool duringWork;
    uint32_t checks;
  };
  std::deque<Step> script_;
  uint16_t toneHertz_ = 0;
  uint32_t toneStart_ = 0;
  std::vector<uint32_t> toneStarts_;
};

}  // namespace harness
