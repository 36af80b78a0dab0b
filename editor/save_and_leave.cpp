// F2 has the copier build the target from the rows as they stand; Esc leaves the editor.
#include <string_view>

#include "driver/console_helpers.h"
#include "driver/record_copier.h"
#include "driver/row_sources.h"
#include "editor/editor_state.h"

namespace editor {

namespace {

constexpr std::string_view kFlagQuestion =
    "Should I include the Deleted Record Flag?  Press (Y)es or (N)o -->";
constexpr std::string_view kSavingStart = "Saving ";
constexpr std::string_view kSavingEnd = ".  Just a moment . . .";

}  // namespace

void SaveTable(EditorState& ed) {
  driver::RunData& run = ed.run;
  SetMessageText(ed, kFlagQuestion);
  ShowAndBeep(ed);

  std::string key;
  driver::WaitKey(run, key);
  const int16_t includeDeletedFlag = key == "Y" ? driver::kTrue : driver::kFalse;

  ed.message.assign(kSavingStart);
  ed.message += run.TargetName;
  ed.message += kSavingEnd;
  driver::SetMessage(run, ed.message);
  ShowAndBeep(ed);

  // Copies, so that nothing the copier does to the run's names can reach them.
  const std::string sourceName = run.SourceName;
  const std::string targetName = run.TargetName;
  driver::ResolveRowSources(run);
  driver::CopyRecords(run, sourceName, targetName, includeDeletedFlag);

  SetMessageText(ed, {});
  driver::ShowMessage(run);
}

void LeaveEditor(EditorState& ed) {
  if (ed.run.FieldCount < 1) ed.run.FieldCount = 1;
}

}  // namespace editor
