#pragma once
// The names the commit makes beside a target: "FC", six random capital letters and digits,
// and ".TMP" (an 8.3 name, as DOS names go). Each is made exclusively and held by an flock
// for as long as it is in use, so one that nobody holds is what a run that ended without
// clearing it left (kill -9, a power cut), whatever process, container or machine made it.
#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace commit {

constexpr size_t kOwnNameLength = 12;
using OwnName = std::array<char, kOwnNameLength + 1>;

// Whether a name has the form of the commit's own.
bool IsOwnName(const char* name);
// The names of an open directory's entries, but "." and "..".
std::vector<std::string> EntryNames(int directory);
// The entries of an open directory whose names have that form, from the names of the
// directory as the machine keeps them (pc/directory_listing.h): a crowded directory is not
// read again by every step of a save.
std::vector<std::string> OwnEntries(const pc::Machine& machine, int directory);

// Makes a file (read and write, mode 0600) or a directory (mode 0700) of a new own name in
// `directory`, and gives its descriptor, locked; -1 with errno on failure.
int MakeOwnEntry(int directory, bool isDirectory, OwnName& name);

// Whether a file of two links is kept under its other name: one of a swap's new files,
// linked into its journal before its own name went.
using KeptElsewhere = std::function<bool(const struct stat&)>;

// A temporary file of an own name in `directory` that nobody holds, as this program makes
// one and nothing else of the name: a regular file of the user's, of one link and of the
// permissions `made` (a temporary file's here, made with 0600), or of two where `kept` says
// the other keeps it. Gives its descriptor, locked, for the caller to remove; -1 when it is
// in use or anything else.
int TakeLeftoverFile(int directory, const char* name, mode_t made, const KeptElsewhere& kept);

// The mode a directory MakeOwnEntry makes in a directory gets there, looked at once, by
// making one, and only where a journal found is not 0700 or less.
struct JournalModeHere {
  bool looked = false;
  std::optional<mode_t> mode;
};

// A journal of an own name in `directory` that nobody holds, as MakeOwnEntry makes one: a
// directory of the user's, mode 0700 (or less, as the umask leaves it; or, where the file
// system gives every directory one mode, as FAT does, the mode one made there gets), with no
// directory in it. Gives its descriptor, locked, for the caller to read and clear; -1 when
// it is in use or anything else.
int TakeLeftoverJournal(int directory, const char* name, JournalModeHere& here);

// Whether `name` in `directory` is the file `fd` holds.
bool IsFile(int directory, const char* name, int fd);

}  // namespace commit
