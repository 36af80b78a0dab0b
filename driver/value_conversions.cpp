#include "driver/value_conversions.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "dos_codes/dos_case.h"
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

// A binary number as text: exactly for integers and currency; a double in the shortest
// text that reads back as the same double (std::to_chars), so that 0.1 stays "0.1", the
// least double is "5e-324" and no digit of one that needs 17 is lost.
bool DecodeText(Storage kind, const char* value, size_t length, char* text, size_t& count) {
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
      const std::to_chars_result shortest = std::to_chars(text, text + 40, d);
      written = shortest.ec == std::errc{} ? static_cast<int>(shortest.ptr - text) : 0;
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
    if (read != NumberCarry::Kept && read != NumberCarry::RoundedToPlaces) {
      return Fill(out, width, '\0', read);
    }
    // A "*" fill is no number to hold in binary.
    if (text[sizeof text - 2] == '*') return Fill(out, width, '\0', NumberCarry::NotANumber);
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
      return read;
    }
    // Currency: ten-thousandths in 64 bits, from -922,337,203,685,477.5808 to
    // 922,337,203,685,477.5807.
    const bool negative = std::strchr(text, '-') != nullptr;
    const long long fraction = *end == '.' ? std::strtoll(end + 1, nullptr, 10) : 0;
    long long units = 0;
    if (__builtin_mul_overflow(whole, 10000LL, &units) ||
        __builtin_add_overflow(units, negative ? -fraction : fraction, &units)) {
      return Fill(out, width, '\0', NumberCarry::Overflow);
    }
    PutLittle(out, 8, static_cast<uint64_t>(units));
    return read;
  }
  // A double takes any number the rule reads; the text goes to strtod without its padding.
  // The rule reads it into room for a number's digits (more integer digits are still a
  // double's, too wide only for the room), so that only a "*" fill comes out as one.
  const NumberCarry read = CarryNumber(value, length, text, sizeof text, 0);
  if (read == NumberCarry::Blank || read == NumberCarry::NotANumber) {
    return Fill(out, width, '\0', read);
  }
  if (read != NumberCarry::Overflow && text[0] == '*') {
    return Fill(out, width, '\0', NumberCarry::NotANumber);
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

// The text of a binary number (room for 48 characters at `text`); false, with the field
// filled with `blank`, for dBase 7's empty value and for bytes that are no number.
bool BinaryText(Storage kind, const char* value, size_t length, char* out, size_t width, char blank,
                char* text, size_t& count, NumberCarry& filled) {
  if (EmptySeven(kind, value, length)) {
    filled = Fill(out, width, blank, NumberCarry::Blank);
    return false;
  }
  if (!DecodeText(kind, value, length, text, count)) {
    filled = Fill(out, width, blank, NumberCarry::NotConverted);
    return false;
  }
  return true;
}

template <Storage From>
NumberCarry BinaryToNumber(const char* value, size_t length, char* out, size_t width, int places) {
  char text[48];
  size_t count = 0;
  NumberCarry filled{};
  if (!BinaryText(From, value, length, out, width, ' ', text, count, filled)) return filled;
  return CarryNumber(text, count, out, width, places);
}
// A text laid left-justified into a field, whole or not at all: a number or a date cut
// on the right would be another number or date, so one that does not fit is blank and
// too wide. dBase's "*" fill of a number too wide stays a fill.
NumberCarry WholeText(std::string_view text, char* out, size_t width) {
  if (text.empty()) return Fill(out, width, ' ', NumberCarry::Blank);
  if (text.size() > width) {
    if (text.find_first_not_of('*') == std::string_view::npos) {
      return Fill(out, width, '*', NumberCarry::Kept);
    }
    return Fill(out, width, ' ', NumberCarry::Overflow);
  }
  std::memcpy(out, text.data(), text.size());
  std::memset(out + text.size(), ' ', width - text.size());
  return NumberCarry::Kept;
}

// A text as a number. Asterisks alone are dBase's sign of a number too wide only in a
// numeric field, which keeps them; in a text they are no number.
NumberCarry TextToNumber(const char* value, size_t length, char* out, size_t width, int places) {
  const std::string_view text = Trimmed({value, length});
  if (!text.empty() && text.find_first_not_of(std::string_view("* \0", 3)) == text.npos) {
    return Fill(out, width, ' ', NumberCarry::NotANumber);
  }
  return CarryNumber(value, length, out, width, places);
}

// A number, date or logical as text: its characters without the padding.
NumberCarry TextOfValue(const char* value, size_t length, char* out, size_t width, int) {
  return WholeText(Trimmed({value, length}), out, width);
}

template <Storage From>
NumberCarry BinaryToText(const char* value, size_t length, char* out, size_t width, int) {
  char text[48];
  size_t count = 0;
  NumberCarry filled{};
  if (!BinaryText(From, value, length, out, width, ' ', text, count, filled)) return filled;
  return WholeText({text, count}, out, width);
}

// A binary number into another kind: its text (DecodeText), read as a text number into that
// kind, so that an integer goes into currency or a double exactly and a currency or a double
// into an integer rounds as a number of N does. A double has about 16 digits, a currency up
// to 19: one that does not read back as the same currency is counted as rounded to fit.
template <Storage From, Storage To>
NumberCarry BinaryToBinary(const char* value, size_t length, char* out, size_t width, int) {
  char text[48];
  size_t count = 0;
  NumberCarry filled{};
  if (!BinaryText(From, value, length, out, width, '\0', text, count, filled)) return filled;
  const NumberCarry carried = EncodeNumber(To, text, count, out, width);
  if constexpr (From == Storage::Currency &&
                (To == Storage::Double || To == Storage::DoubleSeven)) {
    char back[8];
    if (carried == NumberCarry::Kept && DecodeText(To, out, width, text, count) &&
        (EncodeNumber(From, text, count, back, sizeof back) != NumberCarry::Kept ||
         std::memcmp(back, value, sizeof back) != 0)) {
      return NumberCarry::RoundedToFit;
    }
  }
  return carried;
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

// The Julian day number of a Gregorian date, the same authors' formula the other way.
int64_t JulianDay(int year, int month, int day) {
  const int64_t a = (14 - month) / 12;
  const int64_t y = year + 4800 - a;
  const int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// A date of years 1 to 9999 is what D and the text form hold; a datetime's day number
// can name any other.
bool FourDigitYear(int year) { return year >= 1 && year <= 9999; }

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A day the calendar has: 2023-02-31 is none.
bool RealDay(int year, int month, int day) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (!FourDigitYear(year) || month < 1 || month > 12 || day < 1) return false;
  return day <= kDays[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
}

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
  // A date holds the day alone: a time of day after midnight is lost, and so counted.
  const bool timeOfDay = Little(value + 4, 4) != 0;
  return timeOfDay ? NumberCarry::Cut : NumberCarry::Kept;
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
  const uint32_t ms = static_cast<uint32_t>(Little(value + 4, 4)) % 86400000u;
  char text[80];
  const int count = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02u:%02u:%02u", year, month,
                                  day, ms / 3600000u, ms / 60000u % 60u, ms / 1000u % 60u);
  return WholeText({text, static_cast<size_t>(count)}, out, width);
}

// Reads `count` digits at `at`; false if any is not a digit.
bool ReadDigits(std::string_view text, size_t at, size_t count, int& number) {
  number = 0;
  if (at + count > text.size()) return false;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    number = number * 10 + (text[i] - '0');
  }
  return true;
}

