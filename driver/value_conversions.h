#pragma once
// A field whose type a save changes converts its values by meaning, through one table of
// (from type, to type) routines: binary integers, currency and doubles to and from the
// text numbers "N" and "F", datetime to date and to text, text to date and logical where
// it reads as one. Among the dBase III letters C, N, L, D and M the characters are carried
// as they are, as the program always has, except into a number.
#include <cstddef>

#include "dbase/table_dialect.h"
#include "driver/numeric_carry.h"

namespace driver {

// A value that goes through a routine because its field changed; the result says what
// became of it. Every routine writes exactly `width` bytes at `out`.
using ConvertValue = NumberCarry (*)(const char* value, size_t length, char* out, size_t width,
                                     int places);

// The routine for a changed field; nullptr when its bytes are carried as they are (cut or
// padded with blanks to the target's width).
ConvertValue FindConversion(const dbase::DialectRules& rules, char from, char to);

}  // namespace driver
