#include "driver/record_copier.h"

#include <algorithm>
#include <cstring>

#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "driver/console_helpers.h"
#include "driver/copy_notice.h"
#include "driver/copy_plan.h"
#include "driver/memo_copy.h"
#include "driver/progress_line.h"
#include "driver/safe_target.h"
#include "pc/keys.h"
#include "screen/video.h"

namespace driver {
namespace {

constexpr int16_t kDbaseThree = 3;
constexpr int16_t kOpenExisting = 0;
constexpr int16_t kCreateReplacing = 6;  // create replacing (2), records through the page cache (4)
// The reopened target takes its appends through the page cache too, so that records reach
// the file a window at a time rather than one write each.
constexpr int16_t kOpenExistingCached = 4;
constexpr int16_t kCloseAnyway = 1;

// The record number on the progress line, counted up in its decimal digits. Numbers only
// grow, so only the digits from the first one that changed are written: mostly the last
// one alone. The cells of the number are found once a copy; when the adapter lets them be
// written straight, a record costs a store or two.
struct Progress {
  static constexpr size_t kMostDigits = 11;  // a 32-bit count and one more
  char digits[kMostDigits] = {'0'};
  size_t length = 1;
  uint8_t* cells = nullptr;
  // Kept for the whole copy, so that no record allocates.
  std::string changed;
};

void ShowNextRecordNumber(RunData& run, Progress& progress) {
  size_t first = progress.length;
  while (first > 0 && progress.digits[first - 1] == '9') progress.digits[--first] = '0';
  if (first == 0) {
    std::memmove(progress.digits + 1, progress.digits, progress.length++);
    progress.digits[0] = '1';
  } else {
    ++progress.digits[--first];
  }
  if (progress.cells != nullptr) {
    for (size_t i = first; i < progress.length; ++i) {
      progress.cells[2 * i] = static_cast<uint8_t>(progress.digits[i]);
      progress.cells[2 * i + 1] = kProgressAttribute;
    }
    return;
  }
  progress.changed.assign(progress.digits + first, progress.length - first);
  screen::PrintAt(run.video, progress.changed, kProgressRow,
                  static_cast<int16_t>(kProgressNumberColumn + first), kProgressAttribute);
}

void Tell(RunData& run, const std::string& message) {
  SetMessage(run, message);
  ShowMessage(run);
  WarnBeep(run);
  std::string key;
  WaitKey(run, key);
}

// Steps from opening the tables to the end of the record loop; the tables it opened are
// left in the handles for the caller to close. The source is opened first, so that the
// target is made with its code page.
int16_t CopyInto(RunData& run, const std::string& sourceName, const std::string& tableName,
                 int16_t includeDeletedFlag, int16_t& source, int16_t& target, CopyPlan& plan,
                 ChangedValues& changed) {
  int16_t status = 0;
  int16_t version = kDbaseThree;
  dbase::OpenTable(run.kit, source, status, sourceName, version, kOpenExisting);
  if (status != 0) return status;
  dbase::TableTraits sourceTraits, targetTraits;
  dbase::GetTableTraits(run.kit, source, status, sourceTraits);
  if (status != 0) return status;
  // A dBase II table, which has no code page byte, is written in dBase III's layout as
  // every target was before the later dialects.
  if (sourceTraits.dialect == dbase::Dialect::DBase2) {
    sourceTraits.versionByte = 0;
    sourceTraits.languageDriver = 0;
  }
  std::vector<dbase::FieldTraits> fieldTraits;
  status = SourceFieldTraits(run.kit, source, run.FieldTable,
                             std::min<int16_t>(run.FieldCount, kFieldTableRows), fieldTraits);
  if (status != 0) return status;
  CreateTarget(run, tableName, sourceTraits, fieldTraits, target, status);
  if (status != 0) return status;
  dbase::GetTableTraits(run.kit, target, status, targetTraits);
  if (status != 0) return status;

  const int32_t sourceCount = dbase::TableInfoOf(run.kit, source, status).recordCount;
  if (status != 0) return status;
  status = PlanCopy(run.kit, source, target, plan);
  if (status != 0) return status;

  // Both tables move through the file in windows sized to the copy.
  dbase::StreamRecords(run.kit, source, status, sourceCount);
  if (status != 0) return status;
  dbase::StreamRecords(run.kit, target, status, sourceCount);
  if (status != 0) return status;

  Progress progress;
  progress.changed.reserve(Progress::kMostDigits);
  screen::PrintAt(run.video, "Working on record #  (Esc = Cancel) :  ", kProgressRow,
                  kProgressLabelColumn, kProgressAttribute);
  progress.cells =
      screen::DirectCells(run.video, kProgressRow, kProgressNumberColumn, Progress::kMostDigits);
  const bool carryDeletedFlag = includeDeletedFlag != kFalse;
  const size_t sourceBytes = sourceTraits.recordLength;
  const size_t targetBytes = targetTraits.recordLength;
  // Both records stay in the tables' windows, taken a run at a time: read in place, built
  // in place.
  dbase::RecordRun sourceRun, targetRun;
  for (int64_t recordNumber = 1;; ++recordNumber) {
    ShowNextRecordNumber(run, progress);
    if (recordNumber > sourceCount) break;
    if (sourceRun.left == 0) {
      dbase::ReadRecordRun(run.kit, source, status, static_cast<int32_t>(recordNumber), sourceRun);
      if (status != 0) break;
    }
    if (targetRun.left == 0) {
      dbase::AppendRecordRun(run.kit, target, status,
                             static_cast<int32_t>(sourceCount - recordNumber + 1), targetRun);
      if (status != 0) break;
    }
    BuildRecord(plan, {sourceRun.record, sourceBytes}, {targetRun.record, targetBytes},
                carryDeletedFlag, changed);
    sourceRun.Take();
    targetRun.Take();
    uint16_t key = 0;
    if (TakeWaitingKey(run.machine, key) && pc::KeyChar(key) == kEscChar) break;
  }
  // The records built in the last run are appended.
  int16_t appendStatus = 0;
  dbase::AppendRecordRun(run.kit, target, appendStatus, 0, targetRun);
  if (status == 0) status = appendStatus;
  return status;
}

}  // namespace

void CreateTarget(RunData& run, const std::string& targetName, const dbase::TableTraits& traits,
                  const std::vector<dbase::FieldTraits>& fieldTraits, int16_t& handle,
                  int16_t& status) {
  int16_t version = kDbaseThree;
  dbase::OpenTable(run.kit, handle, status, targetName, version, kCreateReplacing);
  if (status != 0) return;
  dbase::SetTableTraits(run.kit, handle, status, traits);
  if (status != 0) return;
  const int16_t lastRow = std::min<int16_t>(run.FieldCount, kFieldTableRows);
  std::string type(1, ' ');
  for (int16_t r = 2; r <= lastRow; ++r) {
    const FieldRow& row = run.FieldTable[static_cast<size_t>(r)];
    type[0] = static_cast<char>(RowType(row));
    int16_t position = 0;
    int16_t fieldStatus = 0;
    dbase::AddField(run.kit, handle, fieldStatus, position, RowName(row), type, RowWidth(row),
                    RowPlaces(row));
    if (fieldStatus == 0 && static_cast<size_t>(r) < fieldTraits.size()) {
      dbase::SetFieldTraits(run.kit, handle, fieldStatus, position,
                            fieldTraits[static_cast<size_t>(r)]);
    }
    if (fieldStatus != 0) {
      status = static_cast<int16_t>(-r);
      return;
    }
  }
  dbase::FinishCreate(run.kit, handle, status);
  if (status != 0) return;
  int16_t closeStatus = 0;
  dbase::CloseTable(run.kit, handle, closeStatus, kCloseAnyway);
  version = kDbaseThree;
  dbase::OpenTable(run.kit, handle, status, targetName, version, kOpenExistingCached);
}

void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 int16_t includeDeletedFlag) {
  SafeTarget safe;
  CopyPlan plan;
  int16_t source = 0, target = 0;
  ChangedValues changed;
  int16_t status = BeginSafeTarget(run.machine, targetName, safe);
  if (status == 0) {
    status = CopyInto(run, sourceName, safe.tableTemp, includeDeletedFlag, source, target, plan,
                      changed);
  }
  // Esc during the memo file's copy leaves the target as it was: a table whose memo file
  // is cut short points at texts that are not there.
  bool cancelled = false;
  if (status == 0 && plan.memo) {
    std::string sourceFile;
    dbase::TableFileName(sourceName, sourceFile);
    status = CopyMemoFile(run, sourceFile, *plan.dialect, safe, cancelled);
  }

  screen::PrintAt(run.video, std::string(80, ' '), kProgressRow, 1, kProgressAttribute);
  int16_t closeStatus = 0;
  dbase::CloseTable(run.kit, source, closeStatus, kCloseAnyway);
  closeStatus = 0;
  dbase::CloseTable(run.kit, target, closeStatus, kCloseAnyway);
  // The target's close writes what its page cache still holds, the header and the end
  // marker: if that fails, the table on disk is not the one that was built.
  if (status == 0) status = closeStatus;
  run.Changes = changed;
  const std::string notice = ChangedValuesNotice(changed);
  const bool commit = run.Commit == SaveCommit::Always ||
                      (run.Commit == SaveCommit::IfNoValueChanged && notice.empty());
  if (status == 0 && !cancelled && commit) status = CommitSafeTarget(run.machine, safe);
  AbandonSafeTarget(run.machine, safe);
  run.SaveStatus = status;

  if (status < 0) {
    Tell(run, "Error:  field #" + Digits(-status) +
                  ". Is name valid/a dup?  Allowed are:  A-Z, 0-9 and _.");
  } else if (status > 0) {
    Tell(run, "Error #: " + Digits(status) + " occurred.  Check you manual for details.");
  } else if (!notice.empty()) {
    Tell(run, notice);
  }
}

}  // namespace driver