// The day a text names in the forms dates are written in: YYYYMMDD (dBase's own), YYYY-MM-DD,
// and MM/DD/YYYY or MM/DD/YY, the American form every dialect shows dates in by default;
// a two-digit year is of the 1900s, as dBase reads it.
bool ReadDate(std::string_view text, int& year, int& month, int& day) {
  switch (text.size()) {
    case 8:
      if (text[2] == '/' && text[5] == '/') {
        if (!ReadDigits(text, 0, 2, month) || !ReadDigits(text, 3, 2, day) ||
            !ReadDigits(text, 6, 2, year)) {
          return false;
        }
        year += 1900;
        break;
      }
      if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 4, 2, month) ||
          !ReadDigits(text, 6, 2, day)) {
        return false;
      }
      break;
    case 10:
      if (text[4] == '-' && text[7] == '-') {
        if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) ||
            !ReadDigits(text, 8, 2, day)) {
          return false;
        }
      } else if (text[2] == '/' && text[5] == '/') {
        if (!ReadDigits(text, 0, 2, month) || !ReadDigits(text, 3, 2, day) ||
            !ReadDigits(text, 6, 4, year)) {
          return false;
        }
      } else {
        return false;
      }
      break;
    default: return false;
  }
  return RealDay(year, month, day);
}

