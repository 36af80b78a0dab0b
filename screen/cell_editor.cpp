/*
 * Lets the user edit one fixed-width field directly in video memory. EditCell paints the text
 * through Field, then loops: it shapes and places the cursor, waits for a key and changes the
 * cells. The caller's string is left alone until the loop ends, so it serves as the copy to
 * restore from; only then are the cells read back into it. The cursor shape found on entry is put
 * back at the end.
 */
#include "screen/cell_editor.h"

#include "dos_codes/dos_case.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/keys.h"
#include "screen/video_bios.h"

namespace screen {
namespace {

// Cursor scan lines (start, end): the monochrome cards (codes 1 and 2) have 14-line
// character cells, every other adapter 8-line cells. Overwrite shows an underline,
// insert a taller block.
constexpr uint16_t kOverwriteMono = 0x0C0D;
constexpr uint16_t kOverwriteColour = 0x0607;
constexpr uint16_t kInsertMono = 0x060D;
constexpr uint16_t kInsertColour = 0x0307;
// An entry cursor this many lines tall or taller means insert mode.
constexpr int kInsertCursorLines = 4;

constexpr uint8_t kBlank = 0x20;
constexpr uint8_t kCharBackspace = pc::KeyChar(pc::kKeyBackspace);
constexpr uint8_t kCharEnter = pc::KeyChar(pc::kKeyEnter);
constexpr uint8_t kCharEsc = pc::KeyChar(pc::kKeyEsc);
constexpr uint8_t kScanLeft = pc::KeyScan(pc::kKeyLeft);
constexpr uint8_t kScanRight = pc::KeyScan(pc::kKeyRight);
constexpr uint8_t kScanHome = pc::KeyScan(pc::kKeyHome);
constexpr uint8_t kScanEnd = pc::KeyScan(pc::kKeyEnd);
constexpr uint8_t kScanDel = pc::KeyScan(pc::kKeyDel);
constexpr uint8_t kScanIns = pc::KeyScan(pc::kKeyIns);
constexpr uint8_t kScanCtrlHome = pc::KeyScan(pc::kKeyCtrlHome);
constexpr uint8_t kScanCtrlEnd = pc::KeyScan(pc::kKeyCtrlEnd);
constexpr uint8_t kScanAltU = pc::KeyScan(pc::kKeyAltU);

// Judges one character at a time and not the form of the number, so "1-E." can be typed.
bool NumberCharacter(uint8_t c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e' ||
         c == '$' || c == ',';
}

void SetCursorShape(pc::Machine& machine, uint16_t shape) {
  pc::Regs regs;
  regs.ax = 0x0100;
  // The start line goes in CH and the end line in CL.
  regs.cx = shape;
  pc::VideoInterrupt(machine, regs);
}

// The field's cells in video memory, by position from 0.
class Field {
 public:
  Field(Video& video, uint16_t start, int width) : video_(video), start_(start), width_(width) {}

  int last() const { return width_ - 1; }
  // A cell is two bytes, the character and then its attribute: from start 160, position 3 has its
  // character at 166 and its attribute at 167.
  uint16_t Offset(int position) const { return static_cast<uint16_t>(start_ + 2 * position); }
  uint8_t Character(int position) { return GetByte(video_, Offset(position)); }
  void SetCharacter(int position, uint8_t c) { PutByte(video_, Offset(position), c); }
  void SetAttribute(int position, uint8_t a) {
    PutByte(video_, static_cast<uint16_t>(Offset(position) + 1), a);
  }
  // The text must have at least as many characters as the field has cells. Upper case is applied
  // to what is shown, not to the text itself.
  void Paint(const std::string& text, bool upperCase, uint8_t attribute) {
    for (int i = 0; i < width_; ++i) {
      const char given = text[static_cast<size_t>(i)];
      const auto c = static_cast<uint8_t>(upperCase ? dos_codes::UpperCase(given) : given);
      PutCell(video_, Offset(i), static_cast<uint16_t>(c | (attribute << 8)));
    }
  }
  void Blank(uint8_t attribute) {
    FillCells(video_, start_, static_cast<uint16_t>(kBlank | (attribute << 8)),
              static_cast<uint16_t>(width_));
  }
  // Cells from `position` move one right with their attributes; the last one is lost.
  void OpenGap(int position) {
    // In a field of 5 with position 1, cells 1 to 3 land on 2 to 4. Cell 1 keeps its old character
    // until the caller writes the new one. At the last position the count is 0.
    CopyCells(video_, Offset(position), Offset(position + 1),
              static_cast<uint16_t>(last() - position), true);
  }
  // Cells right of `position` move one left; the last gets a blank character.
  void Delete(int position) {
    // In a field of 5 with position 1, cells 2 to 4 land on 1 to 3, and cell 4 is then blanked but
    // keeps its attribute.
    CopyCells(video_, Offset(position + 1), Offset(position),
              static_cast<uint16_t>(last() - position), false);
    SetCharacter(last(), kBlank);
  }
  // Position of the last character other than a blank, or -1 for an all-blank field.
  int LastNonBlank() {
    for (int i = last(); i >= 0; --i) {
      if (Character(i) != kBlank) return i;
    }
    return -1;
  }

