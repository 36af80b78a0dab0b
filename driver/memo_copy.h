#pragma once
// The memo file of a source whose memo fields are carried: the target's memo values are
// block numbers into it, so the file goes beside the target with every block in use.
#include <cstdint>
#include <string>

#include "commit/table_commit.h"
#include "dbase/memo_file.h"
#include "dbase/table_dialect.h"
#include "driver/run_data.h"

namespace driver {

// Copies the source's memo file (the source table file's base name with the memo
// extension of `dialect`, the target's and the source's) whole, as it is when the copy begins, into
// the commit's temporary memo file beside the target, which gets the same extension. The
// kilobytes copied show on the progress line; Esc stops the copy and sets `cancelled`. A source
// without a memo file (memo fields added in the editor, or a memo file gone missing) gives
// the target an empty memo file of the dialect's kind, so that the table has the file its memo
// fields call for; one that is a device or a pipe gives 5, access denied; one cut short
// during the copy 38, end of file; otherwise the status is a DOS error.
// With `appended` open, new memos are already in the temporary memo file after its first
// appendFrom bytes: the copy writes that many at most, in front of them, on its handle.
int16_t CopyMemoFile(RunData& run, const std::string& sourceTableFile,
                     const dbase::DialectRules& dialect, commit::TableCommit& target,
                     bool& cancelled, const dbase::MemoFile* appended = nullptr);

}  // namespace driver
