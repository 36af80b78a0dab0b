#include "driver/copy_session.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "commit/table_commit.h"
#include "dbase/code_pages.h"
#include "dbase/memo_file.h"
#include "dbase/table_kit.h"
#include "dbase/table_layout.h"
#include "dbase/table_status.h"
#include "dos_codes/dos_codes.h"
#include "driver/console_helpers.h"
#include "driver/progress_line.h"
#include "driver/row_sources.h"
#include "pc/dos.h"
#include "pc/keys.h"
#include "screen/video.h"

namespace driver {
namespace {

constexpr int16_t kDbaseThree = 3;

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

// The number counted up past a 9 (or written where the cells are not straight).
void ShowCarriedRecordNumber(RunData& run, Progress& progress) {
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

// Nine records in ten only the last digit changes, and its cell is a store away.
[[gnu::always_inline]] inline void ShowNextRecordNumber(RunData& run, Progress& progress) {
  const size_t last = progress.length - 1;
  if (progress.digits[last] != '9' && progress.cells != nullptr) {
    progress.cells[2 * last] = static_cast<uint8_t>(++progress.digits[last]);
    progress.cells[2 * last + 1] = kProgressAttribute;
    return;
  }
  ShowCarriedRecordNumber(run, progress);
}

// The number counted up by `by` at once, where its cells are written straight: the cells
// from the first digit that changed, as counting up one at a time leaves them.
void ShowRecordNumberAhead(Progress& progress, int64_t by) {
  uint64_t number = 0;
  for (size_t i = 0; i < progress.length; ++i) {
    number = number * 10 + static_cast<uint64_t>(progress.digits[i] - '0');
  }
  number += static_cast<uint64_t>(by);
  char digits[Progress::kMostDigits];
  size_t length = 0;
  for (uint64_t rest = number; rest > 0 || length == 0; rest /= 10) {
    digits[length++] = static_cast<char>('0' + rest % 10);
  }
  std::reverse(digits, digits + length);
  size_t first = 0;
  if (length == progress.length) {
    while (first < length && digits[first] == progress.digits[first]) ++first;
  }
  for (size_t i = first; i < length; ++i) {
    progress.cells[2 * i] = static_cast<uint8_t>(digits[i]);
    progress.cells[2 * i + 1] = kProgressAttribute;
  }
  std::memcpy(progress.digits, digits, length);
  progress.length = length;
}

}  // namespace

CopySession::~CopySession() { Close(); }

SaveOutcome CopySession::Open(const std::string& sourceName, const std::string& tableName) {
  std::vector<dbase::FieldTraits> byRow;
  SaveOutcome outcome{.status = OpenSource(sourceName, byRow)};
  if (!outcome.Failed()) outcome = MakeTarget(tableName, byRow);
  if (!outcome.Failed()) outcome.status = PlanRecords();
  return outcome;
}

// The source, its traits as the target is to take them, and its fields' traits by row.
int16_t CopySession::OpenSource(const std::string& sourceName,
                                std::vector<dbase::FieldTraits>& byRow) {
  int16_t status = 0;
  int16_t version = kDbaseThree;
  dbase::OpenTable(run_.kit, source_, status, sourceName, version, dbase::kOpenToRead);
  if (status != 0) return status;
  dbase::GetTableTraits(run_.kit, source_, status, sourceTraits_);
  if (status != 0) return status;
  // A dBase II table, which has no code page byte, is written in dBase III's layout as
  // every target was before the later dialects.
  if (dbase::RulesOf(sourceTraits_.dialect).savedAs != sourceTraits_.dialect) {
    sourceTraits_.versionByte = 0;
    sourceTraits_.languageDriver = 0;
  }
  if (run_.SourceCodePage != nullptr && run_.TargetCodePage != nullptr &&
      run_.SourceCodePage != run_.TargetCodePage) {
    if (!recoder_.Open(*run_.SourceCodePage, *run_.TargetCodePage)) {
      return dos_codes::kInvalidFunction;
    }
    // The byte of the new code page, or 0 where the dialect has none (a .CPG names it).
    const dbase::DialectRules& saved =
        dbase::RulesOf(dbase::RulesOf(sourceTraits_.dialect).savedAs);
    const dbase::LanguageDriver* driver = dbase::DriverFor(saved, *run_.TargetCodePage);
    sourceTraits_.languageDriver = driver != nullptr ? driver->byte : 0;
    sourceTraits_.languageDriverName = {};
    if (driver != nullptr) {
      std::memcpy(sourceTraits_.languageDriverName.data(), driver->dBaseName,
                  strnlen(driver->dBaseName, sourceTraits_.languageDriverName.size()));
    }
  }
  return SourceFieldTraits(run_.kit, source_, run_.FieldTable, run_.RowSource,
                           std::min<int16_t>(run_.FieldCount, kFieldTableRows), byRow);
}

SaveOutcome CopySession::MakeTarget(const std::string& tableName,
                                    const std::vector<dbase::FieldTraits>& byRow) {
  SaveOutcome outcome = CreateTarget(run_, tableName, sourceTraits_, byRow, target_, Recoder());
  if (!outcome.Failed()) dbase::GetTableTraits(run_.kit, target_, outcome.status, targetTraits_);
  return outcome;
}

// The plan, and both tables moving through the file in windows sized to the copy.
int16_t CopySession::PlanRecords() {
  int16_t status = 0;
  sourceCount_ = dbase::TableInfoOf(run_.kit, source_, status).recordCount;
  if (status != 0) return status;
  // Target field n is row n + 1's.
  status = PlanCopy(run_.kit, source_, target_, std::span<const int16_t>(run_.RowSource).subspan(1),
                    plan_, {.countLeftOut = run_.CountLeftOut, .recoding = recoder_.IsOpen()});
  if (status != 0) return status;
  CountChangesOf(plan_, changed_);
  dbase::StreamRecords(run_.kit, source_, status, sourceCount_);
  if (status != 0) return status;
  dbase::StreamRecords(run_.kit, target_, status, sourceCount_);
  return status;
}

int16_t CopySession::CopyEveryRecord(DeletedRecords deleted) {
  if (deleted == DeletedRecords::LeftOut) return CopyRecordsOf<true>(false);
  return CopyRecordsOf<false>(deleted == DeletedRecords::KeepTheirMark);
}

template <bool kLeaveOutDeleted>
int16_t CopySession::CopyRecordsOf(bool carryDeletedFlag) {
  Progress progress;
  progress.changed.reserve(Progress::kMostDigits);
  screen::PrintAt(run_.video, "Working on record #  (Esc = Cancel) :  ", kProgressRow,
                  kProgressLabelColumn, kProgressAttribute);
  progress.cells =
      screen::DirectCells(run_.video, kProgressRow, kProgressNumberColumn, Progress::kMostDigits);
  const size_t sourceBytes = sourceTraits_.recordLength;
  const size_t targetBytes = targetTraits_.recordLength;
  const int32_t sourceCount = sourceCount_;
  int16_t status = 0;
  TextRecoder* const recoder = Recoder();
  // Both records stay in the tables' windows, taken a run at a time: read in place, built
  // in place.
  dbase::RecordRun sourceRun, targetRun;
  for (int64_t recordNumber = 1;; ++recordNumber) {
    ShowNextRecordNumber(run_, progress);
    if (recordNumber > sourceCount) break;
    if (sourceRun.left == 0) {
      dbase::ReadRecordRun(run_.kit, source_, status, static_cast<int32_t>(recordNumber),
                           sourceRun);
      if (status != 0) break;
    }
    changed_.record = static_cast<uint32_t>(recordNumber);
    if (kLeaveOutDeleted && sourceRun.record[0] == dbase::layout::kDeletedMark) {
      changed_.LeaveOutDeleted();
    } else {
      if (targetRun.left == 0) {
        dbase::AppendRecordRun(run_.kit, target_, status,
                               static_cast<int32_t>(sourceCount - recordNumber + 1), targetRun);
        if (status != 0) break;
      }
      // The records after this one whose key checks the host lets pass unasked, as far as
      // both runs go, are built straight on, and their number shown once, after the last:
      // the screen at each key check that may reach the host is as it would be.
      const int64_t first = recordNumber;
      int64_t count = 1;
      if (!kLeaveOutDeleted && progress.cells != nullptr) {
        count = std::min<int64_t>(
            {sourceRun.left, targetRun.left, int64_t{run_.machine.quietKeyChecks} + 1});
      }
      const int64_t built = BuildRecords(plan_, sourceRun, sourceBytes, targetRun, targetBytes,
                                         count, carryDeletedFlag, changed_, &memos_, recoder);
      // The last record built is taken from the source below, as a record left out is; one
      // whose memo failed is taken from neither.
      recordNumber = first + (built < count ? built : built - 1);
      targetRun.Take(static_cast<int32_t>(built));
      sourceRun.Take(static_cast<int32_t>(recordNumber - first));
      if (recordNumber > first) {
        run_.machine.quietKeyChecks -= static_cast<uint32_t>(recordNumber - first);
        ShowRecordNumberAhead(progress, recordNumber - first);
      }
      if (memos_.error != 0) {
        status = static_cast<int16_t>(memos_.error);
        break;
      }
    }
    sourceRun.Take();
    uint16_t key = 0;
    if (TakeWaitingKey(run_.machine, key) && pc::KeyChar(key) == kEscChar) {
      cancelled_ = true;
      break;
    }
  }
  // The records built in the last run are appended.
  int16_t appendStatus = 0;
  dbase::AppendRecordRun(run_.kit, target_, appendStatus, 0, targetRun);
  if (status == 0) status = appendStatus;
  return status;
}

int16_t CopySession::OpenMemoTexts(const std::string& sourceName, commit::TableCommit& safe) {
  if (plan_.memoFields.empty()) return 0;
  std::string sourceFile;
  dbase::TableFileName(sourceName, sourceFile);
  // The texts are in the Original's memo file, as its own dialect keeps them: a target
  // left without memo fields may be of another dialect by its version byte.
  const dbase::DialectRules& original = dbase::RulesOf(sourceTraits_.dialect);
  const std::string memoFile = dbase::MemoFileName(sourceFile, original);
  if (!memoFile.empty() && !pc::DosIsDevice(run_.machine, memoFile)) {
    const uint16_t error = dbase::OpenMemo(run_.kit.files, memoFile, original.memo, memos_.source);
    if (error != dos_codes::kOk) dbase::CloseMemo(memos_.source);
    if (error != dos_codes::kOk && error != dos_codes::kFileNotFound) {
      return static_cast<int16_t>(error);
    }
  }
  if (!plan_.writesMemos) return 0;
  // The new memos go after what the Original's memo file holds now, which its copy later
  // writes in front of them; after an empty memo file's header when there is none.
  uint16_t handle = 0;
  if (const int16_t status = safe.AddMemo(plan_.dialect->memoExtension, handle)) return status;
  const bool source = memos_.source.open;
  dbase::AdoptMemoForAppend(
      run_.kit.files, handle, plan_.dialect->memo, source ? memos_.source.blockSize : 0,
      source ? uint64_t{memos_.source.nextBlock} * memos_.source.blockSize : 0, memos_.target);
  return 0;
}

int16_t CopySession::FinishMemos() {
  const uint16_t error = dbase::FinishMemo(memos_.target);
  dbase::CloseMemo(memos_.source);
  dbase::CloseMemo(memos_.target);
  return static_cast<int16_t>(error);
}

int16_t CopySession::Close() {
  dbase::CloseMemo(memos_.source);
  dbase::CloseMemo(memos_.target);
  int16_t status = 0;
  if (source_ != 0) dbase::CloseTable(run_.kit, source_, status, dbase::kCloseAnyway);
  status = 0;
  if (target_ != 0) dbase::CloseTable(run_.kit, target_, status, dbase::kCloseAnyway);
  return status;
}

namespace {

// A name as loaded in the new code page, laid into a copy of its descriptor; false, with
// the row's message said, when it lacks a character there or no longer fits its room.
bool RecodedName(RunData& run, TextRecoder& recoder, const SourceField& origin,
                 dbase::StoredField& stored) {
  stored = origin.stored;
  const dbase::DescriptorLayout& layout = dbase::RulesOf(stored.dialect).descriptors;
  const auto room = static_cast<size_t>(layout.nameBytes);
  size_t length = 0;
  bool ascii = true;
  for (; length < room && stored.bytes[length] != 0; ++length) {
    if (stored.bytes[length] >= 0x80) ascii = false;
  }
  if (ascii) return true;
  std::string_view name;
  const Recoded recoded =
      recoder.Convert({reinterpret_cast<const char*>(stored.bytes.data()), length}, SIZE_MAX, name);
  const std::string page = run.TargetCodePage != nullptr ? run.TargetCodePage->label : "";
  if (recoded.noEquivalent) {
    run.RefusedFieldWhy = "Its name has a character " + page + " lacks.";
    return false;
  }
  const auto most = static_cast<size_t>(layout.maxNameLength);
  if (name.size() > most) {
    run.RefusedFieldWhy = "Its name is " + Digits(static_cast<int64_t>(name.size())) +
                          " bytes in " + page + "; " + Digits(static_cast<int64_t>(most)) + " fit.";
    return false;
  }
  std::memset(stored.bytes.data(), 0, room);
  std::memcpy(stored.bytes.data(), name.data(), name.size());
  return true;
}

// A row's field: what the user did not change as the source stores it, what the user
// typed as AddField checks it. The kit lays out anew the fields of a source saved in
// another dialect (dBase II's, in dBase III's), unchecked as the others are. A name as
// loaded goes into the new code page with `recoder`.
void AddRowField(RunData& run, int16_t handle, int16_t& status, int16_t& position, int16_t r,
                 const std::string& type, TextRecoder* recoder) {
  const FieldRow& row = run.FieldTable[static_cast<size_t>(r)];
  const SourceField* origin = OriginOf(run, r);
  const bool name = NameAsLoaded(run, r);
  const bool shape = ShapeAsLoaded(run, r);
  dbase::StoredField recoded;
  const dbase::StoredField* stored = origin != nullptr ? &origin->stored : nullptr;
  // Only a name as loaded goes into the new code page: a name given anew replaces it.
  if (recoder != nullptr && name) {
    if (!RecodedName(run, *recoder, *origin, recoded)) {
      status = dbase::kBadName;
      return;
    }
    stored = &recoded;
  }
  if (shape) {
    dbase::AddStoredField(run.kit, handle, status, position, *stored,
                          name ? std::string() : RowName(row));
  } else if (origin != nullptr && (name || !RowName(row).empty())) {
    // Of its source field, so that a width it came with passes as it came.
    dbase::AddFieldNamedAs(run.kit, handle, status, position, *stored, type,
                           static_cast<int16_t>(RowWholeWidth(row)), RowPlaces(row),
                           name ? std::string() : RowName(row));
  } else {
    dbase::AddField(run.kit, handle, status, position, RowName(row), type,
                    static_cast<int16_t>(RowWholeWidth(row)), RowPlaces(row));
  }
}

}  // namespace

SaveOutcome CreateTarget(RunData& run, const std::string& targetName,
                         const dbase::TableTraits& traits,
                         const std::vector<dbase::FieldTraits>& fieldTraits, int16_t& handle,
                         TextRecoder* recoder) {
  run.RefusedFieldWhy.clear();
  SaveOutcome outcome;
  int16_t& status = outcome.status;
  int16_t version = kDbaseThree;
  dbase::OpenTable(run.kit, handle, status, targetName, version, dbase::kCreateReplacingCached);
  if (status != 0) return outcome;
  dbase::SetTableTraits(run.kit, handle, status, traits);
  if (status != 0) return outcome;
  const int16_t lastRow = std::min<int16_t>(run.FieldCount, kFieldTableRows);
  std::string type(1, ' ');
  for (int16_t r = 2; r <= lastRow; ++r) {
    const FieldRow& row = run.FieldTable[static_cast<size_t>(r)];
    type[0] = static_cast<char>(RowType(row));
    int16_t position = 0;
    int16_t fieldStatus = 0;
    AddRowField(run, handle, fieldStatus, position, r, type, recoder);
    if (fieldStatus == 0 && static_cast<size_t>(r) < fieldTraits.size()) {
      dbase::SetFieldTraits(run.kit, handle, fieldStatus, position,
                            fieldTraits[static_cast<size_t>(r)]);
    }
    if (fieldStatus != 0) return {.status = fieldStatus, .refusedRow = r};
  }
  dbase::FinishCreate(run.kit, handle, status);
  if (status != 0) return outcome;
  int16_t closeStatus = 0;
  dbase::CloseTable(run.kit, handle, closeStatus, dbase::kCloseAnyway);
  version = kDbaseThree;
  dbase::OpenTable(run.kit, handle, status, targetName, version, dbase::kOpenCached);
  return outcome;
}

}  // namespace driver