 private:
  Video& video_;
  uint16_t start_;
  int width_;
};

// An empty list accepts every key that gets this far. The editing keys, Enter and Esc are tested
// earlier in the loop, so listing them has no effect.
bool Listed(const std::string& exitKeys, uint8_t code) {
  return exitKeys.empty() || exitKeys.find(static_cast<char>(code)) != std::string::npos;
}

}  // namespace

void EditCell(Video& video, const std::string& exitKeys, std::string& text, int16_t& usedLength,
              int16_t& exitCode, int16_t numericOnly, int16_t upperCase, int16_t attributeAfter,
              int16_t attributeWhileEditing, int16_t row, int16_t column, int16_t& cursorColumn) {
  // The setup has to come before the layout and the adapter code are read below.
  if (video.state.VideoSegment == 0) VideoSetup(video);
  pc::Machine& machine = video.machine;
  const PageLayout layout = LayoutOfPage(video, -1);

  pc::Regs cursor;
  cursor.ax = 0x0300;
  cursor.set_bh(layout.page);
  pc::VideoInterrupt(machine, cursor);
  const uint16_t entryShape = cursor.cx;
  // End line less start line: 0307h gives 4 and starts in insert mode, 0607h gives 1 and starts in
  // overwrite.
  bool insert = static_cast<int8_t>(cursor.cl() - cursor.ch()) >= kInsertCursorLines;
  // With no cells to edit, the exit code, used length and cursor column stay as the caller passed
  // them.
  if (text.empty()) {
    SetCursorShape(machine, entryShape);
    return;
  }

  const bool upper = upperCase == 1;
  const auto editAttribute = static_cast<uint8_t>(attributeWhileEditing);
  const bool monoCells = video.state.AdapterCode == 1 || video.state.AdapterCode == 2;
  const int width = static_cast<int>(text.size());
  Field field(video, CellOffset(layout, row, column), width);
  field.Paint(text, upper, editAttribute);

  // The caller's cursor is a screen column: with the field at column 10, column 12 is position 2.
  // One outside the field is moved to its nearer end.
  int position = cursorColumn - column;
  if (position < 0) position = 0;
  if (position > field.last()) position = field.last();

  int16_t code = 0;
  for (bool done = false; !done;) {
    // Set again on each pass, so that a press of Ins shows before the next wait for a key.
    SetCursorShape(machine, insert ? (monoCells ? kInsertMono : kInsertColour)
                                   : (monoCells ? kOverwriteMono : kOverwriteColour));
    pc::Regs place;
    place.ax = 0x0200;
    place.set_bh(layout.page);
    // The BIOS counts rows and columns from 0, the caller from 1.
    place.set_dh(static_cast<uint8_t>(row - 1));
    place.set_dl(static_cast<uint8_t>(column + position - 1));
    pc::VideoInterrupt(machine, place);

    pc::Regs key;
    key.ax = 0x0000;
    pc::KeyboardInterrupt(machine, key);
    const uint8_t character = key.al();
    const uint8_t scan = key.ah();

    // These two end the edit whatever exitKeys holds, and give a positive code: 13 or 27.
    if (character == kCharEnter || character == kCharEsc) {
      code = character;
      done = true;
    } else if (character == kCharBackspace) {
      // The cursor steps back first, so from position 3 the character at 2 goes.
      if (position > 0) field.Delete(--position);
    } else if (character >= 0x20) {
      // A refused character changes neither the cells nor the cursor.
      if (numericOnly == 1 && !NumberCharacter(character)) continue;
      if (insert) field.OpenGap(position);
      const char typed = static_cast<char>(character);
      field.SetCharacter(position,
                         static_cast<uint8_t>(upper ? dos_codes::UpperCase(typed) : typed));
      // In the last cell the cursor stays put, so further typing replaces that character.
      if (position < field.last()) ++position;
    } else if (character != 0) {
      if (Listed(exitKeys, character)) {
        // Listed keys give negative codes, apart from the positive ones of Enter and Esc: Tab
        // gives -9, and F1, by its scan code 3Bh, -59.
        code = static_cast<int16_t>(-character);
        done = true;
      }
    } else if (scan == kScanLeft) {
      if (position > 0) --position;
    } else if (scan == kScanRight) {
      if (position < field.last()) ++position;
    } else if (scan == kScanHome) {
      position = 0;
    } else if (scan == kScanEnd) {
      const int lastUsed = field.LastNonBlank();
      // Goes just past the text: with "ab" in a field of 5, to position 2. An all-blank field
      // gives -1 + 1 = 0, and a full one its last cell.
      position = lastUsed < field.last() ? lastUsed + 1 : field.last();
    } else if (scan == kScanDel) {
      field.Delete(position);
    } else if (scan == kScanIns) {
      insert = !insert;
    } else if (scan == kScanCtrlHome) {
      field.Blank(editAttribute);
      position = 0;
    } else if (scan == kScanCtrlEnd) {
      for (int i = position; i <= field.last(); ++i) field.SetCharacter(i, kBlank);
    } else if (scan == kScanAltU) {
      // The text is still as it was on entry, so this undoes every change so far; cursor and
      // insert mode stay.
      field.Paint(text, upper, editAttribute);
    } else if (Listed(exitKeys, scan)) {
      code = static_cast<int16_t>(-scan);
      done = true;
    }
  }

  cursorColumn = static_cast<int16_t>(column + position);
  exitCode = code;
  // The length leaves out trailing blanks, but the text keeps its full width with them in it.
  usedLength = static_cast<int16_t>(field.LastNonBlank() + 1);
  for (int i = 0; i < width; ++i)
    text[static_cast<size_t>(i)] = static_cast<char>(field.Character(i));
  const auto after = static_cast<uint8_t>(attributeAfter);
  // Only the attribute bytes change, so the edited characters stay on the screen.
  for (int i = 0; i < width; ++i) field.SetAttribute(i, after);
  SetCursorShape(machine, entryShape);
}

}  // namespace screen
