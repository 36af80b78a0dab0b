#include "driver/sidecar_files.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "dbase/table_dialect.h"
#include "dbase/table_kit.h"
#include "dos_codes/dos_case.h"
#include "driver/text.h"
#include "pc/directory_listing.h"
#include "pc/dos.h"
#include "screen/dos_checks.h"

namespace driver {
namespace {

using dos_codes::SameIgnoringCase;

// The kinds of index file, by extension. A production index opens with its table and has
// its name; a single index is opened by the name its user gave it, and tells its table by
// the key expression at `keyAt` (dBase III's .NDX, Clipper's .NTX, FoxPro's .IDX).
struct IndexKind {
  std::string_view extension;
  size_t keyAt;      // 0: a production index, known by its name alone
  size_t keyLength;  // the most bytes of the key expression
};
constexpr std::array<IndexKind, 5> kIndexKinds = {{
    {".MDX", 0, 0},
    {".CDX", 0, 0},
    {".NDX", 24, 100},
    {".NTX", 22, 256},
    {".IDX", 16, 220},
}};
constexpr size_t kMostKeyEnd = 22 + 256;

const IndexKind* KindOf(std::string_view extension) {
  for (const IndexKind& kind : kIndexKinds) {
    if (SameIgnoringCase(kind.extension, extension)) return &kind;
  }
  return nullptr;
}

// What precedes a DOS name's last part: its directory, or its drive, as given.
std::string DirectoryPart(const std::string& name) {
  return name.substr(0, name.size() - pc::LastPart(name).size());
}

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Whether a key expression (UPPER(NAME)+DTOS(BORN), PEOPLE->NAME) names one of the fields.
bool KeyNamesAField(std::string_view key, const std::vector<SourceField>& fields) {
  for (size_t at = 0; at < key.size();) {
    if (!IsNameCharacter(key[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < key.size() && IsNameCharacter(key[end])) ++end;
    const std::string_view word = key.substr(at, end - at);
    for (size_t i = 1; i < fields.size(); ++i) {
      if (SameIgnoringCase(word, fields[i].name)) return true;
    }
    at = end;
  }
  return false;
}

// The key expression of a single index; empty when it cannot be read. A pipe or a device
// of the name is no index, and is never read.
std::string KeyOf(RunData& run, const std::string& file, const IndexKind& kind) {
  if (pc::DosIsDevice(run.machine, file)) return "";
  uint16_t handle = 0;
  if (pc::DosOpen(run.machine, file, pc::kDosRead, handle) != dos_codes::kOk) return "";
  char bytes[kMostKeyEnd] = {};
  uint32_t done = 0;
  pc::DosRead(run.machine, handle, bytes, static_cast<uint32_t>(kind.keyAt + kind.keyLength), done);
  pc::DosClose(run.machine, handle);
  if (done <= kind.keyAt) return "";
  const std::string_view key(bytes + kind.keyAt, done - kind.keyAt);
  return std::string(key.substr(0, key.find('\0')));
}

}  // namespace

std::vector<std::string> OriginalIndexFiles(RunData& run, const std::string& sourceName) {
  std::vector<std::string> found;
  std::string tableFile;
  std::string path;
  if (!dbase::TableFileName(sourceName, tableFile) ||
      pc::ResolveDosName(run.machine, tableFile, false, path) != dos_codes::kOk) {
    return found;
  }
  const std::string_view table = pc::LastPart(path);
  const std::string_view base = table.substr(0, std::min(table.size(), table.rfind('.')));
  const std::string directory = path.substr(0, path.size() - table.size());
  const pc::DirectoryListing* listing =
      pc::ListDirectory(run.machine, directory.empty() ? "." : directory);
  if (listing == nullptr) return found;
  // The index files by their names first: opening one to read its key may look up names
  // again, which the listing does not outlive.
  std::vector<std::string> indexFiles;
  pc::EachEntry(*listing, [&](std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot != std::string_view::npos && KindOf(name.substr(dot)) != nullptr)
      indexFiles.emplace_back(name);
    return false;
  });
  const std::string dosDirectory = DirectoryPart(tableFile);
  for (std::string& name : indexFiles) {
    const size_t dot = name.rfind('.');
    const IndexKind& kind = *KindOf(std::string_view(name).substr(dot));
    if (SameIgnoringCase(std::string_view(name).substr(0, dot), base) ||
        (kind.keyAt != 0 &&
         KeyNamesAField(KeyOf(run, dosDirectory + name, kind), run.SourceFields))) {
      found.push_back(std::move(name));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string IndexNotRebuilt(const std::vector<std::string>& files, size_t width) {
  if (files.empty()) return "";
  const auto line = [&](size_t named) {
    std::string text = "Note:  ";
    for (size_t i = 0; i < named; ++i) text += (i == 0 ? "" : ", ") + files[i];
    if (named < files.size())
      text += " and " + Digits(static_cast<int64_t>(files.size() - named)) + " more";
    text += " not rebuilt: rebuild ";
    text += files.size() == 1 ? "it" : "them";
    return text + " before use.";
  };
  size_t named = files.size();
  while (named > 1 && width != 0 && line(named).size() > width) --named;
  return line(named);
}

bool BesideAShapefile(RunData& run, const std::string& tableName) {
  std::string tableFile;
  if (!dbase::TableFileName(tableName, tableFile)) return false;
  return screen::FileExists(run.machine, dbase::MemoFileName(tableFile, ".SHP")) != 0;
}

}  // namespace driver
