#pragma once
// The progress line of a save, on which the copier counts the records and then the memo
// file's kilobytes: a label, and the number after it.
#include <cstdint>

namespace driver {

constexpr int16_t kProgressRow = 23;
constexpr int16_t kProgressLabelColumn = 18;
constexpr int16_t kProgressNumberColumn = 57;
constexpr int16_t kProgressAttribute = 0x0F;  // bright white on black
constexpr uint8_t kEscChar = 27;              // the key that stops the copy

}  // namespace driver
