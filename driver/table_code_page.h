#pragma once
// The code page a table's text is in, as the table tells it: its language-driver byte
// (byte 29), else the .CPG file beside it that GIS tools write; and a save's change of
// code page, which names the New table's in the same two ways.
#include <cstdint>
#include <optional>
#include <string>

#include "dbase/code_pages.h"
#include "driver/run_data.h"

namespace driver {

// What a table says of its code page.
struct TableCodePage {
  std::string tableFile;                      // as the kit names it: "PEOPLE.DBF"
  uint8_t languageDriver = 0;                 // byte 29
  std::optional<std::string> file;            // the text of the .CPG file beside it, if any
  std::string fileName;                       // that file's name: "PEOPLE.CPG"
  const dbase::CodePage* byDriver = nullptr;  // the code page byte 29 names
  const dbase::CodePage* byFile = nullptr;    // the code page the .CPG file names

  // The byte's where it names one, else the file's; nullptr where neither does.
  const dbase::CodePage* Page() const { return byDriver != nullptr ? byDriver : byFile; }
};

// The .CPG file beside a table file, named as its memo file is (lower case beside
// "people.dbf"); beside a backup that a save in place kept, NAME.BAK, its NAME.CBK.
std::string CodePageFileName(const std::string& tableFile);
// That file as it is found beside the table (in any case, the table's own spelling first,
// as the commit finds the one it carries), or its name where there is none.
std::string CodePageFileOf(const RunData& run, const std::string& tableFile);

// The text of the .CPG file beside a table file; none when there is no such file, or it
// is a device, a pipe or a directory, or cannot be read. A few KB at most: the file names
// one code page.
std::optional<std::string> ReadCodePageFile(RunData& run, const std::string& tableFile);

// What the Original (run.SourceName) says of its code page: its byte 29 as the load read
// it (RunData::SourceTraits), and the .CPG file beside it.
TableCodePage ReadSourceCodePage(RunData& run);

// The change of code page a save of run.SourceName makes into `wanted`: the Original's
// code page is the one it tells (TableCodePage::Page), else `given` (--source-code-page).
// Sets run.SourceCodePage and run.TargetCodePage; leaves both nullptr where the Original
// is in `wanted` already, so that the save keeps every byte. False, with `why` said (a
// line, or two joined by "\n"), where no code page is told or `given` says otherwise than
// the table, or the C library cannot convert between the two.
bool ChooseCodePages(RunData& run, const dbase::CodePage& wanted, const dbase::CodePage* given,
                     std::string& why);

// The .CPG file a save writes beside a New table of `dialect` (the rules it is saved in):
// the Original's as it is (`original`) where the text keeps its code page; where it
// changes, one that names the new code page, if the Original had one or the dialect has no
// byte for it; none otherwise.
std::optional<std::string> NewCodePageFile(const RunData& run,
                                           const std::optional<std::string>& original,
                                           const dbase::DialectRules& dialect);

}  // namespace driver
