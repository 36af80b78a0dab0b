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

}  // namespace

NumberCarry CarryNumber(const char* value, size_t length, char* out, size_t width, int places) {
  size_t begin = 0;
  size_t end = length;
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  if (begin == end) return Fill(out, width, ' ', NumberCarry::Blank);

  bool negative = false;
  if (value[begin] == '-' || value[begin] == '+') negative = value[begin++] == '-';
  size_t intBegin = begin;
  while (begin < end && IsDigit(value[begin])) ++begin;
  const size_t intEnd = begin;
  size_t fracBegin = begin;
  size_t fracEnd = begin;
  if (begin < end && value[begin] == '.') {
    fracBegin = ++begin;
    while (begin < end && IsDigit(value[begin])) ++begin;
    fracEnd = begin;
  }
  if (begin != end || (intEnd == intBegin && fracEnd == fracBegin)) {
    return Fill(out, width, ' ', NumberCarry::NotANumber);
  }
  while (intBegin < intEnd && value[intBegin] == '0') ++intBegin;
  const size_t intDigits = intEnd - intBegin;
  const size_t wantPlaces = places > 0 ? static_cast<size_t>(places) : 0;
  // Rounding adds at most one digit in front, and a number wider than the field cannot fit.
  if (intDigits > width) return Fill(out, width, '*', NumberCarry::Overflow);

  // The magnitude's digits, integer part and the target's places, one spare digit in front
  // for the carry of rounding. A field is at most 255 wide, and so are its places.
  char digits[1 + 255 + 255];
  size_t count = 1;
  digits[0] = '0';
  std::memcpy(digits + count, value + intBegin, intDigits);
  count += intDigits;
  const size_t fracDigits = fracEnd - fracBegin;
  for (size_t i = 0; i < wantPlaces; ++i) digits[count++] = i < fracDigits ? value[fracBegin + i] : '0';
  if (wantPlaces < fracDigits && value[fracBegin + wantPlaces] >= '5') {
    size_t i = count;
    while (i-- > 0) {
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  }
  // Integer digits with the carry digit and without leading zeros; none is "0".
  const size_t intCount = count - wantPlaces;
  size_t lead = 0;
  while (lead < intCount && digits[lead] == '0') ++lead;
  bool zero = true;
  for (size_t i = lead; i < count; ++i) zero = zero && digits[i] == '0';
  const bool sign = negative && !zero;
  const size_t shownInt = intCount - lead;
  size_t textWidth = (sign ? 1 : 0) + (shownInt > 0 ? shownInt : 1) + (wantPlaces > 0 ? 1 + wantPlaces : 0);
  // ".5" still says the number when "0.5" is one too wide.
  const bool dropZero = shownInt == 0 && wantPlaces > 0 && textWidth == width + 1;
  if (dropZero) --textWidth;
  if (textWidth > width) return Fill(out, width, '*', NumberCarry::Overflow);

  std::memset(out, ' ', width - textWidth);
  char* at = out + (width - textWidth);
  if (sign) *at++ = '-';
  if (shownInt > 0) {
    std::memcpy(at, digits + lead, shownInt);
    at += shownInt;
  } else if (!dropZero) {
    *at++ = '0';
  }
  if (wantPlaces > 0) {
    *at++ = '.';
    std::memcpy(at, digits + intCount, wantPlaces);
  }
  return NumberCarry::Kept;
}

}  // namespace driver