// A date as dBase stores it, YYYYMMDD, from a text that names a real day.
NumberCarry TextToDate(const char* value, size_t length, char* out, size_t width, int) {
  const std::string_view text = Trimmed({value, length});
  if (text.empty()) return Fill(out, width, ' ', NumberCarry::Blank);
  int year = 0, month = 0, day = 0;
  if (width != 8 || !ReadDate(text, year, month, day)) {
    return Fill(out, width, ' ', NumberCarry::NotConverted);
  }
  char digits[40];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d", year, month, day);
  std::memcpy(out, digits, 8);
  return NumberCarry::Kept;
}

// A date at midnight, as FoxPro's datetime.
NumberCarry DateToDateTime(const char* value, size_t length, char* out, size_t width, int) {
  const std::string_view text = Trimmed({value, length});
  if (text.empty()) return Fill(out, width, '\0', NumberCarry::Blank);
  int year = 0, month = 0, day = 0;
  if (width != 8 || !ReadDate(text, year, month, day)) {
    return Fill(out, width, '\0', NumberCarry::NotConverted);
  }
  PutLittle(out, 4, static_cast<uint64_t>(JulianDay(year, month, day)));
  PutLittle(out + 4, 4, 0);
  return NumberCarry::Kept;
}

// T, Y, F, N or ? (dBase's unknown), in either case, alone or as the first letter of a
// word ("yes", "False"), as readers of dBase tables take them.
NumberCarry TextToLogical(const char* value, size_t length, char* out, size_t width, int) {
  const std::string_view text = Trimmed({value, length});
  if (text.empty()) return Fill(out, width, ' ', NumberCarry::Blank);
  const char upper = dos_codes::UpperCase(text[0]);
  bool word = std::string_view("TYFN?").find(upper) != std::string_view::npos;
  for (size_t i = 1; word && i < text.size(); ++i) {
    const char c = dos_codes::UpperCase(text[i]);
    word = upper != '?' && c >= 'A' && c <= 'Z';
  }
  if (width != 1 || !word) return Fill(out, width, ' ', NumberCarry::NotConverted);
  out[0] = upper;
  return NumberCarry::Kept;
}

// No meaning carries over. A value that was empty stays empty and is not counted; one of a
// binary source has no blank but dBase 7's zero bytes, so any other is counted. A logical
// "?" is dBase's logical of no value, so it is empty too.
template <bool BinarySource, char Blank, bool LogicalSource = false>
NumberCarry NotConverted(const char* value, size_t length, char* out, size_t width, int) {
  if (LogicalSource && length == 1 && value[0] == '?') {
    return Fill(out, width, Blank, NumberCarry::Blank);
  }
  bool empty = true;
  for (size_t i = 0; empty && i < length; ++i) {
    empty = value[i] == '\0' || (!BinarySource && value[i] == ' ');
  }
  return Fill(out, width, Blank, empty ? NumberCarry::Blank : NumberCarry::NotConverted);
}

// The kinds of storage a side of a route takes, one bit a kind; a letter the dialect has
// no row for is a kind of its own.
using enum Storage;
using Kinds = uint32_t;
static_assert(static_cast<int>(NullFlags) < 31, "every kind has its bit");
constexpr Kinds Of(Storage kind) { return Kinds{1} << static_cast<int>(kind); }
template <typename... More>
constexpr Kinds Of(Storage kind, More... more) {
  return Of(kind) | Of(more...);
}
constexpr Kinds kUnknown = Kinds{1} << 31;
constexpr Kinds kAny = ~Kinds{0};
constexpr Kinds kMemos = Of(Memo, BinaryMemo);
constexpr Kinds kNumbers = Of(Number, Int32, Int32Seven, Currency, Double, DoubleSeven);

