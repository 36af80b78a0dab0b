// --check: what a save would lose or change, on standard output: a line for each field
// the New table leaves out, each new field that starts blank, and each field and kind of
// changed value, with its count and the first records; or the same as one JSON document.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "driver/copy_notice.h"
#include "driver/text.h"
#include "script/json_text.h"
#include "script/scripted_run.h"
#include "script/scripted_steps.h"
#include "script/structure_file.h"

namespace script {
namespace {

constexpr size_t kFieldColumn = 12;  // where the kind begins
constexpr size_t kCountEnd = 40;     // where the count ends
constexpr auto kLeftOut = static_cast<size_t>(driver::Change::LeftOut);

// One line of the report: a field, and what becomes of its values.
struct ReportLine {
  size_t slot = 0;
  std::string_view kind;  // "left out", "starts blank" or a kind of the note
  uint32_t count = 0;
  const driver::FirstRecords* first = nullptr;  // none for a field that starts blank
};

// The fields left out (with however many values, none too), the new fields that start
// blank, then every kind of changed value by field.
std::vector<ReportLine> LinesOf(const driver::RunData& run) {
  const driver::ChangedValues& changes = run.Changes;
  const std::vector<driver::PlannedField>& fields = run.ChangedFields;
  const size_t slots = std::min(changes.byField.size(), fields.size());
  std::vector<ReportLine> lines;
  for (size_t slot = 0; slot < slots; ++slot) {
    if (!fields[slot].leftOut) continue;
    lines.push_back({slot, driver::ChangeName(kLeftOut), changes.byField[slot][kLeftOut],
                     &changes.firstRecords[slot][kLeftOut]});
  }
  for (size_t slot = 0; slot < slots; ++slot) {
    if (fields[slot].startsBlank) lines.push_back({slot, "starts blank"});
  }
  for (size_t kind = 0; kind < driver::kChangeKinds; ++kind) {
    if (kind == kLeftOut) continue;
    for (size_t slot = 0; slot < slots; ++slot) {
      const uint32_t count = changes.byField[slot][kind];
      if (count == 0) continue;
      lines.push_back({slot, driver::ChangeName(kind), count, &changes.firstRecords[slot][kind]});
    }
  }
  return lines;
}

// "4, 7, 9": the record numbers kept.
std::string FirstNumbers(const driver::FirstRecords& first) {
  std::string text;
  for (size_t i = 0; i < driver::kFirstRecordsKept && first[i] != 0; ++i) {
    if (i > 0) text += ", ";
    text += driver::Digits(first[i]);
  }
  return text;
}

// "records 4, 7, 9, 10, 11, ...": the first of `count` records.
std::string RecordNumbers(uint32_t count, const driver::FirstRecords& first) {
  return (count == 1 ? "record " : "records ") + FirstNumbers(first) +
         (count > driver::kFirstRecordsKept ? ", ..." : "");
}

// The record numbers kept, as a JSON array.
std::string JsonNumbers(const driver::FirstRecords& first) {
  return "[" + FirstNumbers(first) + "]";
}

// Columns as the structure file's: the field, the kind, the count right-aligned.
std::string TextLine(const driver::RunData& run, const ReportLine& line) {
  std::string text = QuoteWord(driver::Trim(run.ChangedFields[line.slot].name));
  text.resize(std::max<size_t>(text.size() + 1, kFieldColumn), ' ');
  text += line.kind;
  if (line.first == nullptr) return text;
  const std::string digits = driver::Digits(line.count);
  text.resize(std::max<size_t>(text.size() + 1, kCountEnd - digits.size()), ' ');
  text += digits;
  text += line.count == 1 ? " value" : " values";
  if (line.count > 0) text += ", " + RecordNumbers(line.count, *line.first);
  return text;
}

// A kind as a JSON word: "rounded to fit" is rounded_to_fit.
std::string KindWord(std::string_view kind) {
  std::string word(kind);
  std::replace(word.begin(), word.end(), ' ', '_');
  return word;
}

std::string JsonLine(const driver::RunData& run, const ReportLine& line) {
  static const driver::FirstRecords kNone{};
  return "{\"name\": " + json::Bytes(driver::Trim(run.ChangedFields[line.slot].name)) +
         ", \"kind\": " + json::String(KindWord(line.kind)) +
         ", \"values\": " + driver::Digits(line.count) +
         ", \"first_records\": " + JsonNumbers(line.first != nullptr ? *line.first : kNone) + "}";
}

std::string JsonReport(const driver::RunData& run, const std::vector<ReportLine>& lines,
                       const std::string& note) {
  std::string text = "{\n";
  text += "  \"original\": " + json::Bytes(ShownName(run.SourceName)) + ",\n";
  text += "  \"new\": " + json::Bytes(ShownName(run.TargetName)) + ",\n";
  text += "  \"records\": " + driver::Digits(run.Changes.record) + ",\n";
  text += std::string("  \"changes_values\": ") + (run.Changes.Any() ? "true" : "false") + ",\n";
  text += "  \"fields\": [";
  for (const ReportLine& line : lines) {
    text += &line == &lines.front() ? "\n    " : ",\n    ";
    text += JsonLine(run, line);
  }
  text += lines.empty() ? "],\n" : "\n  ],\n";
  text += "  \"deleted_left_out\": " + driver::Digits(run.Changes.deletedLeftOut) + ",\n";
  text += "  \"deleted_left_out_first_records\": " + JsonNumbers(run.Changes.firstDeletedLeftOut) +
          ",\n";
  text += "  \"note\": " + json::String(note) + "\n";
  return text + "}\n";
}

}  // namespace

void TellDeletedLeftOut(const driver::ChangedValues& changes, bool check) {
  const uint32_t count = changes.deletedLeftOut;
  if (count == 0) return;
  Say(std::string(check ? "Check: a pack would leave out " : "Packed: left out ") +
      driver::Digits(count) + (count == 1 ? " deleted record (" : " deleted records (") +
      RecordNumbers(count, changes.firstDeletedLeftOut) + ").");
}

int CheckReport(const driver::RunData& run, bool json) {
  const std::vector<ReportLine> lines = LinesOf(run);
  const std::string note = driver::WholeNotice(run.Changes, run.ChangedFields, QuoteWord);
  std::string report;
  if (json) {
    report = JsonReport(run, lines, note);
  } else {
    for (const ReportLine& line : lines) report += TextLine(run, line) + "\n";
  }
  // A report that did not reach its reader is no check: a script must not take the
  // status for what it says.
  if (!WriteAll(STDOUT_FILENO, report)) {
    Say(std::string("can't write the check's report: ") + std::strerror(errno));
    return kExitRefused;
  }
  Say(note.empty() ? "Check: a save would change no value." : note);
  TellDeletedLeftOut(run.Changes, true);
  return note.empty() ? kExitDone : kExitValuesChange;
}

}  // namespace script
