#pragma once
// How a field whose type or shape a save changes carries its values: one table of routes
// in every dialect, whose first row that matches the pair (the kinds of storage of its two
// types, and what else the pair has: the same letter, a target no narrower, varchar length
// bits) says how. As their bytes; through a routine: text numbers, binary integers,
// currency and doubles among themselves, numbers, dates, logicals and datetimes into text
// as their text, text into numbers, dates and logicals where it reads as one, a narrower
// text cut (counted when more than its padding goes); through the memo files; or laid anew
// by their length. Any other pair is not converted: the target is blank, and counted
// unless the value was empty. A save into another code page takes the text of C, V and
// memo fields through its conversion (TextRecoder) on the way.
#include <cstddef>
#include <cstdint>

#include "dbase/table_dialect.h"
#include "driver/numeric_carry.h"

namespace driver {

// A value that goes through a routine because its field changed; the result says what
// became of it. Every routine writes exactly `width` bytes at `out`.
using ConvertValue = NumberCarry (*)(const char* value, size_t length, char* out, size_t width,
                                     int places);

// How a field's values go into the target field.
enum class Way : uint8_t {
  Bytes,             // as they are, cut or padded with blanks to the target's width
  Convert,           // each through the route's routine
  NotConverted,      // no meaning carries over: the route's routine blanks and counts it
  MemoTextOut,       // M into C: the memo's text, cut to fit
  MemoTextIn,        // C into M: the text as a memo of its own in the new memo file
  MemoNotConverted,  // a memo into another type: blank, counted unless its text was empty
  Varying,           // laid anew by its length: Visual FoxPro's varchar, into C and from C
  Recode,            // a text into another code page, cut to fit on a character's boundary
  MemoRecode,        // a memo's text into another code page, as a memo of its own
};

// One field of a pair, as a route asks of it.
struct FieldSide {
  char type = ' ';  // upper case
  uint32_t width = 0;
  uint8_t places = 0;
  bool lengthBit = false;  // its values' length is marked in Visual FoxPro's _NullFlags
};

struct FieldRoute {
  Way way = Way::Bytes;
  ConvertValue convert = nullptr;  // Convert and NotConverted: the routine
  // The values are text that goes through the save's change of code page on its way
  // (Recode, MemoRecode; Varying, MemoTextOut and MemoTextIn of a save that recodes).
  bool recode = false;
  // Convert of a number into a field that only gains places or integer digits: a value
  // laid out as dBase lays it has its characters moved along (ShiftNumber), any other goes
  // through the routine.
  bool movedAlong = false;
};

// The route of the values of field `from` into field `to`, both of the dialect `rules`,
// in a save that carries the text into another code page (`recoding`) or not.
FieldRoute RouteOf(const dbase::DialectRules& rules, const FieldSide& from, const FieldSide& to,
                   bool recoding = false);

// The routine a value goes through when a field of type `from` becomes a narrower one of
// type `to`; nullptr when its bytes are carried as they are, or the memo files or its
// length carry it.
ConvertValue FindConversion(const dbase::DialectRules& rules, char from, char to);

// A text cut to a narrower field (the plan carries a wider one as bytes).
NumberCarry CutText(const char* value, size_t length, char* out, size_t width, int places);

// True for a type whose values are numbers, as text or binary.
bool IsNumberType(const dbase::DialectRules& rules, char type);

}  // namespace driver
