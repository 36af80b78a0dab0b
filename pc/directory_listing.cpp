#include "pc/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos_codes/dos_case.h"

namespace pc {
namespace {

// A run looks in a few directories; a program that wandered would not keep them all.
constexpr size_t kMostListings = 16;
// More changes told at once than this, and the directory is read again rather than each
// name looked up and placed among the others.
constexpr uint32_t kMostNoticed = 256;
// What the notices tell of a watched directory: its entries made, removed and renamed, and
// its own end (the watch's too, which the kernel tells unasked, as a full queue).
constexpr uint32_t kWatched =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
constexpr uint32_t kWatchEnded = IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT;

using Kept = std::vector<DirectoryListing>;

uint32_t UpperCaseHash(std::string_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : name) {
    hash ^= static_cast<uint8_t>(dos_codes::UpperCase(c));
    hash *= 16777619u;
  }
  return hash;
}

int64_t Nanoseconds(const timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t CoarseNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Nanoseconds(now);
}

// Whether a directory last changed at `changed` shows every change made since `now`: the
// file system stamps a change with the coarse clock, or in whole seconds (FAT in two), so
// one made in the tick of the last would leave the time as it is. A time ahead of the
// coarse clock is a fine one, which a file system gives a change after a look at its
// times, so that the next change has another.
bool Settled(int64_t changed, int64_t now) {
  timespec tick{};
  clock_getres(CLOCK_REALTIME_COARSE, &tick);
  const int64_t stamp = changed % 1'000'000'000 == 0 ? 2'000'000'000 : Nanoseconds(tick);
  return changed + stamp < now || (changed > now && changed % 1'000'000'000 != 0);
}

// A name put after the listing's others, its place among the hashes left for the caller.
void Append(DirectoryListing& listing, std::string_view name) {
  listing.byName.push_back(uint64_t{UpperCaseHash(name)} << 32 | listing.names.size());
  listing.names.append(name);
  listing.names.push_back('\0');
}

// Reads the entries of an open directory, which it closes.
bool Read(DIR* dir, DirectoryListing& listing) {
  if (dir == nullptr) return false;
  listing.names.clear();
  listing.byName.clear();
  for (;;) {
    errno = 0;  // readdir tells its end from a failure by errno alone
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    Append(listing, entry->d_name);
  }
  const int error = errno;
  closedir(dir);
  errno = error;
  std::sort(listing.byName.begin(), listing.byName.end());
  return error == 0;
}

// The listing's entry spelled as `name`, exactly.
std::vector<uint64_t>::iterator Entry(DirectoryListing& listing, std::string_view name) {
  const uint64_t hash = uint64_t{UpperCaseHash(name)} << 32;
  auto it = std::lower_bound(listing.byName.begin(), listing.byName.end(), hash);
  for (; it != listing.byName.end() && (*it & ~uint64_t{0xFFFFFFFF}) == hash; ++it) {
    if (std::string_view(listing.names.data() + (*it & 0xFFFFFFFF)) == name) return it;
  }
  return listing.byName.end();
}

// The names again without the removed ones, once they take more room than the rest.
void Compact(DirectoryListing& listing) {
  const std::string names = std::move(listing.names);
  listing.names.clear();
  listing.byName.clear();
  listing.removedBytes = 0;
  for (size_t at = 0; at < names.size();) {
    const std::string_view name(names.data() + at);
    if (name[0] != kRemovedEntry) Append(listing, name);
    at += name.size() + 1;
  }
  std::sort(listing.byName.begin(), listing.byName.end());
}

// Whether the entry the kernel told of is in the directory now, and so in the listing
// (made and removed since, the notice of its removal follows; two names that a rename
// swapped tell of leaving and coming alike); false when it cannot be told.
bool TakeChange(DirectoryListing& listing, const char* name) {
  struct stat st;
  const bool there = fstatat(listing.directory, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (!there && errno != ENOENT) return false;
  const auto entry = Entry(listing, name);
  if (there && entry == listing.byName.end()) {
    Append(listing, name);
    // The newest offset of its hash: after every other of it.
    const uint64_t key = listing.byName.back();
    listing.byName.pop_back();
    listing.byName.insert(std::upper_bound(listing.byName.begin(), listing.byName.end(), key), key);
  } else if (!there && entry != listing.byName.end()) {
    const size_t at = *entry & 0xFFFFFFFF;
    const size_t length = std::strlen(listing.names.data() + at);
    std::memset(listing.names.data() + at, kRemovedEntry, length);
    listing.byName.erase(entry);
    listing.removedBytes += length + 1;
    if (listing.removedBytes * 2 > listing.names.size()) Compact(listing);
  }
  return true;
}

void Drop(DirectoryListings& listings, Kept::iterator it) {
  if (it->watch >= 0) inotify_rm_watch(listings.notices, it->watch);
  if (it->directory >= 0) close(it->directory);
  listings.kept.erase(it);
}

// Takes what the kernel told of the watched directories' changes since the last look; a
// listing it cannot keep true (its directory gone, too many changes, a queue that ran
// over) is dropped, to be read again when asked for.
void TakeNotices(DirectoryListings& listings) {
  if (listings.notices < 0) return;
  for (DirectoryListing& listing : listings.kept) listing.noticed = 0;
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(listings.notices, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return;  // every notice taken
    if (got <= 0) {
      // The notices cannot be read: what they would have told is lost.
      while (!listings.kept.empty()) Drop(listings, listings.kept.begin());
      return;
    }
    for (ssize_t at = 0; at < got;) {
      const auto* notice = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + notice->len);
      if ((notice->mask & IN_Q_OVERFLOW) != 0) {
        while (!listings.kept.empty()) Drop(listings, listings.kept.begin());
        continue;
      }
      const auto it =
          std::find_if(listings.kept.begin(), listings.kept.end(),
                       [&](const DirectoryListing& l) { return l.watch == notice->wd; });
      if (it == listings.kept.end()) continue;
      if ((notice->mask & kWatchEnded) != 0) {
        if ((notice->mask & IN_IGNORED) != 0) it->watch = -1;  // the kernel removed it
        Drop(listings, it);
      } else if (notice->len != 0 &&
                 (++it->noticed > kMostNoticed || !TakeChange(*it, notice->name))) {
        Drop(listings, it);
      }
    }
  }
}

// Whether the kernel tells each change of the open directory, by whichever process and in
// the spelling the directory holds: a local file system that tells names apart by case.
bool TellsEachChange(int directory) {
  struct statfs fs {};
  if (fstatfs(directory, &fs) != 0) return false;
  switch (fs.f_type) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC: break;
    default: return false;
  }
  // Not a directory whose names are folded (ext4's, f2fs's and tmpfs's casefold), nor an
  // encrypted one, whose names change untold when its key is added or removed.
  unsigned int flags = 0;
  if (ioctl(directory, FS_IOC_GETFLAGS, &flags) != 0) return errno == ENOTTY;
  return (flags & (FS_CASEFOLD_FL | FS_ENCRYPT_FL)) == 0;
}

// Watches the open directory for the listing about to be read; false where it cannot.
bool Watch(DirectoryListings& listings, int directory, DirectoryListing& listing) {
  if (!listings.watching || !TellsEachChange(directory)) return false;
  if (listings.notices == -1) {
    listings.notices = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (listings.notices < 0) listings.notices = -2;
  }
  if (listings.notices < 0) return false;
  // By the descriptor, so that the watch is on the directory read, whatever its name is.
  char path[32];
  std::snprintf(path, sizeof path, "/proc/self/fd/%d", directory);
  listing.watch = inotify_add_watch(listings.notices, path, kWatched);
  return listing.watch >= 0;
}

// A directory whose entries take this many bytes (some 10,000 names) takes longer to read
// than the clock's tick: rather than read it again once its last change is a tick old, the
// reading waits for that tick.
constexpr off_t kLongReading = 256 * 1024;
constexpr int kMostWaits = 3;

// Where no notices tell the changes: reads the directory, which it closes, and what its
// time of last change tells of the reading.
bool ReadUnwatched(int directory, struct stat& st, int64_t now, DirectoryListing& listing) {
  for (int wait = 0;
       wait < kMostWaits && st.st_size >= kLongReading && !Settled(Nanoseconds(st.st_ctim), now);
       ++wait) {
    timespec tick{};
    clock_getres(CLOCK_REALTIME_COARSE, &tick);
    nanosleep(&tick, nullptr);
    now = CoarseNow();
    if (fstat(directory, &st) != 0) {
      close(directory);
      return false;
    }
  }
  listing.changed = Nanoseconds(st.st_ctim);
  listing.settled = Settled(listing.changed, now);
  DIR* dir = fdopendir(directory);
  if (dir == nullptr) close(directory);
  return Read(dir, listing);
}

// The kept listing of the directory `look` describes (a stat, false with errno) while it
// holds; else one read from the directory `open` gives (a descriptor, or -1 with errno).
template <typename Look, typename Open>
const DirectoryListing* Listing(const Machine& machine, Look look, Open open) {
  DirectoryListings& listings = machine.dos.listings;
  // The clock first: a change made from then on is seen by the time it leaves.
  const int64_t now = CoarseNow();
  struct stat st;
  if (!look(st)) return nullptr;
  if (!S_ISDIR(st.st_mode)) {
    errno = ENOTDIR;
    return nullptr;
  }
  TakeNotices(listings);
  Kept& kept = listings.kept;
  auto it = std::find_if(kept.begin(), kept.end(), [&](const DirectoryListing& l) {
    return l.device == st.st_dev && l.inode == st.st_ino;
  });
  if (it != kept.end() &&
      (it->watch >= 0 || (it->settled && it->changed == Nanoseconds(st.st_ctim)))) {
    return &*it;
  }
  if (it != kept.end()) Drop(listings, it);
  if (kept.size() >= kMostListings) Drop(listings, kept.begin());

  const int directory = open();
  if (directory < 0) return nullptr;
  DirectoryListing listing;
  bool read = false;
  if (fstat(directory, &st) == 0) {
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    if (Watch(listings, directory, listing)) {
      // Watched before it is read: a change while it is read is told after.
      listing.directory = directory;
      const int scan = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      DIR* dir = scan < 0 ? nullptr : fdopendir(scan);
      if (scan >= 0 && dir == nullptr) close(scan);
      read = Read(dir, listing);
    } else {
      read = ReadUnwatched(directory, st, now, listing);
    }
  } else {
    close(directory);
  }
  kept.push_back(std::move(listing));
  if (!read) {
    const int error = errno;
    Drop(listings, kept.end() - 1);
    errno = error;
    return nullptr;
  }
  ++listings.readings;
  return &kept.back();
}

}  // namespace

