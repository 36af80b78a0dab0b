#pragma once
#include <cstdint>
#include <string>

#include "screen/video.h"

namespace screen {

// Edits the text in place on the screen at (row, column), its length being the field's
// width, until a key it does not handle itself. exitCode: 13 Enter, 27 Esc, else minus
// the control character or the scan code of the key that ended the edit.
void EditCell(Video& video, const std::string& exitKeys, std::string& text, int16_t& usedLength,
              int16_t& exitCode, int16_t numericOnly, int16_t upperCase, int16_t attributeAfter,
              int16_t attributeWhileEditing, int16_t row, int16_t column, int16_t& cursorColumn);

}  // namespace screen