// What a pair of fields has beyond its kinds, that a route may ask for.
using Facts = uint8_t;
constexpr Facts kUnchanged = 0x01;     // the same type, width and places
constexpr Facts kSameLetter = 0x02;    // the same type
constexpr Facts kSameKind = 0x04;      // two types of one kind of storage
constexpr Facts kNoNarrower = 0x08;    // the target at least as wide as the source
constexpr Facts kSourceLength = 0x10;  // the source's values have a length bit
constexpr Facts kTargetLength = 0x20;  // the target's values have one
constexpr Facts kRecoded = 0x40;       // the save carries text into another code page
// The target's shape only adds places or integer digits to the source's (OnlyAddsDigits).
constexpr Facts kOnlyAddsDigits = 0x80;

// Whether a route's values are text in the table's code page.
constexpr bool kText = true;
// Whether a route's numbers laid out as dBase lays them are moved along (ShiftNumber).
constexpr bool kMovedAlong = true;

struct Route {
  Kinds from;
  Kinds to;
  Facts when;  // every fact the pair must have
  Way way;
  ConvertValue convert = nullptr;  // Way::Convert's routine
  bool text = false;               // kText: through a change of code page on the way
  bool movedAlong = false;         // kMovedAlong
};

constexpr Way kBytes = Way::Bytes;
constexpr Way kConvert = Way::Convert;

