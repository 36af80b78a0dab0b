#pragma once
// The editor's fixed screen, kept packed, and its decoder.
#include <cstddef>
#include <cstdint>

#include "screen/video.h"

namespace screen {

// The packed image: 904 bytes of 16-bit little-endian words, built at compile time from
// the screen's description.
extern const uint8_t* const ScreenImage;
extern const size_t ScreenImageSize;

// Paints a packed image into the window (top, left) to (bottom, right) of the active page.
void UnpackScreen(Video& video, int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const uint8_t* image, int16_t colourMode);
// The same, giving the number of image bytes it read.
size_t UnpackScreenAndCount(Video& video, int16_t top, int16_t left, int16_t bottom, int16_t right,
                            const uint8_t* image, int16_t colourMode);
// Paints ScreenImage over the whole 25 x 80 screen.
void ShowScreenImage(Video& video, int16_t colourMode);

}  // namespace screen
