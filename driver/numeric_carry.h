#pragma once
// A value carried into a field of type "N" keeps its number: it is written right-aligned
// in the target's width with the target's places, rounded half away from zero.
#include <cstddef>

namespace driver {

enum class NumberCarry {
  Kept,        // the number, with its places as the target has them
  Blank,       // the source held blanks: so does the target
  Overflow,    // too wide for the target: filled with "*", dBase's sign of an overflow
  NotANumber,  // written as blanks
};

// Reads `length` characters at `value` and writes exactly `width` characters at `out`.
// A number is optional blanks, an optional sign, digits with an optional "." among or
// after them, and optional blanks.
NumberCarry CarryNumber(const char* value, size_t length, char* out, size_t width, int places);

}  // namespace driver