// Every way a field's values go, tried in order; the first row that matches the pair is
// its route. The routine of Way::NotConverted is the one for the two types' blanks.
constexpr Route kRoutes[] = {
    // Into another code page: a text through its conversion, a varchar too (laid anew by
    // its length where it has length bits), a memo's text as a memo of its own.
    {Of(Text), Of(Text), kRecoded, Way::Recode, nullptr, kText},
    {Of(Varchar), Of(Varchar), kRecoded | kSameLetter | kSourceLength | kTargetLength, Way::Varying,
     nullptr, kText},
    {Of(Varchar), Of(Varchar), kRecoded | kSameLetter, Way::Recode, nullptr, kText},
    {Of(Memo), Of(Memo), kRecoded, Way::MemoRecode, nullptr, kText},
    // What the edit left alone; a letter the dialect lacks, carried only into itself.
    {kAny, kAny, kUnchanged, kBytes},
    {kUnknown, kAny, kSameLetter, kBytes},
    {kUnknown, kAny, 0, Way::NotConverted},
    {kAny, kUnknown, 0, Way::NotConverted},
    // A varchar is laid anew by its length: into itself at another width, into C, and
    // from C (whose blanks at the end are padding, not characters of the value).
    {Of(Varchar), kAny, kSameLetter | kSourceLength | kTargetLength, Way::Varying, nullptr, kText},
    {Of(Varbinary), kAny, kSameLetter | kSourceLength | kTargetLength, Way::Varying},
    // A varchar without length bits (in a header without _NullFlags, as some programs
    // write one into dBase III's) is a text as long as its field, blanks at the end padding.
    {Of(Varchar), Of(Text), 0, Way::Varying, nullptr, kText},
    {Of(Text), Of(Varchar), 0, Way::Varying, nullptr, kText},
    // Memo texts go through the memo files; a memo into another memo type keeps its block.
    {Of(Memo), Of(Text), 0, Way::MemoTextOut, nullptr, kText},
    {Of(Text), Of(Memo), 0, Way::MemoTextIn, nullptr, kText},
    {kMemos, kMemos, 0, kBytes},
    {kMemos, kAny, 0, Way::MemoNotConverted},
    // A text as wide as before or wider loses nothing: its bytes, padded by the blank
    // record; a narrower one is cut.
    {Of(Text), Of(Text), kNoNarrower, kBytes},
    {Of(Text), Of(Text), 0, kConvert, CutText},
    // Values by meaning. A number whose field only gains places or digits keeps its
    // characters, moved along: the general carry is for the values dBase would not have
    // laid out so.
    {Of(Number), Of(Number), kOnlyAddsDigits, kConvert, CarryNumber, !kText, kMovedAlong},
    {Of(Number), Of(Number), 0, kConvert, CarryNumber},
    {Of(Text), Of(Number), 0, kConvert, TextToNumber},
    {Of(Number), Of(Text), 0, kConvert, TextOfValue},
    {Of(Date), Of(Text), 0, kConvert, TextOfValue},
    {Of(Logical), Of(Text), 0, kConvert, TextOfValue},
    {Of(Text), Of(Date), 0, kConvert, TextToDate},
    {Of(Text), Of(Logical), 0, kConvert, TextToLogical},
    {Of(Date), Of(DateTime), 0, kConvert, DateToDateTime},
    {Of(DateTime), Of(Date), 0, kConvert, DateTimeToDate},
    {Of(DateTime), Of(Text), 0, kConvert, DateTimeToText},
    {Of(Int32), Of(Number), 0, kConvert, BinaryToNumber<Int32>},
    {Of(Int32Seven), Of(Number), 0, kConvert, BinaryToNumber<Int32Seven>},
    {Of(Currency), Of(Number), 0, kConvert, BinaryToNumber<Currency>},
    {Of(Double), Of(Number), 0, kConvert, BinaryToNumber<Double>},
    {Of(DoubleSeven), Of(Number), 0, kConvert, BinaryToNumber<DoubleSeven>},
    {Of(Int32), Of(Text), 0, kConvert, BinaryToText<Int32>},
    {Of(Int32Seven), Of(Text), 0, kConvert, BinaryToText<Int32Seven>},
    {Of(Currency), Of(Text), 0, kConvert, BinaryToText<Currency>},
    {Of(Double), Of(Text), 0, kConvert, BinaryToText<Double>},
    {Of(DoubleSeven), Of(Text), 0, kConvert, BinaryToText<DoubleSeven>},
    {Of(Number, Text), Of(Int32), 0, kConvert, NumberToBinary<Int32>},
    {Of(Number, Text), Of(Int32Seven), 0, kConvert, NumberToBinary<Int32Seven>},
    {Of(Number, Text), Of(Currency), 0, kConvert, NumberToBinary<Currency>},
    {Of(Number, Text), Of(Double), 0, kConvert, NumberToBinary<Double>},
    {Of(Number, Text), Of(DoubleSeven), 0, kConvert, NumberToBinary<DoubleSeven>},
    // Binary numbers among themselves, by their number: I, Y and B of Visual FoxPro (and of
    // a dBase III header), I, + and O of dBase 7.
    {Of(Int32), Of(Currency), 0, kConvert, BinaryToBinary<Int32, Currency>},
    {Of(Int32), Of(Double), 0, kConvert, BinaryToBinary<Int32, Double>},
    {Of(Currency), Of(Int32), 0, kConvert, BinaryToBinary<Currency, Int32>},
    {Of(Currency), Of(Double), 0, kConvert, BinaryToBinary<Currency, Double>},
    {Of(Double), Of(Int32), 0, kConvert, BinaryToBinary<Double, Int32>},
    {Of(Double), Of(Currency), 0, kConvert, BinaryToBinary<Double, Currency>},
    {Of(Int32Seven), Of(DoubleSeven), 0, kConvert, BinaryToBinary<Int32Seven, DoubleSeven>},
    {Of(DoubleSeven), Of(Int32Seven), 0, kConvert, BinaryToBinary<DoubleSeven, Int32Seven>},
    // A type of its own (a varchar without length bits, a timestamp) at another width:
    // its bytes, cut as a text's; another type of the same kind (dBase 7's I and +): its
    // bytes.
    {kAny, kAny, kSameLetter | kNoNarrower, kBytes},
    {kAny, kAny, kSameLetter, kConvert, CutText},
    {kAny, kAny, kSameKind, kBytes},
    // No meaning carries over.
    {kAny, kAny, 0, Way::NotConverted},
};
static_assert(kRoutes[std::size(kRoutes) - 1].from == kAny &&
                  kRoutes[std::size(kRoutes) - 1].to == kAny &&
                  kRoutes[std::size(kRoutes) - 1].when == 0,
              "the last route takes any pair");

