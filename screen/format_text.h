#pragma once
// Number pictures and the code of a text's first character.
#include <cstdint>
#include <string>

namespace screen {

// Lays a number text (sign position, digits, optional "." and fraction) into a picture of
// "#", ",", "." with the optional prefixes "+", "$$", "**", "**$". The result is shared:
// the next call overwrites it.
const std::string& FormatUsing(const std::string& number, const std::string& picture);

// The first character's code, 0 to 255, or -1 for an empty text.
int16_t FirstCharCode(const std::string& text);

}  // namespace screen
