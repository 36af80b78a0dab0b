// --check: what a save would change, on standard output: a line for each field and kind,
// its count and the first records.
#include <algorithm>
#include <cstdio>

#include "driver/copy_notice.h"
#include "driver/text.h"
#include "script/scripted_steps.h"
#include "script/structure_file.h"

namespace script {
namespace {

constexpr size_t kFieldColumn = 12;  // where the kind begins
constexpr size_t kCountEnd = 36;     // where the count ends

}  // namespace

bool CheckReport(const driver::RunData& run) {
  const driver::ChangedValues& changes = run.Changes;
  for (size_t kind = 0; kind < driver::kChangeKinds; ++kind) {
    for (size_t slot = 0; slot < changes.byField.size() && slot < run.ChangedFields.size();
         ++slot) {
      const uint32_t count = changes.byField[slot][kind];
      if (count == 0) continue;
      // Columns as the structure file's: the field, the kind, the count right-aligned.
      std::string line = QuoteWord(driver::Trim(run.ChangedFields[slot].name));
      line.resize(std::max<size_t>(line.size() + 1, kFieldColumn), ' ');
      line += driver::ChangeName(kind);
      const std::string digits = driver::Digits(count);
      line.resize(std::max<size_t>(line.size() + 1, kCountEnd - digits.size()), ' ');
      line += digits;
      line += count == 1 ? " value, record " : " values, records ";
      const driver::FirstRecords& first = changes.firstRecords[slot][kind];
      for (size_t i = 0; i < driver::kFirstRecordsKept && first[i] != 0; ++i) {
        if (i > 0) line += ", ";
        line += driver::Digits(first[i]);
      }
      if (count > driver::kFirstRecordsKept) line += ", ...";
      std::printf("%s\n", line.c_str());
    }
  }
  std::fflush(stdout);
  Say(run.Notice.empty() ? "Check: a save would change no value." : run.Notice);
  return !run.Notice.empty();
}

}  // namespace script
