#include "driver/record_copier.h"

#include "dbase/table_kit.h"
#include "driver/console_helpers.h"
#include "driver/copy_notice.h"
#include "driver/copy_session.h"
#include "driver/memo_copy.h"
#include "driver/progress_line.h"
#include "driver/safe_target.h"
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

void CopyRecords(RunData& run, const std::string& sourceName, const std::string& targetName,
                 int16_t includeDeletedFlag) {
  SafeTarget safe;
  CopySession session(run);
  int16_t status = BeginSafeTarget(run.machine, targetName, safe);
  if (status == 0) status = session.Open(sourceName, safe.tableTemp);
  if (status == 0) status = session.CopyEveryRecord(includeDeletedFlag);
  // Esc during the memo file's copy leaves the target as it was: a table whose memo file
  // is cut short points at texts that are not there.
  bool cancelled = false;
  if (status == 0 && session.Plan().memo) {
    std::string sourceFile;
    dbase::TableFileName(sourceName, sourceFile);
    status = CopyMemoFile(run, sourceFile, *session.Plan().dialect, safe, cancelled);
  }

  screen::PrintAt(run.video, std::string(80, ' '), kProgressRow, 1, kProgressAttribute);
  // If the target's close fails, the table on disk is not the one that was built.
  const int16_t closeStatus = session.Close();
  if (status == 0) status = closeStatus;
  run.Changes = session.Changed();
  const std::string notice = ChangedValuesNotice(run.Changes);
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