// The routine for a value with no meaning in the target: the target's blank, counted
// unless the value was empty by its own type's blank.
ConvertValue Unconverted(const dbase::TypeRule* from, const dbase::TypeRule* to) {
  const bool zeros = to != nullptr && to->blank == dbase::Blank::Zeros;
  if (from != nullptr && from->storage == Logical) {
    return zeros ? NotConverted<false, '\0', true> : NotConverted<false, ' ', true>;
  }
  const bool binarySource = from != nullptr && from->blank == dbase::Blank::Zeros;
  if (zeros) return binarySource ? NotConverted<true, '\0'> : NotConverted<false, '\0'>;
  return binarySource ? NotConverted<true, ' '> : NotConverted<false, ' '>;
}

Kinds KindOf(const dbase::TypeRule* rule) { return rule != nullptr ? Of(rule->storage) : kUnknown; }

Facts FactsOf(const dbase::TypeRule* fromRule, const dbase::TypeRule* toRule, const FieldSide& from,
              const FieldSide& to) {
  Facts facts = 0;
  if (from.type == to.type) {
    facts |= kSameLetter;
    if (from.width == to.width && from.places == to.places) facts |= kUnchanged;
  }
  if (fromRule != nullptr && toRule != nullptr && fromRule->storage == toRule->storage) {
    facts |= kSameKind;
  }
  if (to.width >= from.width) facts |= kNoNarrower;
  if (from.lengthBit) facts |= kSourceLength;
  if (to.lengthBit) facts |= kTargetLength;
  if (NumberShift shift; OnlyAddsDigits(from.width, from.places, to.width, to.places, shift))
    facts |= kOnlyAddsDigits;
  return facts;
}

}  // namespace

// Characters cut to a narrower field; the blanks and zero bytes that pad a text are no
// loss when they go.
NumberCarry CutText(const char* value, size_t length, char* out, size_t width, int) {
  const size_t kept = length < width ? length : width;
  std::memcpy(out, value, kept);
  std::memset(out + kept, ' ', width - kept);
  for (size_t i = kept; i < length; ++i) {
    if (value[i] != ' ' && value[i] != '\0') return NumberCarry::Cut;
  }
  return NumberCarry::Kept;
}

bool IsNumberType(const dbase::DialectRules& rules, char type) {
  return (KindOf(dbase::FindType(rules, type)) & kNumbers) != 0;
}

FieldRoute RouteOf(const dbase::DialectRules& rules, const FieldSide& from, const FieldSide& to,
                   bool recoding) {
  const dbase::TypeRule* fromRule = dbase::FindType(rules, from.type);
  const dbase::TypeRule* toRule = dbase::FindType(rules, to.type);
  const Kinds fromKind = KindOf(fromRule);
  const Kinds toKind = KindOf(toRule);
  const Facts facts =
      static_cast<Facts>(FactsOf(fromRule, toRule, from, to) | (recoding ? kRecoded : 0));
  for (const Route& route : kRoutes) {
    if ((route.from & fromKind) == 0 || (route.to & toKind) == 0) continue;
    if ((route.when & facts) != route.when) continue;
    if (route.way == Way::NotConverted) return {route.way, Unconverted(fromRule, toRule)};
    return {route.way, route.convert, recoding && route.text, route.movedAlong};
  }
  return {Way::NotConverted, Unconverted(fromRule, toRule)};  // as the last row
}

ConvertValue FindConversion(const dbase::DialectRules& rules, char from, char to) {
  const FieldRoute route = RouteOf(rules, {.type = from, .width = 2}, {.type = to, .width = 1});
  return route.way == Way::Convert || route.way == Way::NotConverted ? route.convert : nullptr;
}

}  // namespace driver
