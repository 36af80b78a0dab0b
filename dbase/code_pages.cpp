// The code pages and the language-driver bytes as data. The bytes are those dBase IV, 5
// and 7, FoxPro and Visual FoxPro write, as the readers of dBase tables (python3-dbf,
// dbfread, GDAL, shapelib) read them; 0x57, "ANSI", is read as Windows' Western code page.
// A dialect writes the one byte of its set for a code page (table_dialect.h, DriverSet):
// FoxPro's (0x01 for 437, 0xC9 for 1251), or dBase's own language driver where dBase has
// one (0x1B, DB437US0; 0x26, DB866RU0; 0x57, DBWINUS0), else FoxPro's, which is then of
// both sets.
#include "dbase/code_pages.h"

#include <iterator>

namespace dbase {
namespace {

constexpr CodePage kCodePages[] = {
    {437, "code page 437", "CP437", "437"},
    {620, "code page 620", nullptr, "620"},  // Mazovia: no iconv knows it
    {737, "code page 737", "CP737", "737"},
    {850, "code page 850", "CP850", "850"},
    {852, "code page 852", "CP852", "852"},
    {857, "code page 857", "CP857", "857"},
    {860, "code page 860", "CP860", "860"},
    {861, "code page 861", "CP861", "861"},
    {862, "code page 862", "CP862", "862"},
    {863, "code page 863", "CP863", "863"},
    {865, "code page 865", "CP865", "865"},
    {866, "code page 866", "CP866", "866"},
    {874, "code page 874", "CP874", "874"},
    {895, "code page 895", nullptr, "895"},  // Kamenicky: no iconv knows it
    {932, "code page 932", "CP932", "932"},
    {936, "code page 936", "CP936", "936"},
    {949, "code page 949", "CP949", "949"},
    {950, "code page 950", "CP950", "950"},
    {1250, "code page 1250", "CP1250", "1250"},
    {1251, "code page 1251", "CP1251", "1251"},
    {1252, "code page 1252", "CP1252", "1252"},
    {1253, "code page 1253", "CP1253", "1253"},
    {1254, "code page 1254", "CP1254", "1254"},
    {1255, "code page 1255", "CP1255", "1255"},
    {1256, "code page 1256", "CP1256", "1256"},
    {1257, "code page 1257", "CP1257", "1257"},
    {10000, "code page 10000", "MACINTOSH", "10000"},
    {10006, "code page 10006", nullptr, "10006"},  // Mac Greek: the C library knows none
    {10007, "code page 10007", "MAC-CYRILLIC", "10007"},
    {10029, "code page 10029", "MAC-CENTRALEUROPE", "10029"},
    // No dialect has a byte for these: a .CPG file names them.
    {20866, "KOI8-R", "KOI8-R", "KOI8-R"},
    {21866, "KOI8-U", "KOI8-U", "KOI8-U"},
    {28591, "ISO-8859-1", "ISO-8859-1", "88591"},
    {28592, "ISO-8859-2", "ISO-8859-2", "88592"},
    {28595, "ISO-8859-5", "ISO-8859-5", "88595"},
    {28597, "ISO-8859-7", "ISO-8859-7", "88597"},
    {28599, "ISO-8859-9", "ISO-8859-9", "88599"},
    {28605, "ISO-8859-15", "ISO-8859-15", "885915"},
    {65001, "UTF-8", "UTF-8", "UTF-8"},
};

constexpr uint8_t kFox = 1 << static_cast<int>(DriverSet::FoxPro);
constexpr uint8_t kDBase = 1 << static_cast<int>(DriverSet::DBase);
constexpr uint8_t kBoth = kFox | kDBase;

// By byte. Those written by no set are read only: other programs' (the national variants
// of dBase's drivers, which differ in their sorting alone).
constexpr LanguageDriver kDrivers[] = {
    {0x01, 437, kFox},
    {0x02, 850, kFox},
    {0x03, 1252, kFox},
    {0x04, 10000, kBoth},
    {0x08, 865},
    {0x09, 437},
    {0x0A, 850},
    {0x0B, 437},
    {0x0D, 437},
    {0x0E, 850},
    {0x0F, 437},
    {0x10, 850},
    {0x11, 437},
    {0x12, 850},
    {0x13, 932, kDBase, "DB932JP0"},
    {0x14, 850},
    {0x15, 437},
    {0x16, 850},
    {0x17, 865},
    {0x18, 437},
    {0x19, 437},
    {0x1A, 850},
    {0x1B, 437, kDBase, "DB437US0"},
    {0x1C, 863, kDBase, "DB863CF1"},
    {0x1D, 850},
    {0x1F, 852},
    {0x22, 852},
    {0x23, 852},
    {0x24, 860, kDBase, "DB860PT0"},
    {0x25, 850},
    {0x26, 866, kDBase, "DB866RU0"},
    {0x37, 850, kDBase, "DB850US0"},
    {0x40, 852},
    {0x4D, 936, kDBase, "DB936CN0"},
    {0x4E, 949, kDBase, "DB949KO0"},
    {0x4F, 950, kDBase, "DB950TW0"},
    {0x50, 874, kDBase, "DB874TH0"},
    {0x57, 1252, kDBase, "DBWINUS0"},
    {0x58, 1252},
    {0x59, 1252},
    {0x64, 852, kBoth},
    {0x65, 866, kFox},
    {0x66, 865, kBoth},
    {0x67, 861, kBoth},
    {0x68, 895, kBoth},
    {0x69, 620, kBoth},
    {0x6A, 737, kFox},
    {0x6B, 857, kFox},
    {0x6C, 863, kFox},
    {0x78, 950, kFox},
    {0x79, 949, kFox},
    {0x7A, 936, kFox},
    {0x7B, 932, kFox},
    {0x7C, 874, kFox},
    {0x7D, 1255, kBoth},
    {0x7E, 1256, kBoth},
    {0x85, 862, kDBase},
    {0x86, 737, kDBase},
    {0x87, 852},
    {0x88, 857, kDBase},
    {0x96, 10007, kBoth},
    {0x97, 10029, kBoth},
    {0x98, 10006, kBoth},
    {0xC8, 1250, kBoth},
    {0xC9, 1251, kBoth},
    {0xCA, 1254, kBoth},
    {0xCB, 1253, kBoth},
    {0xCC, 1257, kBoth},
};

constexpr const CodePage* Numbered(uint16_t number) {
  for (const CodePage& page : kCodePages) {
    if (page.number == number) return &page;
  }
  return nullptr;
}

// Every byte names a code page of the table, once; each set writes one byte at most for a
// code page.
constexpr bool DriversHold() {
  for (size_t i = 0; i < std::size(kDrivers); ++i) {
    const LanguageDriver& driver = kDrivers[i];
    if (driver.byte == 0 || Numbered(driver.codePage) == nullptr) return false;
    for (size_t j = 0; j < i; ++j) {
      if (kDrivers[j].byte >= driver.byte) return false;
      if (kDrivers[j].codePage == driver.codePage && (kDrivers[j].writtenBy & driver.writtenBy))
        return false;
    }
  }
  return true;
}
static_assert(DriversHold());

constexpr char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The word in capitals without its dashes, underscores and blanks: "windows-1251" is
// "WINDOWS1251"; false when it does not fit.
bool Squeezed(std::string_view word, char (&out)[24], size_t& length) {
  length = 0;
  for (const char c : word) {
    if (c == '-' || c == '_' || c == ' ') continue;
    if (length == sizeof out) return false;
    out[length++] = Upper(c);
  }
  return true;
}

bool Digits(std::string_view text, uint32_t& number) {
  if (text.empty() || text.size() > 6) return false;
  number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + static_cast<uint32_t>(c - '0');
  }
  return true;
}

// A number of the forms GIS tools write: the code page's own, or ESRI's 8859N for ISO-8859-N.
const CodePage* OfNumber(std::string_view digits) {
  uint32_t number = 0;
  if (!Digits(digits, number)) return nullptr;
  if (digits.starts_with("8859") && digits.size() > 4) {
    uint32_t part = 0;
    if (Digits(digits.substr(4), part) && part <= 16)
      return Numbered(static_cast<uint16_t>(28590 + part));
  }
  return number <= UINT16_MAX ? Numbered(static_cast<uint16_t>(number)) : nullptr;
}

}  // namespace

