#include "driver/copy_notice.h"

#include "driver/run_data.h"
#include "driver/text.h"

namespace driver {

std::string ChangedValuesNotice(const ChangedValues& changed) {
  const uint64_t wideOrNotNumbers = uint64_t{changed.overflowed} + changed.notNumbers;
  if (changed.rounded == 0 && changed.notConverted == 0) {
    if (wideOrNotNumbers == 0) return {};
    return "Note:  " + Digits(static_cast<int64_t>(wideOrNotNumbers)) +
           " values too wide (now ***) or not numbers (now blank).";
  }
  // Each kind that occurred, with what became of its values where that fits the message
  // line, else named alone: so the four kinds fit with counts of up to three digits.
  const auto notice = [&changed](bool hints) {
    std::string text = "Note:  ";
    const auto add = [&text](uint32_t count, const char* what) {
      if (count == 0) return;
      if (text.size() > 7) text += ", ";
      text += Digits(count);
      text += what;
    };
    add(changed.overflowed, hints ? " too wide (***)" : " too wide");
    add(changed.rounded, hints ? " rounded to fit" : " rounded");
    add(changed.notNumbers, hints ? " not numbers (blank)" : " not numbers");
    add(changed.notConverted, hints ? " not converted (blank)" : " not converted");
    return text + ".";
  };
  std::string full = notice(true);
  return full.size() <= kMessageLineLength ? full : notice(false);
}

}  // namespace driver
