#pragma once
#include <cstdint>
#include <string>

#include "screen/video.h"

namespace screen {

// Paints a framed box: frame cells with frameStyle's character, inside cells with fill
// (0 leaves them), box attribute on the top-left half of the frame, the second attribute
// (0 = box attribute) on the rest and the inside; page -1 is the active page.
void DrawBox(Video& video, const std::string& title, int16_t fill, int16_t top, int16_t left,
             int16_t bottom, int16_t right, int16_t frameStyle, int16_t boxAttribute,
             int16_t secondAttribute, int16_t titleAttribute, int16_t page);

}  // namespace screen
