#include "driver/record_copier.h"

#include <optional>

#include "commit/table_commit.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "dos_codes/dos_codes.h"
#include "driver/console_helpers.h"
#include "driver/copy_notice.h"
#include "driver/copy_session.h"
#include "driver/field_load.h"
#include "driver/memo_copy.h"
#include "driver/original_check.h"
#include "driver/program.h"
#include "driver/progress_line.h"
#include "driver/sidecar_files.h"
#include "driver/table_code_page.h"
#include "screen/video.h"

namespace driver {
namespace {

void Tell(RunData& run, const std::string& message) {
  SetMessage(run, message);
  ShowMessage(run);
  WarnBeep(run);
  std::string key;
  WaitKey(run, key);
}

}  // namespace

std::string RefusedFieldReason(const RunData& run, int16_t fieldStatus) {
  return RefusedFieldReason(run, fieldStatus, run.TypeRules->refusedCellNamed);
}

std::string RefusedFieldReason(const RunData& run, int16_t fieldStatus, bool cellNamed) {
  if (!run.RefusedFieldWhy.empty()) return run.RefusedFieldWhy;
  if (cellNamed) {
    switch (fieldStatus) {
      case dbase::kBadVersionOrType: return "Its type is not one this table can take.";
      case dbase::kBadWidth: return "Its width is not one its type can take.";
      case dbase::kBadDecimals: return "Its places must be fewer than its width.";
      default: break;
    }
  }
  return "Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _.";
}

namespace {

// After a save in place the table is the one saved, and the rows are its fields: the next
// save restructures it as it now is, as dBase's MODIFY STRUCTURE does, its own old pair the
// backup. Should its header not read, no later save may read it with the rows as they are.
void TakeTheSavedTable(RunData& run, const std::string& tableName) {
  const FieldTableRows rows = run.FieldTable;
  const int16_t count = run.FieldCount;
  const RowNumbers origins = run.RowOrigin;
  std::vector<SourceField> fields = run.SourceFields;
  int16_t status = 0;
  LoadFieldTable(run, tableName, status);
  if (status == 0 && run.Original.state == OriginalSeen::State::Seen) return;
  run.FieldTable = rows;
  run.FieldCount = count;
  run.RowOrigin = origins;
  run.SourceFields = std::move(fields);
  run.Original.state = OriginalSeen::State::ChangedWhileLoaded;
}

}  // namespace

void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 int16_t includeDeletedFlag) {
  CopyRecords(
      run, sourceName, targetName,
      includeDeletedFlag != kFalse ? DeletedRecords::KeepTheirMark : DeletedRecords::BecomeLive);
}

