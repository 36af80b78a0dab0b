#pragma once
// A directory's entries, read once a run. A name looked up in another case than the
// directory spells it needs the directory's names, and a crowded directory costs a long
// reading each time: so each directory is read once, and its names are kept true for the
// run. On a local file system that tells names apart by case, the kernel tells each
// entry made, removed or renamed there, by this process or any other (inotify), and the
// listing takes each name it tells of as the directory now holds it: the program's own
// lock, temporary and journal files, or another program's, cost no second reading.
// Where notices are lost (a queue that ran over, a directory gone), it is read again.
// Elsewhere (a network file system, where another computer's changes go untold, one that
// ignores case, an encrypted directory, no watch to be had) the names are kept while the
// directory's time of last change stays as it was read, which any change moves on; a
// change in the clock tick of the reading could leave that time as it is, so a directory
// changed in its last tick is read again.
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc {

// The directory's names as now, read anew only when they could not be kept true; nullptr,
// with errno set, when it cannot be read. Valid until the next call.
const DirectoryListing* ListDirectory(const Machine& machine, const std::string& directory);
// The same for an open directory.
const DirectoryListing* ListDirectoryAt(const Machine& machine, int directory);

// The entries of a listing whose names are `name` when case is ignored, in the directory's
// order.
std::vector<std::string_view> EntriesNamed(const DirectoryListing& listing, std::string_view name);

// The mark of a removed entry's bytes: no name holds it.
constexpr char kRemovedEntry = '/';

// Each entry name of a listing, in the directory's order.
template <typename Visit>
void EachEntry(const DirectoryListing& listing, Visit visit) {
  for (size_t at = 0; at < listing.names.size();) {
    const std::string_view name(listing.names.data() + at);
    if (name[0] != kRemovedEntry && visit(name)) return;
    at += name.size() + 1;
  }
}

// After the program made, removed or renamed an entry: a listing that the kernel's notices
// do not keep true is read again.
void ForgetDirectories(const Machine& machine);

}  // namespace pc
