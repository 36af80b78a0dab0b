#pragma once
// The code pages a table's text may be in, and the language-driver bytes (byte 29 of the
// header) that name them, as data (code_pages.cpp): what each byte a table holds stands
// for, whichever program wrote it, and which byte each dialect writes for a code page. A
// code page without a byte in the dialect (UTF-8 among them) is named by a .CPG file
// beside the table, as GIS tools name it.
#include <cstdint>
#include <span>
#include <string_view>

#include "dbase/table_dialect.h"

namespace dbase {

// The extension of the file beside a table that names its code page, as GIS tools write it
// and read it before the table's own byte 29.
inline constexpr char kCodePageFileExtension[] = ".CPG";

struct CodePage {
  uint16_t number;        // Windows' number for it: 437, 1251; UTF-8 is 65001
  const char* label;      // as messages name it: "code page 1251", "UTF-8"
  const char* iconvName;  // as the C library's iconv knows it: "CP1251"; nullptr: it knows none
  const char* fileText;   // what a .CPG file holds for it: "1251", "UTF-8", "88595"
};

// A language-driver byte: the code page it names, and the sets of bytes it is one of
// (1 << DriverSet): the dialects of those sets write it for that code page.
struct LanguageDriver {
  uint8_t byte;
  uint16_t codePage;
  uint8_t writtenBy = 0;
  const char* dBaseName = "";  // dBase 7: the language driver's name (bytes 32-63); "" none
};

std::span<const CodePage> CodePages();

// The code page of that number, or nullptr.
const CodePage* CodePageNumbered(uint16_t number);
// The code page a language-driver byte names, or nullptr (0, or a byte of no known code
// page).
const CodePage* CodePageOfDriver(uint8_t byte);
// The code page a word names, as --code-page and a .CPG file give it: its number ("1251",
// "65001"), or a name in any case, with or without its dashes ("CP1251", "windows-1251",
// "IBM866", "UTF-8", "utf8", "ISO-8859-5", "88595", "KOI8-R"); blanks around it and a line's
// end after it are left out. nullptr for a word of no code page known here.
const CodePage* CodePageNamed(std::string_view word);

// The byte a table of the dialect is written with for its text in that code page; 0 where
// the dialect has none (dBase II has no byte at all).
uint8_t DriverByteFor(const DialectRules& rules, const CodePage& page);
// The same byte's row, or nullptr.
const LanguageDriver* DriverFor(const DialectRules& rules, const CodePage& page);

}  // namespace dbase
