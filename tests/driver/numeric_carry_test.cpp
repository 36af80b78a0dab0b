// The numeric rule: a value carried into a field of type "N" keeps its number.
#include <gtest/gtest.h>

#include <string>

#include "driver/numeric_carry.h"

namespace {

using driver::CarryNumber;
using driver::NumberCarry;

struct Case {
  const char* value;
  size_t width;
  int places;
  const char* out;
  NumberCarry result;
};

template <size_t N>
void ExpectCarries(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    const std::string value = c.value;
    std::string out(c.width, '?');
    const NumberCarry result = CarryNumber(value.data(), value.size(), out.data(), c.width, c.places);
    EXPECT_EQ(out, c.out) << '"' << c.value << "\" into N " << c.width << "," << c.places;
    EXPECT_EQ(result, c.result) << '"' << c.value << "\" into N " << c.width << "," << c.places;
  }
}

TEST(CarryNumber, KeepsTheNumberInTheTargetsWidthAndPlaces) {
  const Case cases[] = {
      {"  123", 5, 0, "  123", NumberCarry::Kept},
      {"123  ", 5, 0, "  123", NumberCarry::Kept},
      {"123", 3, 0, "123", NumberCarry::Kept},
      {"  123", 8, 2, "  123.00", NumberCarry::Kept},
      {"007", 3, 0, "  7", NumberCarry::Kept},
      {"+7", 3, 0, "  7", NumberCarry::Kept},
      {"1.", 3, 0, "  1", NumberCarry::Kept},
      {"  1.25", 5, 1, "  1.3", NumberCarry::Kept},
      {" -1.25", 5, 1, " -1.3", NumberCarry::Kept},
      {"  1.24", 5, 1, "  1.2", NumberCarry::Kept},
      {"1.5", 3, 0, "  2", NumberCarry::Kept},
      {"2.5", 3, 0, "  3", NumberCarry::Kept},
      {"-2.5", 3, 0, " -3", NumberCarry::Kept},
      {"9.99", 4, 1, "10.0", NumberCarry::Kept},
      {"99.96", 6, 1, " 100.0", NumberCarry::Kept},
      {"-0.004", 5, 2, " 0.00", NumberCarry::Kept},
      {"-0.4", 2, 0, " 0", NumberCarry::Kept},
      {".5", 3, 1, "0.5", NumberCarry::Kept},
      {"0.5", 2, 1, ".5", NumberCarry::Kept},
      {"-0.5", 3, 1, "-.5", NumberCarry::Kept},
      {"123.456", 7, 3, "123.456", NumberCarry::Kept},
      {"1234567890123456789", 19, 0, "1234567890123456789", NumberCarry::Kept},
      {"12345", 3, 0, "***", NumberCarry::Overflow},
      {"9.99", 3, 1, " 10", NumberCarry::Kept},
      {"-5", 1, 0, "*", NumberCarry::Overflow},
      {"100", 4, 2, " 100", NumberCarry::Kept},
      {"12345678901234567890", 19, 0, "*******************", NumberCarry::Overflow},
      {"     ", 5, 0, "     ", NumberCarry::Blank},
      {"", 4, 1, "    ", NumberCarry::Blank},
      {"abc", 5, 0, "     ", NumberCarry::NotANumber},
      {"12 3", 5, 0, "     ", NumberCarry::NotANumber},
      {"1,234", 5, 0, "     ", NumberCarry::NotANumber},
      {"1e", 5, 0, "     ", NumberCarry::NotANumber},
      {"e5", 5, 0, "     ", NumberCarry::NotANumber},
      {"1e5x", 5, 0, "     ", NumberCarry::NotANumber},
      {"1e+", 5, 0, "     ", NumberCarry::NotANumber},
      {"-", 3, 0, "   ", NumberCarry::NotANumber},
      {".", 3, 0, "   ", NumberCarry::NotANumber},
      {"1.2.3", 5, 0, "     ", NumberCarry::NotANumber},
      {"*****", 5, 0, "     ", NumberCarry::NotANumber},
  };
  ExpectCarries(cases);
  // Some writers pad values with zero bytes rather than blanks, on either side.
  for (const std::string& padded : {std::string("12\0\0", 4), std::string("\0\0 12", 5)}) {
    std::string out(4, '?');
    EXPECT_EQ(CarryNumber(padded.data(), padded.size(), out.data(), 4, 0), NumberCarry::Kept);
    EXPECT_EQ(out, "  12");
  }
}

// Numbers as other programs write them, and numbers that do not fit the target's places.
TEST(CarryNumber, ReadsWhatReadersReadAndGivesUpPlacesBeforeTheValue) {
  const Case cases[] = {
      // Exponent forms and a leading "+".
      {"1.5E-03", 8, 5, " 0.00150", NumberCarry::Kept},
      {"-2e5", 7, 0, "-200000", NumberCarry::Kept},
      {"1e5", 6, 0, "100000", NumberCarry::Kept},
      {"1.111049E-01", 12, 4, "      0.1111", NumberCarry::Kept},
      {"+1.25E+2", 6, 1, " 125.0", NumberCarry::Kept},
      {"12.5e-1", 4, 2, "1.25", NumberCarry::Kept},
      {"0.000e0", 4, 1, " 0.0", NumberCarry::Kept},
      {"1E-400", 5, 2, " 0.00", NumberCarry::Kept},
      {"1E400", 5, 0, "*****", NumberCarry::Overflow},
      {"1e5", 5, 0, "*****", NumberCarry::Overflow},
      // More places than the source declares.
      {"53679478.6801000013", 19, 11, "53679478.6801000013", NumberCarry::Kept},
      {"0.0012345", 8, 4, "  0.0012", NumberCarry::Kept},
      // Places given up: the value kept where the dropped places were zeros, or nines that
      // rounding turns into zeros; otherwise rounded half away from zero and counted.
      {"12.5", 5, 3, "12.50", NumberCarry::Kept},
      {"99.96", 4, 1, " 100", NumberCarry::Kept},
      {"12.345", 5, 3, "12.35", NumberCarry::RoundedToFit},
      {"-12.345", 5, 3, "-12.3", NumberCarry::RoundedToFit},
      {"1234.56", 6, 2, "1234.6", NumberCarry::RoundedToFit},
      {"9999.9", 5, 1, "10000", NumberCarry::RoundedToFit},
      {"53679478.6801000013", 12, 11, "53679478.680", NumberCarry::RoundedToFit},
      {"123456.7", 6, 2, "123457", NumberCarry::RoundedToFit},
      // Only an integer part that does not fit overflows.
      {"1234567.1", 6, 2, "******", NumberCarry::Overflow},
      {"999999.5", 6, 0, "******", NumberCarry::Overflow},
      {"-99999", 5, 0, "*****", NumberCarry::Overflow},
  };
  ExpectCarries(cases);
}

}  // namespace
