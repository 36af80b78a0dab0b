// --structure: the rows typed from the file's lines as the editor's cells take them, then
// the editor's own save, committed as the options allow.
#include <algorithm>
#include <optional>
#include <vector>

#include "dbase/table_status.h"
#include "driver/console_helpers.h"
#include "driver/copy_notice.h"
#include "driver/field_table.h"
#include "driver/program.h"
#include "driver/record_copier.h"
#include "driver/row_sources.h"
#include "driver/sidecar_files.h"
#include "driver/table_code_page.h"
#include "driver/text.h"
#include "rules/cell_messages.h"
#include "rules/type_limits.h"
#include "script/scripted_run.h"
#include "script/scripted_steps.h"
#include "script/structure_file.h"
#include "script/typed_row.h"

namespace script {
namespace {

// The Original's field a line names as its source. Of fields of one name (which the
// listing names alike), each line takes the next that no line before it took.
int16_t SourceField(const driver::RunData& run, const std::string& name, std::vector<bool>& taken) {
  const int16_t first = driver::SourceFieldOfName(run, name);
  if (first == 0) return 0;
  const std::string& stored = run.SourceFields[static_cast<size_t>(first)].name;
  for (size_t i = static_cast<size_t>(first); i < run.SourceFields.size(); ++i) {
    if (run.SourceFields[i].name == stored && !taken[i]) {
      taken[i] = true;
      return static_cast<int16_t>(i);
    }
  }
  return first;
}

// Why the kit refused a row, as a line of the file is told: a width wider than its type
// takes (one the row kept through a change of its type, which the kit holds to the widest
// the dialect's programs open) as a typed width is; anything else by the cell at fault, as
// the editor of a later dialect says it, in a dBase III table too (whose editor's message
// for every refused row speaks of the name), and a name as the editor says it.
std::string RefusedRowReason(const driver::RunData& run, int16_t row) {
  const driver::FieldRow& field = run.FieldTable[static_cast<size_t>(row)];
  const rules::WidthLimit limit = rules::WidthLimitOf(*run.TypeRules, driver::RowType(field));
  if (run.LastSave.status != dbase::kBadWidth || !run.RefusedFieldWhy.empty() || limit.fixed ||
      driver::RowWholeWidth(field) <= limit.largest) {
    return driver::RefusedFieldReason(run, run.LastSave.status, true);
  }
  std::string text;
  rules::WriteLineMessage({rules::MessageKind::NumberRange, 0, limit.largest}, false,
                          *run.TypeRules, text);
  return text;
}

// The rows from the lines; false when any line is no field the editor would take, each
// such line told with its number.
bool TypeRows(driver::RunData& run, const ApplyOptions& options, std::vector<FieldLine>& fields) {
  std::vector<LineError> errors;
  ReadStructure(options.structureText, fields, errors);
  if (fields.empty() && errors.empty()) {
    Say(options.structureName + ": no field line; a New table needs one field at least.");
    Say("Nothing written.");
    return false;
  }
  const size_t mostFields = static_cast<size_t>(run.MaxFields - 1);
  std::vector<bool> taken(run.SourceFields.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldLine& field = fields[i];
    if (i >= mostFields) {
      errors.push_back({field.lineNumber, "more fields than the list holds: " +
                                              driver::Digits(static_cast<int64_t>(mostFields))});
      break;
    }
    const size_t r = i + 2;
    driver::FieldRow& row = run.FieldTable[r];
    int16_t origin = 0;
    if (field.from) {
      origin = SourceField(run, *field.from, taken);
      if (origin == 0) {
        errors.push_back({field.lineNumber, EchoedWord(field.name) + ": " +
                                                ShownName(run.SourceName) + " has no field " +
                                                EchoedWord(*field.from) + "."});
        continue;
      }
      row = run.SourceFields[static_cast<size_t>(origin)].row;
    } else {
      // An inserted row: a blank name, no type, no width.
      row = driver::FieldRow{};
      driver::SetRowName(row, "");
      driver::SetRowType(row, ' ');
    }
    run.RowOrigin[r] = origin;
    std::string refusal;
    const TypedCells cells{field.name, field.type, static_cast<int32_t>(field.width),
                           static_cast<int32_t>(field.places)};
    if (!TypeRow(run, static_cast<int16_t>(r), cells, refusal)) {
      errors.push_back({field.lineNumber, EchoedWord(field.name) + ": " + refusal});
    }
  }
  std::sort(errors.begin(), errors.end(),
            [](const LineError& a, const LineError& b) { return a.lineNumber < b.lineNumber; });
  for (const LineError& error : errors) {
    Say(options.structureName + ":" + std::to_string(error.lineNumber) + ": " + error.what);
  }
  if (!errors.empty()) {
    Say("Nothing written: the structure has " + std::to_string(errors.size()) +
        (errors.size() == 1 ? " bad line." : " bad lines."));
    return false;
  }
  const size_t count = fields.size() + 1;
  for (size_t r = count + 1; r < run.FieldTable.size(); ++r) {
    run.FieldTable[r] = driver::FieldRow{};
    run.RowOrigin[r] = 0;
  }
  run.FieldCount = static_cast<int16_t>(count);
  // The editor's way for a line without a source field, its name's field; a line that
  // names one takes that one, renamed or not.
  driver::ResolveRowSources(run);
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].from) run.RowSource[i + 2] = run.RowOrigin[i + 2];
  }
  return true;
}

}  // namespace

