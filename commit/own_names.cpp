#include "commit/own_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "commit/file_calls.h"
#include "pc/directory_listing.h"

namespace commit {
namespace {

constexpr char kLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kRandomLetters = 6;  // 36^6, about two thousand million names

bool IsNameLetter(char c) { return c != '\0' && std::memchr(kLetters, c, sizeof kLetters - 1); }

void NewName(OwnName& name) {
  uint8_t random[kRandomLetters] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No random source yet (early boot): the clock's nanoseconds, which the exclusive
    // creation makes safe all the same.
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::memcpy(random, &now.tv_nsec, std::min(sizeof random, sizeof now.tv_nsec));
  }
  name[0] = 'F';
  name[1] = 'C';
  for (size_t i = 0; i < kRandomLetters; ++i) name[2 + i] = kLetters[random[i] % 36];
  std::memcpy(name.data() + 2 + kRandomLetters, ".TMP", 5);
}

// Locked and still the entry of its name: a leftover's clearer may have taken the name
// between its creation and the lock. A directory must be the user's own, mode 0700, as made,
// or what the file system gives every directory where it keeps no modes of its own (FAT:
// 0755 under a dmask of 022), which a chmod there leaves as it is.
bool Hold(int directory, const char* name, int fd) {
  struct stat st;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFile(directory, name, fd) || fstat(fd, &st) != 0 ||
      st.st_uid != geteuid()) {
    return false;
  }
  if (S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) return true;
  return Calls().fchmod(fd, 0700) == 0 || NoModesHere(errno);
}

}  // namespace

bool IsOwnName(const char* name) {
  if (std::strlen(name) != kOwnNameLength || std::memcmp(name, "FC", 2) != 0 ||
      std::memcmp(name + 2 + kRandomLetters, ".TMP", 4) != 0) {
    return false;
  }
  for (size_t i = 0; i < kRandomLetters; ++i) {
    if (!IsNameLetter(name[2 + i])) return false;
  }
  return true;
}

std::vector<std::string> EntryNames(int directory) {
  std::vector<std::string> names;
  // A descriptor of its own: a copy would share the position of every other reader.
  const int scan = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (scan < 0) return names;
  DIR* dir = fdopendir(scan);
  if (dir == nullptr) {
    close(scan);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

std::vector<std::string> OwnEntries(const pc::Machine& machine, int directory) {
  std::vector<std::string> names;
  const pc::DirectoryListing* listing = pc::ListDirectoryAt(machine, directory);
  if (listing == nullptr) return names;
  pc::EachEntry(*listing, [&](std::string_view name) {
    if (name.size() == kOwnNameLength && IsOwnName(std::string(name).c_str()))
      names.emplace_back(name);
    return false;
  });
  return names;
}

int MakeOwnEntry(int directory, bool isDirectory, OwnName& name) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    NewName(name);
    int fd = -1;
    if (isDirectory) {
      if (Calls().mkdirat(directory, name.data(), 0700) != 0) {
        if (errno == EEXIST) continue;
        return -1;
      }
      fd = openat(directory, name.data(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // Until it is locked, an empty directory of the form is a leftover to any other run,
      // which may have removed it already: another name then.
      if (fd < 0 && errno == ENOENT) continue;
    } else {
      fd = Calls().openat(directory, name.data(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd < 0 && errno == EEXIST) continue;
    }
    if (fd < 0) return -1;
    if (Hold(directory, name.data(), fd)) return fd;
    close(fd);
  }
  errno = EEXIST;
  return -1;
}

namespace {

// The entry of the name opened without following it, locked and still the entry of its
// name, and what it is now that it is held; -1 when another holds it.
int Taken(int directory, const char* name, int flags, struct stat& st) {
  const int fd = openat(directory, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !IsFile(directory, name, fd) || fstat(fd, &st) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool FileAsMade(const struct stat& st, mode_t made, const KeptElsewhere& kept) {
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return false;
  // Its permissions are the lasting ones once it is on its way into a journal.
  return (st.st_nlink == 1 && (st.st_mode & 07777) == made) || (st.st_nlink == 2 && kept(st));
}

bool JournalAsMade(int directory, const struct stat& st, JournalModeHere& here) {
  // Made 0700, as the umask leaves it, and held only with nothing for the group and others;
  // two links, its name and its ".", where the file system counts them so.
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || st.st_nlink > 2) return false;
  const mode_t mode = st.st_mode & 07777;
  if ((mode & ~0700) == 0) return true;
  // Where the file system gives every directory one mode (FAT), the mode a journal made
  // here gets, as a new one made to see shows it: on any other file system that is 0700.
  if (!here.looked) {
    here.looked = true;
    OwnName name;
    const int fd = MakeOwnEntry(directory, true, name);
    struct stat made;
    if (fd >= 0 && fstat(fd, &made) == 0) here.mode = made.st_mode & 07777;
    if (fd >= 0) {
      Calls().unlinkat(directory, name.data(), AT_REMOVEDIR);
      close(fd);
    }
  }
  return here.mode && (*here.mode & ~0700) != 0 && mode == *here.mode;
}

}  // namespace

int TakeLeftoverFile(int directory, const char* name, mode_t made, const KeptElsewhere& kept) {
  struct stat st;
  if (!IsOwnName(name) || fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !FileAsMade(st, made, kept)) {
    return -1;
  }
  const int fd = Taken(directory, name, O_RDONLY, st);
  if (fd >= 0 && !FileAsMade(st, made, kept)) {
    close(fd);
    return -1;
  }
  return fd;
}

int TakeLeftoverJournal(int directory, const char* name, JournalModeHere& here) {
  struct stat st;
  if (!IsOwnName(name) || fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !JournalAsMade(directory, st, here)) {
    return -1;
  }
  const int fd = Taken(directory, name, O_RDONLY | O_DIRECTORY, st);
  if (fd >= 0 && !JournalAsMade(directory, st, here)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool IsFile(int directory, const char* name, int fd) {
  struct stat there, file;
  return fstatat(directory, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &file) == 0 &&
         there.st_dev == file.st_dev && there.st_ino == file.st_ino;
}

}  // namespace commit
