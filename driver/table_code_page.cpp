#include "driver/table_code_page.h"

#include "commit/target_names.h"
#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "dos_codes/dos_case.h"
#include "dos_codes/dos_codes.h"
#include "driver/text.h"
#include "driver/text_recoder.h"
#include "pc/dos.h"

namespace driver {
namespace {

constexpr uint32_t kMostFileBytes = 4096;

// Why the table tells no code page it can be converted from.
std::string NoneTold(const std::string& shownTable, const TableCodePage& said) {
  if (said.languageDriver != 0) {
    return shownTable + "'s language driver " + HexByte(said.languageDriver) +
           " is of no code page known here.";
  }
  if (said.file) return said.fileName + " names no code page known here.";
  return shownTable + " names no code page (no language driver, no .CPG file).";
}

}  // namespace

std::string CodePageFileName(const std::string& tableFile) {
  // The backup a save in place keeps, NAME.BAK, has the old .CPG file beside it as NAME.CBK.
  const commit::BackupNames backup = commit::BackupNamesOf(tableFile);
  if (dos_codes::SameIgnoringCase(backup.table, tableFile)) return backup.sidecar;
  return dbase::MemoFileName(tableFile, dbase::kCodePageFileExtension);
}

std::string CodePageFileOf(const RunData& run, const std::string& tableFile) {
  // From the table's name as it is spelled there, as the commit finds the one it carries.
  std::string table;
  if (pc::ResolveDosName(run.machine, tableFile, false, table) != dos_codes::kOk) table = tableFile;
  const std::string name = CodePageFileName(table);
  std::string found;
  return pc::ResolveDosName(run.machine, name, false, found) == dos_codes::kOk ? found : name;
}

std::optional<std::string> ReadCodePageFile(RunData& run, const std::string& tableFile) {
  const std::string name = CodePageFileOf(run, tableFile);
  // A pipe or a device would never end, or never begin.
  if (pc::DosIsDevice(run.machine, name)) return std::nullopt;
  uint16_t handle = 0;
  if (pc::DosOpen(run.machine, name, pc::kDosRead, handle) != dos_codes::kOk) return std::nullopt;
  std::string text(kMostFileBytes, '\0');
  uint32_t got = 0;
  const uint16_t error = pc::DosRead(run.machine, handle, text.data(), kMostFileBytes, got);
  pc::DosClose(run.machine, handle);
  if (error != dos_codes::kOk) return std::nullopt;
  text.resize(got);
  return text;
}

TableCodePage ReadSourceCodePage(RunData& run) {
  TableCodePage said;
  dbase::TableFileName(run.SourceName, said.tableFile);
  said.fileName = std::string(pc::LastPart(CodePageFileOf(run, said.tableFile)));
  const dbase::TableTraits& traits = run.SourceTraits;
  said.languageDriver = traits.languageDriver;
  said.byDriver = dbase::CodePageOfDriver(traits.languageDriver);
  said.file = ReadCodePageFile(run, said.tableFile);
  if (said.file) said.byFile = dbase::CodePageNamed(*said.file);
  return said;
}

bool ChooseCodePages(RunData& run, const dbase::CodePage& wanted, const dbase::CodePage* given,
                     std::string& why) {
  run.SourceCodePage = run.TargetCodePage = nullptr;
  const TableCodePage said = ReadSourceCodePage(run);
  const std::string shownTable(pc::LastPart(said.tableFile));
  const dbase::CodePage* from = said.Page();
  if (from != nullptr && given != nullptr && given != from) {
    why = shownTable + " is in " + from->label + ", not the --source-code-page one.";
    return false;
  }
  if (from == nullptr) from = given;
  if (from == nullptr) {
    why = NoneTold(shownTable, said) + "\n--source-code-page=CP names the Original's code page.";
    return false;
  }
  if (from == &wanted) return true;  // nothing to convert: every byte stays
  TextRecoder recoder;
  if (!recoder.Open(*from, wanted)) {
    why =
        std::string("iconv has no conversion from ") + from->label + " into " + wanted.label + ".";
    return false;
  }
  run.SourceCodePage = from;
  run.TargetCodePage = &wanted;
  return true;
}

std::optional<std::string> NewCodePageFile(const RunData& run,
                                           const std::optional<std::string>& original,
                                           const dbase::DialectRules& dialect) {
  if (run.TargetCodePage == nullptr || run.SourceCodePage == nullptr) return original;
  if (original || dbase::DriverByteFor(dialect, *run.TargetCodePage) == 0) {
    return std::string(run.TargetCodePage->fileText);
  }
  return std::nullopt;
}

}  // namespace driver