void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 DeletedRecords deleted) {
  commit::TableCommit safe(run.machine, run.SaveOptions);
  CopySession session(run);
  // In place, the Original's pair is the one replaced, and its backup is written in the
  // same swap.
  std::optional<commit::InPlace> inPlace;
  if (run.InPlace) {
    inPlace = commit::InPlace{run.KeepBackup, dbase::RulesOf(run.SourceDialect).memoExtension};
  }
  SaveOutcome outcome{.status = safe.Begin(targetName, sourceName, inPlace)};
  int16_t& status = outcome.status;
  // A save that a crash cut short in the directory, now finished, is told before this one.
  for (const std::string& line : safe.Told()) Tell(run, line);
  // Another save of the name may have made the New table since the names were checked;
  // with the lock held, none can make it now.
  const std::string existing = status == 0 && !run.MayReplaceTarget ? ExistingNewFile(run) : "";
  if (!existing.empty()) status = dos_codes::kFileExists;
  run.tableFiles.Hold(safe.TableName(), safe.TableDescriptor());
  // The Original must be the table the load read, before its files are opened and after
  // they were read: another put in its place would be read with the loaded fields' offsets.
  std::string sourceFile;
  dbase::TableFileName(sourceName, sourceFile);
  bool originalChanged = false;
  const auto asLoaded = [&] {
    originalChanged = !OriginalAsLoaded(run, sourceFile);
    if (originalChanged) status = dos_codes::kAccessDenied;
  };
  if (status == 0) asLoaded();
  if (status == 0) outcome = session.Open(sourceName, safe.TableName());
  if (status == 0) status = session.OpenMemoTexts(sourceName, safe);
  if (status == 0) asLoaded();
  if (status == 0) status = session.CopyEveryRecord(deleted);
  // Esc during the copy of the records or of the memo file cancels the save: the New pair
  // stays as it was, never a part of the records, nor a table whose memo file is cut short.
  bool cancelled = session.Cancelled();
  if (status == 0 && !cancelled && session.Plan().memo) {
    status = CopyMemoFile(run, sourceFile, *session.Plan().dialect, safe, cancelled,
                          &session.AppendedMemos());
  }
  if (status == 0 && !cancelled) asLoaded();
  // The new memos' blocks are counted in the header the copy wrote.
  const int16_t memoStatus = session.FinishMemos();
  if (status == 0 && !cancelled) status = memoStatus;

  screen::PrintAt(run.video, std::string(80, ' '), kProgressRow, 1, kProgressAttribute);
  // If the target's close fails, the table on disk is not the one that was built.
  const int16_t closeStatus = session.Close();
  if (status == 0) status = closeStatus;
  run.tableFiles.Hold({}, -1);
  run.Changes = session.Changed();
  run.ChangedFields = session.Plan().fields;
  const std::string notice = ChangedValuesNotice(run.Changes, session.Plan());
  // Nothing of the source lost or changed: no value counted of any kind, those the note
  // leaves out included.
  const bool commit = run.Commit == SaveCommit::Always ||
                      (run.Commit == SaveCommit::IfNoValueChanged && !run.Changes.Any());
  if (status == 0 && !cancelled && commit) {
    // The Original's .CPG file goes beside the New table as it is, or names the code page
    // the save wrote the text in.
    const std::optional<std::string> codePageFile =
        NewCodePageFile(run, ReadCodePageFile(run, sourceFile), *session.Plan().dialect);
    status = safe.AddSidecar(codePageFile ? &*codePageFile : nullptr);
    if (status == 0) status = safe.Commit();
  }
  safe.Abandon();
  run.LastSave = outcome;
  // The program writes no index: a table saved anew has none that matches it.
  const std::vector<std::string> indexFiles = !outcome.Failed() && !cancelled && commit
                                                  ? OriginalIndexFiles(run, sourceName)
                                                  : std::vector<std::string>();
  run.IndexNote = IndexNotRebuilt(indexFiles, 0);
  if (run.InPlace && !outcome.Failed() && !cancelled && commit) TakeTheSavedTable(run, sourceName);

  // The save's own message, whole: the message line shows it cut to its width.
  std::string& told = run.SaveMessage;
  told.clear();
  if (outcome.refusedRow != 0) {
    told = "Error:  field #" + Digits(outcome.refusedRow) + ". " + RefusedFieldReason(run, status);
  } else if (originalChanged) {
    told = "Error:  " + sourceName + " changed since it was loaded: nothing was saved.";
  } else if (!safe.Problem().empty()) {
    told = safe.Problem();
  } else if (!existing.empty()) {
    told = ReplaceRefused(existing);
  } else if (status == dos_codes::kSharingViolation) {
    told = "Error:  Another save is writing " + safe.TableFile() + ".  Try again later.";
  } else if (outcome.Failed()) {
    told = "Error #: " + Digits(status) + " occurred.  Check you manual for details.";
  } else if (cancelled) {
    told = "The save was cancelled: " + targetName + " was not changed.";
  } else if (!notice.empty()) {
    told = notice;
  }
  if (!told.empty()) Tell(run, told);
  if (!indexFiles.empty()) Tell(run, IndexNotRebuilt(indexFiles, kMessageLineLength));
}

}  // namespace driver
