// DOS names on the Linux file system.
#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "dos_codes/dos_case.h"
#include "pc/directory_listing.h"
#include "pc/dos.h"

namespace pc {
namespace {

using dos_codes::SameIgnoringCase;

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The first entry of a directory whose name matches when case is ignored; empty if none.
std::string FindIgnoringCase(const Machine& machine, const std::string& directory,
                             std::string_view name) {
  const DirectoryListing* listing = ListDirectory(machine, directory);
  if (listing == nullptr) return {};
  const std::vector<std::string_view> found = EntriesNamed(*listing, name);
  return found.empty() ? std::string() : std::string(found.front());
}

std::string Join(const std::string& directory, std::string_view name) {
  if (directory.empty()) return std::string(name);
  if (directory.back() == '/') return directory + std::string(name);
  return directory + "/" + std::string(name);
}

// Strips a drive letter and colon, turns backslashes into slashes and the blanks of a
// name back into blanks.
std::string HostSeparators(const std::string& name) {
  std::string s = name;
  if (s.size() >= 2 && s[1] == ':' &&
      ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'))) {
    s.erase(0, 2);
  }
  for (char& c : s) {
    if (c == '\\') c = '/';
    if (c == kBlankInName) c = ' ';
  }
  return s;
}

// Each word of the command tail, parted by blanks and tabs, until `visit` gives true.
template <typename Visit>
void EachTailWord(const Machine& machine, Visit visit) {
  const std::string_view tail = machine.dos.commandTail;
  for (size_t i = 0; i < tail.size();) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    size_t end = i;
    while (end < tail.size() && tail[end] != ' ' && tail[end] != '\t') ++end;
    if (end > i && visit(tail.substr(i, end - i))) return;
    i = end;
  }
}

// The words of the command tail, as HostSeparators gives them.
std::vector<std::string> TypedNames(const Machine& machine) {
  std::vector<std::string> words;
  EachTailWord(machine, [&](std::string_view word) {
    words.push_back(HostSeparators(std::string(word)));
    return false;
  });
  return words;
}

// Part [start, end) of a host name as a word of the command tail spells it: the word that
// begins with the name's first `end` characters when case is ignored, up to a separator
// or its end. Empty when no word does. The program upper-cases the names it was given, so
// the user's own spelling of a directory or a file is most often the one on the disk.
//
// A last part that no word spells whole, but that is a typed file's name with another
// extension (the memo file OLD.DBT of old.dbf, its OLD.CPG), takes the typed name and its
// extension in the case of the typed one's, as the table's own files are spelled beside
// it. On a file system that ignores case, a spelling that differs from the one on the disk
// can still reach, for a moment, a file that a save has just renamed away (the kernel
// keeps what each spelling reached), so the spelling of the file itself is looked at first.
std::string TypedPart(const std::vector<std::string>& typed, std::string_view host, size_t start,
                      size_t end) {
  for (const std::string& word : typed) {
    if (word.size() < end || (word.size() > end && word[end] != '/')) continue;
    if (SameIgnoringCase(std::string_view(word).substr(0, end), host.substr(0, end)))
      return word.substr(start, end - start);
  }
  const size_t dot = host.rfind('.', end - 1);
  if (end != host.size() || dot == std::string_view::npos || dot <= start) return {};
  for (const std::string& word : typed) {
    const size_t wordDot = word.rfind('.');
    if (wordDot != dot || word.find('/', dot) != std::string::npos ||
        !SameIgnoringCase(std::string_view(word).substr(0, dot), host.substr(0, dot))) {
      continue;
    }
    bool lower = false;
    for (size_t i = dot; i < word.size(); ++i) lower = lower || (word[i] >= 'a' && word[i] <= 'z');
    std::string part = word.substr(start, dot - start);
    for (const char c : host.substr(dot, end - dot)) {
      part += lower && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return part;
  }
  return {};
}

}  // namespace

std::string DosTypedWord(const Machine& machine, std::string_view name) {
  std::string typed;
  EachTailWord(machine, [&](std::string_view word) {
    if (SameIgnoringCase(word, name)) typed = word;
    return !typed.empty();
  });
  return typed;
}

std::string_view LastPart(std::string_view name) {
  const size_t slash = name.find_last_of("/\\:");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

uint16_t ResolveDosName(const Machine& machine, const std::string& name, bool forCreate,
                        std::string& path) {
  // A file to be created keeps the spelling of the word of the command line it came from.
  std::string spelled = forCreate ? DosTypedWord(machine, name) : std::string();
  if (spelled.empty()) spelled = name;
  const std::string host = HostSeparators(spelled);
  if (host.empty()) return dos_codes::kFileNotFound;
  std::vector<std::string_view> parts;
  size_t start = 0;
  std::string resolved;
  if (host[0] == '/') {
    resolved = "/";
    start = 1;
  }
  while (start <= host.size()) {
    const size_t slash = host.find('/', start);
    const size_t end = slash == std::string::npos ? host.size() : slash;
    if (end > start) parts.emplace_back(host.data() + start, end - start);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (parts.empty()) {
    // The root directory ("\", "C:\", "/") is a name of its own.
    if (resolved.empty()) return dos_codes::kFileNotFound;
    path = resolved;
    return dos_codes::kOk;
  }
  // Each part as the command line spells it, then as it is spelled here, and only then the
  // one entry of the directory that matches in any case: the directory is read only for
  // that. A whole name that is there as spelled costs one look.
  const std::vector<std::string> typed = TypedNames(machine);
  std::vector<std::string> asTyped(parts.size());
  std::string whole = resolved;
  for (size_t k = 0; k < parts.size(); ++k) {
    const size_t from = static_cast<size_t>(parts[k].data() - host.data());
    asTyped[k] = TypedPart(typed, host, from, from + parts[k].size());
    if (asTyped[k].empty()) asTyped[k] = parts[k];
    whole = Join(whole, asTyped[k]);
  }
  if (Exists(whole)) {
    path = whole;
    return dos_codes::kOk;
  }
  // Most often its directory is there as spelled, and the last part is not.
  size_t first = 0;
  if (parts.size() > 1) {
    std::string directory = resolved;
    for (size_t k = 0; k + 1 < parts.size(); ++k) directory = Join(directory, asTyped[k]);
    if (Exists(directory)) {
      resolved = directory;
      first = parts.size() - 1;
    }
  }
  for (size_t k = first; k < parts.size(); ++k) {
    const bool last = k + 1 == parts.size();
    const std::string exact = Join(resolved, asTyped[k]);
    const bool known = last && k == first && first > 0;  // not there: the whole name is not
    if (parts[k] == "." || parts[k] == ".." || (!known && Exists(exact))) {
      resolved = exact;
      continue;
    }
    if (asTyped[k] != parts[k] && Exists(Join(resolved, parts[k]))) {
      resolved = Join(resolved, parts[k]);
      continue;
    }
    const std::string other = FindIgnoringCase(machine, resolved, parts[k]);
    if (!other.empty()) {
      resolved = Join(resolved, other);
    } else if (last && forCreate) {
      resolved = exact;
    } else {
      return last ? dos_codes::kFileNotFound : dos_codes::kPathNotFound;
    }
  }
  path = resolved;
  return dos_codes::kOk;
}

}  // namespace pc
