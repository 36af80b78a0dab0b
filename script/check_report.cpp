// --check: what a save would change, on standard output, one kind a line.
#include <cstdio>

#include "driver/copy_notice.h"
#include "driver/text.h"
#include "script/scripted_steps.h"

namespace script {

bool CheckReport(const driver::ChangedValues& changes) {
  const std::string notice = driver::ChangedValuesNotice(changes);
  const auto line = [](uint32_t count, const char* what) {
    if (count != 0) std::printf("%-24s %10u\n", what, count);
  };
  line(changes.overflowed, "too wide (***)");
  line(changes.rounded, "rounded to fit");
  line(changes.notNumbers, "not numbers (blank)");
  line(changes.notConverted, "not converted (blank)");
  std::fflush(stdout);
  Say(notice.empty() ? "Check: a save would change no value." : notice);
  return !notice.empty();
}

}  // namespace script
