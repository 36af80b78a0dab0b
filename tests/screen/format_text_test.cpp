/*
 * Checks how FormatUsing lays a number, given as text with its sign position first, into a picture
 * of '#', ',', '.', '$', '*' and '+', and what FirstCharCode returns. The pictures form a table of
 * number, picture and exact result. FormatUsing hands out one shared string, so a caller must use
 * or copy a result before the next call.
 */
#include <gtest/gtest.h>

#include "screen/format_text.h"

namespace {

struct PictureCase {
  const char* number;  // sign position first
  const char* picture;
  const char* expected;
};

// A number too wide for its picture keeps its rightmost characters, and the first of them becomes
// '%': 12,345 in the five places of ",####" leaves "2,345", shown as "%,345".
constexpr PictureCase kPictures[] = {
    {" 7", "###", "  7"},
    {" 1234", "###", "%34"},
    {" 1234", ",####", "1,234"},
    {" 123", ",####", "  123"},
    {" 12345", ",####", "%,345"},
    {" 25", "##", "25"},
    {" 100", "##", "%0"},
    {" 0", "##", " 0"},
    {" 1234567", "##,###,###", "   1234567"},  // two commas: room only, no grouping
    {" 3.14159", "##.##", " 3.14"},
    {" 2.996", "##.##", " 3.00"},
    {" 9.996", "##.##", "10.00"},
    {" 99.5", "##", "%0"},  // the carry's "1" has no room
    {" 2.5", "##.####", " 2.5000"},
    {" .5", "##.##", " 0.50"},
    {" .996", "##.##", " 1.00"},  // the lone "0" takes the carry
    {" 42", "**$###", "***$42"},
    {" 42", "**###", "***42"},
    {" 42", "$$###", "  $42"},
    {" 5", "+###", "  +5"},
    {"-5", "+###", "  -5"},
    {"-5", "###", " -5"},
    {"-123", "###", "%23"},
    {" .25", ".##", ".25"},  // no integer positions: no "0"
    {" 7", ".##", "%00"},
    {" 1234", "#####", " 1234"},
};

TEST(FormatUsing, LaysNumbersIntoPictures) {
  for (const PictureCase& c : kPictures) {
    EXPECT_EQ(screen::FormatUsing(c.number, c.picture), c.expected)
        << "number \"" << c.number << "\" picture \"" << c.picture << "\"";
  }
}

TEST(FormatUsing, TheResultIsSharedAndTheNextCallOverwritesIt) {
  const std::string& first = screen::FormatUsing(" 1", "###");
  const std::string& second = screen::FormatUsing(" 22", "####");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first, "  22");
}

TEST(FirstCharCode, GivesTheCodeOrMinusOneForAnEmptyText) {
  EXPECT_EQ(screen::FirstCharCode(""), -1);
  EXPECT_EQ(screen::FirstCharCode("ABC"), 65);
  // The text is built from a counted character because a literal starting with a zero byte would
  // convert to an empty string and give -1.
  EXPECT_EQ(screen::FirstCharCode(std::string(1, '\0') + "x"), 0);
  // A code above 7Fh must come back as 219, not as the negative number a signed char would give.
  EXPECT_EQ(screen::FirstCharCode("\xDB"), 0xDB);
}

}  // namespace
