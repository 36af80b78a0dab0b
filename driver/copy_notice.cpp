#include "driver/copy_notice.h"

#include "driver/text.h"

namespace driver {

std::string ChangedValuesNotice(const ChangedValues& changed) {
  const uint64_t wideOrNotNumbers = uint64_t{changed.overflowed} + changed.notNumbers;
  if (changed.rounded == 0 && changed.notConverted == 0) {
    if (wideOrNotNumbers == 0) return {};
    return "Note:  " + Digits(static_cast<int64_t>(wideOrNotNumbers)) +
           " values too wide (now ***) or not numbers (now blank).";
  }
  // Each kind that occurred, short enough that the three kinds of a number fit the message
  // line with counts of up to five digits.
  std::string notice = "Note:  ";
  const auto add = [&notice](uint32_t count, const char* what) {
    if (count == 0) return;
    if (notice.size() > 7) notice += ", ";
    notice += Digits(count);
    notice += what;
  };
  add(changed.overflowed, " too wide (***)");
  add(changed.rounded, " rounded to fit");
  add(changed.notNumbers, " not numbers (blank)");
  add(changed.notConverted, " not converted (blank)");
  return notice + ".";
}

}  // namespace driver