int ApplyStructure(driver::RunData& run, const ApplyOptions& options, HeadlessHost& host) {
  // In place, the table is the New table the user asked to replace.
  const driver::ExistingTarget existing = options.replace || options.check || run.InPlace
                                              ? driver::ExistingTarget::Replace
                                              : driver::ExistingTarget::Refuse;
  driver::FinishCutSaves(run);
  if (driver::CheckNames(run, existing) != driver::Checks::Pass) return kExitRefused;
  // The structure file is the user's too: one that is also a file of the New pair (in
  // another case, by a link) is never written over by the table it describes.
  if (options.structureFile && !options.check && !run.TargetName.empty()) {
    const std::string same = driver::NewPairFileThatIs(run, *options.structureFile);
    if (!same.empty()) {
      Say(ShownName(same) + " is the structure file.  Give the New table another name.");
      return kExitRefused;
    }
  }
  // A shapefile's shapes go with its table's records one for one, by their order.
  if (options.deleted == driver::DeletedRecords::LeftOut &&
      driver::BesideAShapefile(run, run.SourceName)) {
    Say(ShownName(run.SourceName) + " is a shapefile's table: a pack would misalign shapes.");
    Say("Use --deleted=keep or --deleted=undelete.  Nothing written.");
    return kExitRefused;
  }
  if (!driver::LoadSource(run, false)) return kExitRefused;
  if (options.codePage != nullptr) {
    // The Original's code page, as it tells it or the option names it; nothing is written
    // when neither does.
    std::string why;
    if (!driver::ChooseCodePages(run, *options.codePage, options.sourceCodePage, why)) {
      for (size_t end = why.find('\n'); end != std::string::npos; end = why.find('\n')) {
        Say(why.substr(0, end));
        why.erase(0, end + 1);
      }
      Say(why);
      Say("Nothing written.");
      return kExitRefused;
    }
  }
  std::vector<FieldLine> fields;
  if (!TypeRows(run, options, fields)) return kExitRefused;
  host.SetRecordTotal(run.SourceRecords);

  run.MayReplaceTarget = existing == driver::ExistingTarget::Replace;
  run.CountLeftOut = true;
  run.Commit = options.check    ? driver::SaveCommit::Never
               : options.strict ? driver::SaveCommit::IfNoValueChanged
                                : driver::SaveCommit::Always;
  // Copies, as the editor's save hands them.
  const std::string sourceName = run.SourceName;
  const std::string targetName = run.TargetName;
  driver::CopyRecords(run, sourceName, targetName, options.deleted);
  host.ClearProgress();

  if (run.LastSave.refusedRow != 0) {
    // The row the table kit refused, told by its line.
    const size_t field = static_cast<size_t>(run.LastSave.refusedRow - 2);
    const int line = field < fields.size() ? fields[field].lineNumber : 0;
    const std::string name = field < fields.size() ? EchoedWord(fields[field].name) : "";
    Say(options.structureName + ":" + std::to_string(line) + ": " + name + ": " +
        RefusedRowReason(run, run.LastSave.refusedRow));
    return kExitRefused;
  }
  if (run.LastSave.Failed()) {
    Say(ShownName(run.SaveMessage));
    return kExitRefused;
  }
  if (options.check) return CheckReport(run, options.json);
  // Every field the note counts is named, however long the line.
  const std::string note = driver::WholeNotice(run.Changes, run.ChangedFields, QuoteWord);
  if (options.strict && !note.empty()) {
    Say("Nothing written: --strict, and the save would lose or change values:");
    Say(note);
    return kExitValuesChange;
  }
  if (!note.empty()) Say(note);
  TellDeletedLeftOut(run.Changes, false);
  if (!run.IndexNote.empty()) Say(run.IndexNote);
  return kExitDone;
}

}  // namespace script
