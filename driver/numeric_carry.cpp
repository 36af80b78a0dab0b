#include "driver/numeric_carry.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "dbase/character_words.h"

namespace driver {
namespace {

// A field is at most 255 characters wide, and so are its places.
constexpr size_t kLongestField = 255;
// An exponent beyond this puts every digit outside any field, either way.
constexpr int32_t kExponentCap = 100000;

bool IsBlank(char c) { return c == ' ' || c == '\0'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number read from its text: its significant digits, the first one not zero, and where
// the decimal point stands among them (after `point` digits; negative or beyond the
// digits when the exponent moved it there).
struct Decimal {
  bool negative = false;
  char digits[kLongestField];
  size_t count = 0;
  int32_t point = 0;

  // The digit `index` places after the first significant one; zeros all round them.
  char At(int64_t index) const {
    return index >= 0 && index < static_cast<int64_t>(count) ? digits[index] : '0';
  }
  size_t WholeDigits() const { return point > 0 ? static_cast<size_t>(point) : 0; }
  // The digit at `position` of the number written out from its first integer digit (the
  // "0" of a number below 1 not counted): the integer digits, then the places.
  char Place(size_t position) const {
    return At(static_cast<int64_t>(position) + point - static_cast<int64_t>(WholeDigits()));
  }
};

// False when the text is not a number; `blank` tells a text of blanks alone.
bool Read(const char* value, size_t length, Decimal& number, bool& blank) {
  size_t begin = 0;
  size_t end = length;
  while (begin < end && IsBlank(value[begin])) ++begin;
  while (end > begin && IsBlank(value[end - 1])) --end;
  blank = begin == end;
  if (blank || end - begin > kLongestField) return false;

  if (value[begin] == '-' || value[begin] == '+') number.negative = value[begin++] == '-';
  size_t digitsSeen = 0;
  bool pointSeen = false;
  for (; begin < end; ++begin) {
    const char c = value[begin];
    if (c == '.' && !pointSeen) {
      pointSeen = true;
      continue;
    }
    if (!IsDigit(c)) break;
    ++digitsSeen;
    if (!pointSeen) ++number.point;
    if (c == '0' && number.count == 0) {
      --number.point;  // a leading zero moves the point, not the digits
    } else {
      number.digits[number.count++] = c;
    }
  }
  if (digitsSeen == 0) return false;

  if (begin < end && (value[begin] == 'E' || value[begin] == 'e')) {
    ++begin;
    bool negativeExponent = false;
    if (begin < end && (value[begin] == '-' || value[begin] == '+')) {
      negativeExponent = value[begin++] == '-';
    }
    if (begin == end) return false;
    int32_t exponent = 0;
    for (; begin < end && IsDigit(value[begin]); ++begin) {
      if (exponent < kExponentCap) exponent = exponent * 10 + (value[begin] - '0');
    }
    number.point += negativeExponent ? -exponent : exponent;
  }
  if (begin != end) return false;
  if (number.count == 0) number.point = 0;
  return true;
}

// Asterisks alone between the padding: what dBase writes for a number that does not fit.
bool AllStars(const char* value, size_t length) {
  size_t stars = 0;
  for (size_t i = 0; i < length; ++i) {
    if (value[i] == '*') {
      ++stars;
    } else if (!IsBlank(value[i])) {
      return false;
    }
  }
  return stars > 0;
}

bool AllZeros(const char* digits, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (digits[i] != '0') return false;
  }
  return true;
}

// The number rounded half away from zero to `places` places, laid right-aligned into the
// width: sign, integer digits (no leading zeros; none stands for "0"), "." and the
// places. False, with nothing written, when it does not fit. The text is written from
// its right end, a character at a time: fields are a few characters wide, and this runs
// for every numeric value of every record.
bool LayRounded(const Decimal& number, size_t places, char* out, size_t width) {
  // A spare digit in front for the carry.
  char digits[1 + kLongestField + kLongestField];
  const size_t whole = number.WholeDigits();
  const size_t count = 1 + whole + places;
  digits[0] = '0';
  for (size_t i = 1; i < count; ++i) digits[i] = number.Place(i - 1);
  if (number.Place(whole + places) >= '5') {
    for (size_t i = count; i-- > 0;) {
      if (digits[i] != '9') {
        ++digits[i];
        break;
      }
      digits[i] = '0';
    }
  }
  size_t lead = 0;
  while (lead < 1 + whole && digits[lead] == '0') ++lead;
  const size_t wholeCount = 1 + whole - lead;
  const char* fraction = digits + 1 + whole;

  const bool sign = number.negative && !(wholeCount == 0 && AllZeros(fraction, places));
  size_t textWidth =
      (sign ? 1 : 0) + (wholeCount > 0 ? wholeCount : 1) + (places > 0 ? 1 + places : 0);
  // ".5" still says the number when "0.5" is one too wide.
  const bool dropZero = wholeCount == 0 && places > 0 && textWidth == width + 1;
  if (dropZero) --textWidth;
  if (textWidth > width) return false;
  char* at = out + width;
  if (places > 0) {
    for (size_t i = places; i-- > 0;) *--at = fraction[i];
    *--at = '.';
  }
  if (wholeCount > 0) {
    for (size_t i = wholeCount; i-- > 0;) *--at = digits[lead + i];
  } else if (!dropZero) {
    *--at = '0';
  }
  if (sign) *--at = '-';
  while (at > out) *--at = ' ';
  return true;
}

// Whether rounding to `fewer` places gives another value than rounding to `places`: it
// does unless the digits between are zeros that stay zeros, or nines that the rounding
// turns into zeros.
bool FewerPlacesChangeIt(const Decimal& number, size_t fewer, size_t places) {
  const size_t whole = number.WholeDigits();
  const char same = number.Place(whole + places) >= '5' ? '9' : '0';
  for (size_t i = whole + fewer; i < whole + places; ++i) {
    if (number.Place(i) != same) return true;
  }
  return false;
}

// Whether the number has a digit other than 0 after its first `places` places, which
// rounding to them takes away.
bool HasDigitsBeyond(const Decimal& number, size_t places) {
  const int64_t first = static_cast<int64_t>(number.point) + static_cast<int64_t>(places);
  for (int64_t i = first > 0 ? first : 0; i < static_cast<int64_t>(number.count); ++i) {
    if (number.digits[i] != '0') return true;
  }
  return false;
}

// The places the number is laid with: the target's, or fewer until it fits; none fitting
// is an overflow.
NumberCarry LayWithPlacesThatFit(const Decimal& number, char* out, size_t width, int places) {
  const size_t wanted = places > 0 ? static_cast<size_t>(places) : 0;
  const size_t whole = number.WholeDigits();
  // Rounding adds at most one digit in front, and a number wider than the field cannot fit.
  if (whole > width) return Fill(out, width, '*', NumberCarry::Overflow);
  // Places that leave no room beside the integer digits and the point cannot fit.
  const size_t room = width > whole + 1 ? width - whole - 1 : 0;
  for (size_t q = wanted < room ? wanted : room;; --q) {
    if (LayRounded(number, q, out, width)) {
      if (q < wanted && FewerPlacesChangeIt(number, q, wanted)) return NumberCarry::RoundedToFit;
      return HasDigitsBeyond(number, q) ? NumberCarry::RoundedToPlaces : NumberCarry::Kept;
    }
    if (q == 0) return Fill(out, width, '*', NumberCarry::Overflow);
  }
}

// Fills a few characters in stores of eight, four, two and one, the last two overlapping:
// the runs are a few characters, shorter than a call to the library's fill costs.
[[gnu::always_inline]] inline void FillFew(char* to, char with, size_t count) {
  char word[8];
  std::memset(word, with, sizeof word);
  for (; count >= 8; count -= 8, to += 8) std::memcpy(to, word, 8);
  if (count >= 4) {
    std::memcpy(to, word, 4);
    std::memcpy(to + count - 4, word, 4);
    return;
  }
  if (count >= 2) std::memcpy(to + count - 2, word, 2);
  if (count % 2 != 0) *to = with;
}

// A plain decimal as it stands in the text: an optional sign, digits with an optional "."
// among or after them, no exponent; the integer digits (leading zeros skipped) and the
// places where they stand.
struct PlainDecimal {
  bool negative = false;
  const char* whole = nullptr;
  size_t wholeCount = 0;
  const char* fraction = nullptr;
  size_t fractionCount = 0;
};

enum class PlainRead { Number, Blank, Other };

// Other is any text the rounding road must read: an exponent, too long, or not a number.
PlainRead ReadPlain(const char* value, size_t length, PlainDecimal& number) {
  const char* begin = value;
  const char* end = value + length;
  while (begin < end && IsBlank(*begin)) ++begin;
  while (end > begin && IsBlank(end[-1])) --end;
  if (begin == end) return PlainRead::Blank;
  if (static_cast<size_t>(end - begin) > kLongestField) return PlainRead::Other;
  if (*begin == '-' || *begin == '+') number.negative = *begin++ == '-';
  const char* at = begin;
  while (at < end && *at == '0') ++at;
  number.whole = at;
  while (at < end && IsDigit(*at)) ++at;
  number.wholeCount = static_cast<size_t>(at - number.whole);
  bool digits = at > begin;
  number.fraction = at;
  if (at < end && *at == '.') {
    number.fraction = ++at;
    while (at < end && IsDigit(*at)) ++at;
    number.fractionCount = static_cast<size_t>(at - number.fraction);
    digits = digits || number.fractionCount > 0;
  }
  return at == end && digits ? PlainRead::Number : PlainRead::Other;
}

using dbase::BytesOf;
using dbase::DigitBytes;
using dbase::EveryByte;
using dbase::kHighBits;
using dbase::LoadEight;
using dbase::StoreEight;

// One bit a byte from their high bits: bit i for byte i.
uint32_t ByteBits(uint64_t highBits) {
  return static_cast<uint32_t>(((highBits >> 7) * 0x0102040810204080u) >> 56);
}

// The old shapes read eight characters at a time, in two words that may overlap.
constexpr size_t kWordsFrom = 8;
constexpr size_t kWordsUpTo = 16;

// Whether a value of `width` characters with `places` places is laid out as dBase lays a
// number: blanks, an optional "-", integer digits (no leading zero but a "0" alone, which no
// "-" precedes), then "." and every place. The characters a character at a time.
bool LaidOutAsANumber(const char* value, size_t width, size_t places) {
  const size_t point = width - (places > 0 ? places + 1 : 0);
  if (places > 0 && value[point] != '.') return false;
  for (size_t i = point + 1; i < width; ++i) {
    if (!IsDigit(value[i])) return false;
  }
  size_t i = 0;
  while (i < point && value[i] == ' ') ++i;
  const bool negative = i < point && value[i] == '-';
  if (negative) ++i;
  if (i == point || (value[i] == '0' && (i + 1 < point || negative))) return false;
  for (; i < point; ++i) {
    if (!IsDigit(value[i])) return false;
  }
  return true;
}

// The same for 8 to 16 characters, from two words: the classes of every character at once,
// then where the digits of the integer part begin.
bool LaidOutAsANumber(uint64_t low, uint64_t high, const char* value, size_t width, size_t places) {
  if (((low | high) & kHighBits) != 0) return false;
  const size_t highFrom = width - kWordsFrom;
  const uint32_t digits = ByteBits(DigitBytes(low)) | ByteBits(DigitBytes(high)) << highFrom;
  const uint32_t blanks = ByteBits(BytesOf(low, ' ')) | ByteBits(BytesOf(high, ' ')) << highFrom;
  const size_t point = width - (places > 0 ? places + 1 : 0);
  const uint32_t fraction = places > 0 ? ((1u << width) - 1) & ~((2u << point) - 1) : 0;
  if ((digits & fraction) != fraction || (places > 0 && value[point] != '.')) return false;
  // The last character of the integer part that is no digit: a blank or the sign, with
  // blanks alone before it and a digit after it.
  const uint32_t others = ~digits & ((1u << point) - 1);
  const int last = others == 0 ? -1 : 31 - std::countl_zero(others);
  if (last + 1 >= static_cast<int>(point)) return false;
  if (last >= 0) {
    const uint32_t before = (1u << last) - 1;
    if ((blanks & before) != before || (value[last] != ' ' && value[last] != '-')) return false;
  }
  const bool negative = last >= 0 && value[last] == '-';
  return value[last + 1] != '0' || (static_cast<size_t>(last + 2) == point && !negative);
}

// The same for a shape read in words (NumberShift::inWords): the first word holds the
// integer part, the last the point and the places.
bool LaidOutInWords(const NumberShift& shift, uint64_t first, uint64_t last) {
  if (((first | last) & kHighBits) != 0 || (last & shift.pointMask) != shift.pointByte ||
      (DigitBytes(last) & shift.placeBytes) != shift.placeBytes) {
    return false;
  }
  const size_t whole = shift.whole;
  // The integer part's characters that are no digits: blanks, then a sign, before a digit.
  const uint64_t others = ~(DigitBytes(first) | shift.pastWhole) & kHighBits;
  if (others == 0) return static_cast<char>(first) != '0' || whole == 1;
  const int at = (63 - std::countl_zero(others)) / 8;
  if (static_cast<size_t>(at) + 1 >= whole) return false;
  const uint64_t before = ((uint64_t{1} << (8 * at)) - 1) & kHighBits;
  const char sign = static_cast<char>(first >> (8 * at));
  if ((BytesOf(first, ' ') & before) != before || (sign != ' ' && sign != '-')) return false;
  const char digit = static_cast<char>(first >> (8 * (at + 1)));
  return digit != '0' || (static_cast<size_t>(at) + 2 == whole && sign != '-');
}

}  // namespace

bool OnlyAddsDigits(size_t sourceWidth, int sourcePlaces, size_t width, int places,
                    NumberShift& shift) {
  const size_t fromPlaces = sourcePlaces > 0 ? static_cast<size_t>(sourcePlaces) : 0;
  const size_t toPlaces = places > 0 ? static_cast<size_t>(places) : 0;
  if (sourceWidth == 0 || sourceWidth > kLongestField || width > kLongestField ||
      toPlaces < fromPlaces) {
    return false;
  }
  const size_t fromPoint = fromPlaces > 0 ? fromPlaces + 1 : 0;
  const size_t toPoint = toPlaces > 0 ? toPlaces + 1 : 0;
  // The integer digits each shape has room for.
  if (sourceWidth <= fromPoint || width < toPoint) return false;
  const size_t fromWhole = sourceWidth - fromPoint;
  const size_t toWhole = width - toPoint;
  if (toWhole < fromWhole) return false;
  shift = NumberShift{};
  shift.sourceWidth = static_cast<uint8_t>(sourceWidth);
  shift.sourcePlaces = static_cast<uint8_t>(fromPlaces);
  shift.width = static_cast<uint8_t>(width);
  shift.places = static_cast<uint8_t>(toPlaces);
  shift.whole = static_cast<uint8_t>(fromWhole);
  shift.lead = static_cast<uint8_t>(toWhole - fromWhole);
  shift.added = static_cast<uint8_t>(toPlaces - fromPlaces + (fromPlaces == 0 && toPlaces > 0));
  std::memset(shift.tail, ' ', sizeof shift.tail);
  for (size_t i = 0; i < shift.added && i < sizeof shift.tail; ++i) {
    shift.tail[sizeof shift.tail - 1 - i] = '0';
  }
  if (fromPlaces == 0 && toPlaces > 0 && shift.added <= sizeof shift.tail) {
    shift.tail[sizeof shift.tail - shift.added] = '.';
  }
  // The last word begins at sourceWidth - 8: the point and places are its last bytes.
  shift.inWords = sourceWidth >= kWordsFrom && sourceWidth <= kWordsUpTo &&
                  fromWhole <= kWordsFrom && fromPoint <= kWordsFrom && shift.lead <= kWordsFrom &&
                  shift.added <= sizeof shift.tail;
  shift.tailWord = LoadEight(shift.tail);
  if (shift.inWords) {
    for (size_t i = fromWhole; i < kWordsFrom; ++i) shift.pastWhole |= uint64_t{0x80} << (8 * i);
    const size_t lastFrom = sourceWidth - kWordsFrom;
    for (size_t i = fromWhole + 1; i < sourceWidth && fromPlaces > 0; ++i)
      shift.placeBytes |= uint64_t{0x80} << (8 * (i - lastFrom));
    if (fromPlaces > 0) {
      shift.pointMask = uint64_t{0xFF} << (8 * (fromWhole - lastFrom));
      shift.pointByte = uint64_t{'.'} << (8 * (fromWhole - lastFrom));
    }
  }
  return true;
}

NumberCarry CarryNumber(const char* value, size_t length, char* out, size_t width, int places) {
  PlainDecimal number;
  switch (ReadPlain(value, length, number)) {
    case PlainRead::Blank: return Fill(out, width, ' ', NumberCarry::Blank);
    case PlainRead::Other: return CarryAnyNumber(value, length, out, width, places);
    case PlainRead::Number: break;
  }
  // Most often every digit is kept as it stands at the target's places: an integer part
  // that is not zero (so the sign stays), no more places than the target's, and room.
  // Every other number is rounded, read again by the one rounding road.
  const size_t whole = number.wholeCount;
  const size_t target = places > 0 ? static_cast<size_t>(places) : 0;
  if (whole == 0 || target < number.fractionCount ||
      (number.negative ? 1 : 0) + whole + (target > 0 ? 1 + target : 0) > width) {
    return CarryAnyNumber(value, length, out, width, places);
  }
  char* at = out + width - (target - number.fractionCount);
  FillFew(at, '0', target - number.fractionCount);
  for (size_t i = number.fractionCount; i-- > 0;) *--at = number.fraction[i];
  if (target > 0) *--at = '.';
  for (size_t i = whole; i-- > 0;) *--at = number.whole[i];
  if (number.negative) *--at = '-';
  FillFew(out, ' ', static_cast<size_t>(at - out));
  return NumberCarry::Kept;
}

NumberCarry CarryAnyNumber(const char* value, size_t length, char* out, size_t width, int places) {
  Decimal number;
  bool blank = false;
  if (!Read(value, length, number, blank)) {
    if (blank) return Fill(out, width, ' ', NumberCarry::Blank);
    // dBase's sign of a number too wide for its field stays that sign: it was no number
    // before the save either.
    return Fill(out, width, AllStars(value, length) ? '*' : ' ',
                AllStars(value, length) ? NumberCarry::Kept : NumberCarry::NotANumber);
  }
  return LayWithPlacesThatFit(number, out, width, places);
}

namespace {

// Every shift but the one of words: the old characters checked two words or a character at
// a time, or the general carry.
[[gnu::noinline]] NumberCarry ShiftOtherwise(const NumberShift& shift, const char* value,
                                             char* out) {
  const size_t from = shift.sourceWidth;
  const size_t width = shift.width;
  if (from >= kWordsFrom && from <= kWordsUpTo && shift.added <= sizeof shift.tail) {
    const uint64_t low = LoadEight(value);
    const uint64_t high = LoadEight(value + from - kWordsFrom);
    if (LaidOutAsANumber(low, high, value, from, shift.sourcePlaces)) {
      FillFew(out, ' ', shift.lead);
      if (shift.added > 0) StoreEight(out + width - kWordsFrom, LoadEight(shift.tail));
      StoreEight(out + shift.lead, low);
      StoreEight(out + shift.lead + from - kWordsFrom, high);
      return NumberCarry::Kept;
    }
  } else if (LaidOutAsANumber(value, from, shift.sourcePlaces)) {
    std::memset(out, ' ', shift.lead);
    std::memcpy(out + shift.lead, value, from);
    char* added = out + shift.lead + from;
    std::memset(added, '0', shift.added);
    if (shift.sourcePlaces == 0 && shift.places > 0) added[0] = '.';
    return NumberCarry::Kept;
  }
  return CarryNumber(value, from, out, width, shift.places);
}

}  // namespace

NumberCarry ShiftNumber(const NumberShift& shift, const char* value, char* out) {
  if (!shift.inWords) return ShiftOtherwise(shift, value, out);
  // Eight characters at a time: blanks in front, the added characters at the end (blanks
  // before them), then the old characters over what lies between.
  const size_t from = shift.sourceWidth;
  const uint64_t low = LoadEight(value);
  const uint64_t high = LoadEight(value + from - kWordsFrom);
  if (!LaidOutInWords(shift, low, high)) return ShiftOtherwise(shift, value, out);
  StoreEight(out, EveryByte(' '));
  StoreEight(out + shift.width - kWordsFrom, shift.tailWord);
  StoreEight(out + shift.lead, low);
  StoreEight(out + shift.lead + from - kWordsFrom, high);
  return NumberCarry::Kept;
}

}  // namespace driver