DirectoryListings::~DirectoryListings() {
  for (const DirectoryListing& listing : kept) {
    if (listing.directory >= 0) close(listing.directory);
  }
  if (notices >= 0) close(notices);  // and its watches with it
}

const DirectoryListing* ListDirectory(const Machine& machine, const std::string& directory) {
  const std::string& path = directory.empty() ? std::string(".") : directory;
  return Listing(
      machine, [&](struct stat& st) { return stat(path.c_str(), &st) == 0; },
      [&] { return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

const DirectoryListing* ListDirectoryAt(const Machine& machine, int directory) {
  return Listing(
      machine, [&](struct stat& st) { return fstat(directory, &st) == 0; },
      // A descriptor of its own: a copy would share the position of every other reader.
      [&] { return openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

std::vector<std::string_view> EntriesNamed(const DirectoryListing& listing, std::string_view name) {
  std::vector<std::string_view> found;
  const uint64_t hash = uint64_t{UpperCaseHash(name)} << 32;
  for (auto it = std::lower_bound(listing.byName.begin(), listing.byName.end(), hash);
       it != listing.byName.end() && (*it & ~uint64_t{0xFFFFFFFF}) == hash; ++it) {
    const std::string_view entry(listing.names.data() + (*it & 0xFFFFFFFF));
    if (dos_codes::SameIgnoringCase(entry, name)) found.push_back(entry);
  }
  return found;
}

void ForgetDirectories(const Machine& machine) {
  DirectoryListings& listings = machine.dos.listings;
  for (size_t i = listings.kept.size(); i-- > 0;) {
    if (listings.kept[i].watch < 0)
      Drop(listings, listings.kept.begin() + static_cast<ptrdiff_t>(i));
  }
}

}  // namespace pc
