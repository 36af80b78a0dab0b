/*
 * Gives today's local date from the system clock, turning tm's years since 1900 and months from 0
 * into calendar numbers.
 */
#include <ctime>

#include "pc/host.h"

namespace pc {

void LocalDate(uint16_t& year, uint8_t& month, uint8_t& day) {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  year = static_cast<uint16_t>(local.tm_year + 1900);
  month = static_cast<uint8_t>(local.tm_mon + 1);
  day = static_cast<uint8_t>(local.tm_mday);
}

}  // namespace pc