std::span<const CodePage> CodePages() { return kCodePages; }

const CodePage* CodePageNumbered(uint16_t number) { return Numbered(number); }

const CodePage* CodePageOfDriver(uint8_t byte) {
  for (const LanguageDriver& driver : kDrivers) {
    if (driver.byte == byte) return Numbered(driver.codePage);
  }
  return nullptr;
}

const CodePage* CodePageNamed(std::string_view word) {
  while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t' || word.back() == '\n' ||
                           word.back() == '\r')) {
    word.remove_suffix(1);
  }
  char squeezed[24];
  size_t length = 0;
  if (word.empty() || !Squeezed(word, squeezed, length)) return nullptr;
  const std::string_view name(squeezed, length);
  if (name == "UTF8") return Numbered(65001);
  if (name == "KOI8R") return Numbered(20866);
  if (name == "KOI8U") return Numbered(21866);
  if (name == "MACINTOSH") return Numbered(10000);
  // "ISO8859" and its part: ISO-8859-5.
  if (name.starts_with("ISO8859")) return OfNumber(name.substr(3));
  // A number with the prefix of its kind: CP1251, WINDOWS1251, IBM866, ANSI1251, OEM866.
  for (const std::string_view prefix : {"CP", "WINDOWS", "IBM", "ANSI", "OEM", "MS"}) {
    if (name.starts_with(prefix)) return OfNumber(name.substr(prefix.size()));
  }
  return OfNumber(name);
}

const LanguageDriver* DriverFor(const DialectRules& rules, const CodePage& page) {
  if (!rules.codePage || rules.drivers == DriverSet::None) return nullptr;
  const auto set = static_cast<uint8_t>(1 << static_cast<int>(rules.drivers));
  for (const LanguageDriver& driver : kDrivers) {
    if (driver.codePage == page.number && (driver.writtenBy & set) != 0) return &driver;
  }
  return nullptr;
}

uint8_t DriverByteFor(const DialectRules& rules, const CodePage& page) {
  const LanguageDriver* driver = DriverFor(rules, page);
  return driver != nullptr ? driver->byte : 0;
}

}  // namespace dbase
