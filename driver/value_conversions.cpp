#include "driver/value_conversions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "driver/text.h"

namespace driver {
namespace {

using dbase::Storage;

uint64_t Little(const char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = v << 8 | static_cast<uint8_t>(p[i]);
  return v;
}
uint64_t Big(const char* p, size_t n) {
  uint64_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | static_cast<uint8_t>(p[i]);
  return v;
}
void PutLittle(char* p, size_t n, uint64_t v) {
  for (size_t i = 0; i < n; ++i, v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}
void PutBig(char* p, size_t n, uint64_t v) {
  for (size_t i = n; i-- > 0; v >>= 8) p[i] = static_cast<char>(v & 0xFF);
}

constexpr uint64_t kSign64 = uint64_t{1} << 63;
constexpr uint32_t kSign32 = uint32_t{1} << 31;

size_t WidthOf(Storage kind) {
  return kind == Storage::Int32 || kind == Storage::Int32Seven ? 4 : 8;
}

// A binary number as text: exactly for integers and currency; a double with 17 digits when
// it goes on into a number, whose places then round it, or 15 to be read as text.
bool DecodeText(Storage kind, const char* value, size_t length, bool precise, char* text,
                size_t& count) {
  if (length != WidthOf(kind)) return false;
  int written = 0;
  switch (kind) {
    case Storage::Int32:
      written = std::snprintf(text, 32, "%d",
                              static_cast<int32_t>(static_cast<uint32_t>(Little(value, 4))));
      break;
    case Storage::Int32Seven:
      written = std::snprintf(text, 32, "%d",
                              static_cast<int32_t>(static_cast<uint32_t>(Big(value, 4)) ^ kSign32));
      break;
    case Storage::Currency: {
      const int64_t v = static_cast<int64_t>(Little(value, 8));
      const uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
      written = std::snprintf(text, 32, "%s%llu.%04llu", v < 0 ? "-" : "",
                              static_cast<unsigned long long>(magnitude / 10000),
                              static_cast<unsigned long long>(magnitude % 10000));
      break;
    }
    case Storage::Double:
    case Storage::DoubleSeven: {
      uint64_t bits = kind == Storage::Double ? Little(value, 8) : Big(value, 8);
      if (kind == Storage::DoubleSeven) bits = (bits & kSign64) != 0 ? bits ^ kSign64 : ~bits;
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      if (!std::isfinite(d)) return false;
      written = std::snprintf(text, 40, precise ? "%.17g" : "%.15g", d);
      break;
    }
    default: return false;
  }
  count = written > 0 ? static_cast<size_t>(written) : 0;
  return count > 0;
}

// A text number as the binary number of a kind.
NumberCarry EncodeNumber(Storage kind, const char* value, size_t length, char* out, size_t width) {
  if (width != WidthOf(kind)) return Fill(out, width, '\0', NumberCarry::NotConverted);
  char text[48];
  const bool integer = kind == Storage::Int32 || kind == Storage::Int32Seven;
  if (integer || kind == Storage::Currency) {
    const int places = integer ? 0 : 4;
    const NumberCarry read = CarryNumber(value, length, text, sizeof text - 1, places);
    // Places given up to fit the text's width mean an integer part far beyond 64 bits.
    if (read == NumberCarry::RoundedToFit) return Fill(out, width, '\0', NumberCarry::Overflow);
    if (read != NumberCarry::Kept) return Fill(out, width, '\0', read);
    text[sizeof text - 1] = '\0';
    char* end = nullptr;
    const long long whole = std::strtoll(text, &end, 10);
    if (integer) {
      if (whole < INT32_MIN || whole > INT32_MAX)
        return Fill(out, width, '\0', NumberCarry::Overflow);
      const uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(whole));
      if (kind == Storage::Int32) {
        PutLittle(out, 4, bits);
      } else {
        PutBig(out, 4, bits ^ kSign32);
      }
      return NumberCarry::Kept;
    }
    // Currency: at most 922,337,203,685,477 whole units fit 64 bits in ten-thousandths.
    const bool negative = std::strchr(text, '-') != nullptr;
    const long long fraction = *end == '.' ? std::strtoll(end + 1, nullptr, 10) : 0;
    if (whole > 922337203685476 || whole < -922337203685476) {
      return Fill(out, width, '\0', NumberCarry::Overflow);
    }
    const long long units = whole * 10000 + (negative ? -fraction : fraction);
    PutLittle(out, 8, static_cast<uint64_t>(units));
    return NumberCarry::Kept;
  }
  // A double takes any number the rule reads; the text goes to strtod without its padding.
  const NumberCarry read = CarryNumber(value, length, text, 1, 0);
  if (read == NumberCarry::Blank || read == NumberCarry::NotANumber) {
    return Fill(out, width, '\0', read);
  }
  const std::string_view digits = Trimmed({value, length});
  char number[256];
  const size_t count = digits.size() < sizeof number ? digits.size() : sizeof number - 1;
  std::memcpy(number, digits.data(), count);
  number[count] = '\0';
  const double d = std::strtod(number, nullptr);
  if (!std::isfinite(d)) return Fill(out, width, '\0', NumberCarry::Overflow);
  uint64_t bits = 0;
  std::memcpy(&bits, &d, sizeof d);
  if (kind == Storage::Double) {
    PutLittle(out, 8, bits);
  } else {
    PutBig(out, 8, (bits & kSign64) == 0 ? bits ^ kSign64 : ~bits);
  }
  return NumberCarry::Kept;
}

// dBase 7 stores no value in its binary numbers as zero bytes: their sign bit is flipped,
// so that a zero is 80 00 00 00 and all zeros is no number at all.
bool EmptySeven(Storage kind, const char* value, size_t length) {
  if (kind != Storage::Int32Seven && kind != Storage::DoubleSeven) return false;
  for (size_t i = 0; i < length; ++i) {
    if (value[i] != '\0') return false;
  }
  return true;
}

template <Storage From>
NumberCarry BinaryToNumber(const char* value, size_t length, char* out, size_t width, int places) {
  if (EmptySeven(From, value, length)) return Fill(out, width, ' ', NumberCarry::Blank);
  char text[48];
  size_t count = 0;
  if (!DecodeText(From, value, length, true, text, count)) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  return CarryNumber(text, count, out, width, places);
}

template <Storage From>
NumberCarry BinaryToText(const char* value, size_t length, char* out, size_t width, int) {
  if (EmptySeven(From, value, length)) return Fill(out, width, ' ', NumberCarry::Blank);
  char text[48];
  size_t count = 0;
  if (!DecodeText(From, value, length, false, text, count)) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  if (count > width) return Fill(out, width, '*', NumberCarry::Overflow);
  std::memcpy(out, text, count);
  std::memset(out + count, ' ', width - count);
  return NumberCarry::Kept;
}

template <Storage To>
NumberCarry NumberToBinary(const char* value, size_t length, char* out, size_t width, int) {
  return EncodeNumber(To, value, length, out, width);
}

// A FoxPro datetime: the Julian day number (0 for an empty value) and the milliseconds
// after midnight.
bool CivilDate(const char* value, size_t length, int& year, int& month, int& day, bool& empty) {
  if (length != 8) return false;
  const int64_t julian = static_cast<int32_t>(static_cast<uint32_t>(Little(value, 4)));
  empty = julian == 0;
  if (empty) return true;
  if (julian < 1721426 || julian > 5373484) return false;  // years 1 to 9999
  // Fliegel and Van Flandern's conversion of a Julian day number to the Gregorian calendar.
  int64_t l = julian + 68569;
  const int64_t n = 4 * l / 146097;
  l -= (146097 * n + 3) / 4;
  const int64_t i = 4000 * (l + 1) / 1461001;
  l = l - 1461 * i / 4 + 31;
  const int64_t j = 80 * l / 2447;
  day = static_cast<int>(l - 2447 * j / 80);
  l = j / 11;
  month = static_cast<int>(j + 2 - 12 * l);
  year = static_cast<int>(100 * (n - 49) + i + l);
  return true;
}

// A date of years 1 to 9999 is what D and the text form hold; a datetime's day number
// can name any other.
bool FourDigitYear(int year) { return year >= 1 && year <= 9999; }

NumberCarry DateTimeToDate(const char* value, size_t length, char* out, size_t width, int) {
  int year = 0, month = 0, day = 0;
  bool empty = false;
  if (width != 8 || !CivilDate(value, length, year, month, day, empty)) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  if (empty) return Fill(out, width, ' ', NumberCarry::Blank);
  if (!FourDigitYear(year)) return Fill(out, width, ' ', NumberCarry::NotConverted);
  // Room for any int, though the year has four digits by now.
  char text[40];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  std::memcpy(out, text, 8);
  return NumberCarry::Kept;
}

// As "YYYY-MM-DD hh:mm:ss", 19 characters.
NumberCarry DateTimeToText(const char* value, size_t length, char* out, size_t width, int) {
  int year = 0, month = 0, day = 0;
  bool empty = false;
  if (!CivilDate(value, length, year, month, day, empty)) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  if (empty) return Fill(out, width, ' ', NumberCarry::Blank);
  if (!FourDigitYear(year)) return Fill(out, width, ' ', NumberCarry::NotConverted);
  constexpr size_t kTextWidth = 19;
  if (width < kTextWidth) return Fill(out, width, '*', NumberCarry::Overflow);
  const uint32_t ms = static_cast<uint32_t>(Little(value + 4, 4)) % 86400000u;
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u:%02u", year, month, day, ms / 3600000u,
                ms / 60000u % 60u, ms / 1000u % 60u);
  std::memcpy(out, text, kTextWidth);
  std::memset(out + kTextWidth, ' ', width - kTextWidth);
  return NumberCarry::Kept;
}

// A date as dBase stores it, YYYYMMDD, from a text that holds one.
NumberCarry TextToDate(const char* value, size_t length, char* out, size_t width, int) {
  const std::string_view text = Trimmed({value, length});
  if (text.empty()) return Fill(out, width, ' ', NumberCarry::Blank);
  bool digits = text.size() == 8 && width == 8;
  for (size_t i = 0; digits && i < text.size(); ++i) digits = text[i] >= '0' && text[i] <= '9';
  const int month = digits ? (text[4] - '0') * 10 + (text[5] - '0') : 0;
  const int day = digits ? (text[6] - '0') * 10 + (text[7] - '0') : 0;
  if (month < 1 || month > 12 || day < 1 || day > 31) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  std::memcpy(out, text.data(), 8);
  return NumberCarry::Kept;
}

// T, Y, F, N or ? (dBase's unknown), in either case.
NumberCarry TextToLogical(const char* value, size_t length, char* out, size_t width, int) {
  const std::string_view text = Trimmed({value, length});
  if (text.empty()) return Fill(out, width, ' ', NumberCarry::Blank);
  const char c = text.size() == 1 ? text[0] : '\0';
  const char upper = dos_codes::UpperCase(c);
  if (width != 1 || std::string_view("TYFN?").find(upper) == std::string_view::npos) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  out[0] = upper;
  return NumberCarry::Kept;
}

NumberCarry NotConvertedText(const char*, size_t, char* out, size_t width, int) {
  return Fill(out, width, ' ', NumberCarry::NotConverted);
}

NumberCarry NotConvertedBinary(const char*, size_t, char* out, size_t width, int) {
  return Fill(out, width, '\0', NumberCarry::NotConverted);
}

struct Conversion {
  Storage from;
  Storage to;
  ConvertValue convert;  // nullptr: the bytes as they are
};

// clang-format off
constexpr Conversion kConversions[] = {
    {Storage::Number, Storage::Number, CarryNumber},
    {Storage::Text, Storage::Number, CarryNumber},
    {Storage::Number, Storage::Text, nullptr},
    {Storage::Date, Storage::Text, nullptr},
    {Storage::Logical, Storage::Text, nullptr},
    {Storage::Text, Storage::Date, TextToDate},
    {Storage::Text, Storage::Logical, TextToLogical},
    {Storage::DateTime, Storage::Date, DateTimeToDate},
    {Storage::DateTime, Storage::Text, DateTimeToText},
    {Storage::Int32, Storage::Number, BinaryToNumber<Storage::Int32>},
    {Storage::Int32Seven, Storage::Number, BinaryToNumber<Storage::Int32Seven>},
    {Storage::Currency, Storage::Number, BinaryToNumber<Storage::Currency>},
    {Storage::Double, Storage::Number, BinaryToNumber<Storage::Double>},
    {Storage::DoubleSeven, Storage::Number, BinaryToNumber<Storage::DoubleSeven>},
    {Storage::Int32, Storage::Text, BinaryToText<Storage::Int32>},
    {Storage::Int32Seven, Storage::Text, BinaryToText<Storage::Int32Seven>},
    {Storage::Currency, Storage::Text, BinaryToText<Storage::Currency>},
    {Storage::Double, Storage::Text, BinaryToText<Storage::Double>},
    {Storage::DoubleSeven, Storage::Text, BinaryToText<Storage::DoubleSeven>},
    {Storage::Number, Storage::Int32, NumberToBinary<Storage::Int32>},
    {Storage::Number, Storage::Int32Seven, NumberToBinary<Storage::Int32Seven>},
    {Storage::Number, Storage::Currency, NumberToBinary<Storage::Currency>},
    {Storage::Number, Storage::Double, NumberToBinary<Storage::Double>},
    {Storage::Number, Storage::DoubleSeven, NumberToBinary<Storage::DoubleSeven>},
    {Storage::Text, Storage::Int32, NumberToBinary<Storage::Int32>},
    {Storage::Text, Storage::Int32Seven, NumberToBinary<Storage::Int32Seven>},
    {Storage::Text, Storage::Currency, NumberToBinary<Storage::Currency>},
    {Storage::Text, Storage::Double, NumberToBinary<Storage::Double>},
    {Storage::Text, Storage::DoubleSeven, NumberToBinary<Storage::DoubleSeven>},
};
// clang-format on

}  // namespace

ConvertValue FindConversion(const dbase::DialectRules& rules, char from, char to) {
  const dbase::TypeRule* fromRule = dbase::FindType(rules, from);
  const dbase::TypeRule* toRule = dbase::FindType(rules, to);
  // A letter the dialect lacks is carried only into itself.
  if (fromRule == nullptr || toRule == nullptr) {
    return from == to ? nullptr : NotConvertedText;
  }
  // dBase III tables keep the program's own rule for the letters of its Type cell:
  // characters as they are, except into a number.
  if (rules.carriesCharacters && IsTyped(rules, from) && IsTyped(rules, to)) {
    return toRule->storage == Storage::Number ? CarryNumber : nullptr;
  }
  for (const Conversion& c : kConversions) {
    if (c.from == fromRule->storage && c.to == toRule->storage) return c.convert;
  }
  if (fromRule->storage == toRule->storage) return nullptr;
  return toRule->blank == dbase::Blank::Zeros ? NotConvertedBinary : NotConvertedText;
}

}  // namespace driver
