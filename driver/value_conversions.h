#pragma once
// A field whose type or width a save changes converts its values by meaning, through one
// table of (from kind, to kind) routines in every dialect: text numbers, binary integers,
// currency and doubles among themselves; numbers, dates, logicals and datetimes into text
// as their text; text into numbers, dates and logicals where it reads as one; a narrower
// text cut, counted when more than its padding goes. Any other pair is not converted: the
// target is blank, and counted unless the value was empty.
#include <cstddef>
#include <cstdint>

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

// A text cut to a narrower field (the plan carries a wider one as bytes).
NumberCarry CutText(const char* value, size_t length, char* out, size_t width, int places);

// What a change into or out of a memo field does: the plan reads or writes the memo files.
enum class MemoWay : uint8_t {
  None,          // no memo field on one side only: FindConversion's routine
  TextOut,       // M into C: the memo's text, cut to fit
  TextIn,        // C into M: the text as a memo of its own in the new memo file
  NotConverted,  // a memo into another type: blank, counted unless its text was empty
};
MemoWay FindMemoWay(const dbase::DialectRules& rules, char from, char to);

// True for a type whose values are numbers, as text or binary.
bool IsNumberType(const dbase::DialectRules& rules, char type);

}  // namespace driver
