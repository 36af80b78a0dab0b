#include "driver/numeric_carry.h"

#include <cstring>

namespace driver {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

NumberCarry Fill(char* out, size_t width, char with, NumberCarry result) {
  std::memset(out, with, width);
  return result;
}

bool AllZeros(const char* digits, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (digits[i] != '0') return false;
  }
  return true;
}

// Lays sign, integer digits (no leading zeros; none stands for "0"), "." and exactly
// `places` fraction digits (those not given are zeros) right-aligned into the width. The
// text is written from its right end, a character at a time: fields are a few characters
// wide, and this runs for every numeric value of every record.
NumberCarry Lay(char* out, size_t width, bool negative, const char* whole, size_t wholeCount,
                const char* fraction, size_t fractionCount, size_t places) {
  if (fractionCount > places) fractionCount = places;
  const bool sign = negative && !(wholeCount == 0 && AllZeros(fraction, fractionCount));
  size_t textWidth = (sign ? 1 : 0) + (wholeCount > 0 ? wholeCount : 1) + (places > 0 ? 1 + places : 0);
  // ".5" still says the number when "0.5" is one too wide.
  const bool dropZero = wholeCount == 0 && places > 0 && textWidth == width + 1;
  if (dropZero) --textWidth;
  if (textWidth > width) return Fill(out, width, '*', NumberCarry::Overflow);
  char* at = out + width;
  if (places > 0) {
    for (size_t i = places; i-- > 0;) *--at = i < fractionCount ? fraction[i] : '0';
    *--at = '.';
  }
  if (wholeCount > 0) {
    for (size_t i = wholeCount; i-- > 0;) *--at = whole[i];
  } else if (!dropZero) {
    *--at = '0';
  }
  if (sign) *--at = '-';
  while (at > out) *--at = ' ';
  return NumberCarry::Kept;
}

}  // namespace

NumberCarry CarryNumber(const char* value, size_t length, char* out, size_t width, int places) {
  size_t begin = 0;
  size_t end = length;
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  if (begin == end) return Fill(out, width, ' ', NumberCarry::Blank);

  bool negative = false;
  if (value[begin] == '-' || value[begin] == '+') negative = value[begin++] == '-';
  size_t wholeBegin = begin;
  while (begin < end && IsDigit(value[begin])) ++begin;
  const size_t wholeEnd = begin;
  size_t fractionBegin = begin;
  if (begin < end && value[begin] == '.') {
    fractionBegin = ++begin;
    while (begin < end && IsDigit(value[begin])) ++begin;
  }
  const size_t fractionCount = begin - fractionBegin;
  if (begin != end || (wholeEnd == wholeBegin && fractionCount == 0)) {
    return Fill(out, width, ' ', NumberCarry::NotANumber);
  }
  while (wholeBegin < wholeEnd && value[wholeBegin] == '0') ++wholeBegin;
  const size_t wholeCount = wholeEnd - wholeBegin;
  const size_t wanted = places > 0 ? static_cast<size_t>(places) : 0;
  // Rounding adds at most one digit in front, and a number wider than the field cannot fit.
  if (wholeCount > width) return Fill(out, width, '*', NumberCarry::Overflow);
  if (fractionCount <= wanted || value[fractionBegin + wanted] < '5') {
    return Lay(out, width, negative, value + wholeBegin, wholeCount, value + fractionBegin,
               fractionCount, wanted);
  }

  // Rounded away from zero: the magnitude's kept digits plus one unit in the last place,
  // with a spare digit in front for the carry. A field is at most 255 wide, and so are
  // its places.
  char digits[1 + 255 + 255];
  digits[0] = '0';
  std::memcpy(digits + 1, value + wholeBegin, wholeCount);
  std::memcpy(digits + 1 + wholeCount, value + fractionBegin, wanted);
  const size_t count = 1 + wholeCount + wanted;
  for (size_t i = count; i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      break;
    }
    digits[i] = '0';
  }
  const size_t wholeDigits = count - wanted;
  size_t lead = 0;
  while (lead < wholeDigits && digits[lead] == '0') ++lead;
  return Lay(out, width, negative, digits + lead, wholeDigits - lead, digits + wholeDigits, wanted,
             wanted);
}

}  // namespace driver
