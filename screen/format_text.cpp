/*
 * Formats a number text by a picture whose length fixes the result's width. FormatUsing has
 * ReadPicture count the picture's positions, then lays characters from the right end: fraction,
 * point, whole digits, dollar sign, sign and fill. That direction lets a rounding carry travel
 * from the dropped decimals up through the digits. A separate function gives the code of a text's
 * first character.
 */
#include <string_view>

#include "screen/format_text.h"

namespace screen {
namespace {

struct Picture {
  bool plus = false;
  bool dollar = false;
  char fill = ' ';
  // Only decides whether a number without whole digits gets a 0; the width comes from the
  // picture's length.
  int integerPositions = 0;
  int decimals = 0;
  int commas = 0;
  bool point = false;
};

Picture ReadPicture(std::string_view picture) {
  Picture p;
  size_t i = 0;
  if (picture.substr(i, 1) == "+") {
    p.plus = true;
    ++i;
  }
  if (picture.substr(i, 2) == "$$") {
    p.dollar = true;
    p.integerPositions += 1;
    i += 2;
  }
  if (picture.substr(i, 2) == "**") {
    p.fill = '*';
    p.integerPositions += 2;
    i += 2;
    if (picture.substr(i, 1) == "$") {
      p.dollar = true;
      ++i;
    }
  }
  for (; i < picture.size(); ++i) {
    switch (picture[i]) {
      case '#':
        if (p.point) {
          ++p.decimals;
        } else {
          ++p.integerPositions;
        }
        break;
      case ',':
        ++p.commas;
        ++p.integerPositions;
        break;
      case '.': p.point = true; break;
      default: break;
    }
  }
  return p;
}

// Lays characters into the result from its right end. Once every position is taken, the
// leftmost becomes "%" and whatever follows is dropped.
class RightToLeft {
 public:
  explicit RightToLeft(std::string& out) : out_(out), next_(static_cast<int>(out.size()) - 1) {}

  void Put(char c) {
    if (overflow_) return;
    if (next_ < 0) {
      // "-1234.567" in "#,###.##" fills all 8 places with 1,234.57, so the minus turns the result
      // into %,234.57.
      if (!out_.empty()) out_[0] = '%';
      overflow_ = true;
      return;
    }
    out_[static_cast<size_t>(next_--)] = c;
  }
  // Rounding up: every digit laid while the carry is set goes up by one.
  void PutDigit(char c) {
    // A 9 becomes 0 and keeps the carry: " 9.96" in "##.#" is laid as 0, point, 0, and FormatUsing
    // then adds the 1 for 10.0.
    if (carry) {
      if (c == '9') {
        c = '0';
      } else if (c >= '0' && c <= '8') {
        ++c;
        carry = false;
      }
    }
    Put(c);
  }
  void FillRest(char fill) {
    while (!overflow_ && next_ >= 0) out_[static_cast<size_t>(next_--)] = fill;
  }

  bool carry = false;

 private:
  std::string& out_;
  int next_;
  bool overflow_ = false;
};

}  // namespace

const std::string& FormatUsing(const std::string& number, const std::string& picture) {
  static std::string result;
  const Picture p = ReadPicture(picture);

  // Position 1 is the sign; the digits follow, with an optional "." and fraction.
  const std::string_view digits =
      number.empty() ? std::string_view() : std::string_view(number).substr(1);
  // The first character is never read as a digit, so the caller must supply a sign or blank there:
  // "5" in "#" comes out as 0.
  const bool negative = !number.empty() && number[0] == '-';
  const size_t dot = digits.find('.');
  const std::string_view whole = digits.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view() : digits.substr(dot + 1);
  const int fractionDigits = static_cast<int>(fraction.size());

  // number must not be the reference an earlier call returned, as this overwrites result while the
  // views still point into number.
  result.assign(picture.size(), ' ');
  RightToLeft out(result);

  if (fractionDigits > p.decimals) {
    // The first dropped digit decides, and as the sign is kept apart, halves round away from zero:
    // "-2.5" in "##" gives -3.
    out.carry = fraction[static_cast<size_t>(p.decimals)] >= '5';
    for (int i = p.decimals - 1; i >= 0; --i) out.PutDigit(fraction[static_cast<size_t>(i)]);
  } else {
    for (int i = fractionDigits; i < p.decimals; ++i) out.Put('0');
    for (int i = fractionDigits - 1; i >= 0; --i) out.Put(fraction[static_cast<size_t>(i)]);
  }
  if (p.point) out.Put('.');

  if (!whole.empty()) {
    // Only a picture with exactly one comma groups thousands; more commas just add room.
    const bool group = p.commas == 1;
    int sinceComma = 0;
    for (size_t i = whole.size(); i-- > 0;) {
      // The comma waits for a further digit, so 123 gets none in front.
      if (group && sinceComma == 3) {
        out.Put(',');
        sinceComma = 0;
      }
      out.PutDigit(whole[i]);
      ++sinceComma;
    }
  } else if (p.integerPositions > 0) {
    out.PutDigit('0');
  }
  if (out.carry) {
    out.carry = false;
    out.Put('1');
  }
  if (p.dollar) out.Put('$');
  if (negative) {
    out.Put('-');
  } else if (p.plus) {
    out.Put('+');
  }
  out.FillRest(p.fill);
  return result;
}

int16_t FirstCharCode(const std::string& text) {
  if (text.empty()) return -1;
  // Without the cast a code above 127 could come out negative, and 255 would look like the empty
  // text's -1.
  return static_cast<uint8_t>(text[0]);
}

}  // namespace screen
