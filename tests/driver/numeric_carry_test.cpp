// The numeric rule: a value carried into a field of type "N" keeps its number.
#include <gtest/gtest.h>

#include <string>

#include "driver/numeric_carry.h"

namespace {

using driver::CarryNumber;
using driver::NumberCarry;

TEST(CarryNumber, KeepsTheNumberInTheTargetsWidthAndPlaces) {
  struct {
    const char* value;
    size_t width;
    int places;
    const char* out;
    NumberCarry result;
  } cases[] = {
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
      {"9.99", 3, 1, "***", NumberCarry::Overflow},
      {"-5", 1, 0, "*", NumberCarry::Overflow},
      {"100", 4, 2, "****", NumberCarry::Overflow},
      {"12345678901234567890", 19, 0, "*******************", NumberCarry::Overflow},
      {"     ", 5, 0, "     ", NumberCarry::Blank},
      {"", 4, 1, "    ", NumberCarry::Blank},
      {"abc", 5, 0, "     ", NumberCarry::NotANumber},
      {"12 3", 5, 0, "     ", NumberCarry::NotANumber},
      {"1,234", 5, 0, "     ", NumberCarry::NotANumber},
      {"1e5", 5, 0, "     ", NumberCarry::NotANumber},
      {"-", 3, 0, "   ", NumberCarry::NotANumber},
      {".", 3, 0, "   ", NumberCarry::NotANumber},
      {"1.2.3", 5, 0, "     ", NumberCarry::NotANumber},
      {"*****", 5, 0, "     ", NumberCarry::NotANumber},
  };
  for (const auto& c : cases) {
    const std::string value = c.value;
    std::string out(c.width, '?');
    const NumberCarry result = CarryNumber(value.data(), value.size(), out.data(), c.width, c.places);
    EXPECT_EQ(out, c.out) << '"' << c.value << "\" into N " << c.width << "," << c.places;
    EXPECT_EQ(result, c.result) << '"' << c.value << "\" into N " << c.width << "," << c.places;
  }
  // Some writers pad values with zero bytes rather than blanks.
  const std::string padded("12\0\0", 4);
  std::string out(4, '?');
  EXPECT_EQ(CarryNumber(padded.data(), padded.size(), out.data(), 4, 0), NumberCarry::Kept);
  EXPECT_EQ(out, "  12");
}

}  // namespace
