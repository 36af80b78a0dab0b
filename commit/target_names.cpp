#include "commit/target_names.h"

#include <string_view>

#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dos_codes/dos_case.h"
#include "pc/dos.h"

namespace commit {
namespace {

using dos_codes::SameIgnoringCase;
using pc::LastPart;

constexpr std::string_view kAddedExtension = dbase::kTableExtension;

// Small letters and no capital ones: a name typed in small letters.
bool TypedInSmallLetters(std::string_view s) {
  bool small = false;
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') return false;
    small = small || (c >= 'a' && c <= 'z');
  }
  return small;
}

// The table file's name with its added extension in the case of the word of the command
// line it came from; the name itself when it came from none.
std::string SpelledAsTyped(const pc::Machine& machine, const std::string& tableFile) {
  if (tableFile.size() <= kAddedExtension.size()) return tableFile;
  const std::string_view stem(tableFile.data(), tableFile.size() - kAddedExtension.size());
  if (!SameIgnoringCase(std::string_view(tableFile).substr(stem.size()), kAddedExtension))
    return tableFile;
  const std::string word = pc::DosTypedWord(machine, stem);
  if (word.empty() || LastPart(word).find('.') != std::string_view::npos) return tableFile;
  return word + (TypedInSmallLetters(LastPart(word)) ? ".dbf" : ".DBF");
}

constexpr char kBackupTable[] = ".BAK";
constexpr char kBackupMemo[] = ".TBK";
constexpr char kBackupSidecar[] = ".CBK";

}  // namespace

std::string BackupSidecarOf(const std::string& sidecarFile) {
  return dbase::MemoFileName(sidecarFile, kBackupSidecar);
}

BackupNames BackupNamesOf(const std::string& tableFile) {
  return {dbase::MemoFileName(tableFile, kBackupTable), dbase::MemoFileName(tableFile, kBackupMemo),
          dbase::MemoFileName(tableFile, kBackupSidecar)};
}

uint16_t TargetPath(const pc::Machine& machine, const std::string& tableFile, std::string& path) {
  return pc::ResolveDosName(machine, SpelledAsTyped(machine, tableFile), true, path);
}

}  // namespace commit
