#include "commit/pair_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "commit/file_calls.h"
#include "commit/own_names.h"
#include "dos_codes/dos_case.h"

namespace commit {
namespace {

// What a lock file of this program holds, so that a file of the name that is somebody
// else's is never removed.
constexpr char kSignature[] = "FLDCOPY: a save of this table and its memo file holds this lock\n";
constexpr long kRetryNanoseconds = 20'000'000;

// Lock files a signal handler may remove: a slot is filled before it is marked used.
struct LockSlot {
  int directory = -1;
  char name[256] = {};
};
constexpr int kSlots = 4;
LockSlot slots[kSlots];
std::atomic<bool> used[kSlots];

// A file that can be a lock file: a regular file of one name, never another's name for a
// file of theirs (whose mode and bytes a lock file's are), a pipe or a device (which an
// open could wait on or set going), a directory or a link.
bool Lockable(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_nlink <= 1; }

// Opens the lock file, never waiting, making it where there is none; -1 with `error` an
// errno or kNotALockFile.
int Open(int directory, const char* name, int& error) {
  struct stat st;
  if (fstatat(directory, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !Lockable(st)) {
    error = kNotALockFile;
    return -1;
  }
  constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = Calls().openat(directory, name, O_RDWR | O_CREAT | kFlags, 0644);
  // Another user's lock file: a lock on it needs reading only. With none there, the
  // directory is one the user may not write to, and the save is refused for that.
  if (fd < 0 && errno == EACCES) {
    fd = Calls().openat(directory, name, O_RDONLY | kFlags, 0);
    if (fd < 0 && errno == ENOENT) errno = EACCES;
  }
  if (fd < 0) {
    // A link (O_NOFOLLOW) or a directory that came since it was looked at.
    error = errno == ELOOP || errno == EISDIR ? kNotALockFile : errno;
    return -1;
  }
  if (fstat(fd, &st) != 0 || !Lockable(st)) {
    close(fd);
    error = kNotALockFile;
    return -1;
  }
  return fd;
}

bool HoldsSignature(int fd) {
  char bytes[sizeof kSignature] = {};
  return pread(fd, bytes, sizeof bytes, 0) == static_cast<ssize_t>(sizeof kSignature - 1) &&
         std::memcmp(bytes, kSignature, sizeof kSignature - 1) == 0;
}

}  // namespace

std::string LockFileName(const std::string& table) {
  const size_t dot = table.find_last_of('.');
  std::string name = table.substr(0, dot == 0 ? std::string::npos : dot);
  for (char& c : name) c = dos_codes::UpperCase(c);
  return name + ".LCK";
}

int PairLock::Take(int directory, const std::string& table, int waitMilliseconds) {
  Release();
  name_ = LockFileName(table);
  const long tries = 1 + waitMilliseconds * 1'000'000L / kRetryNanoseconds;
  for (long attempt = 0; attempt < tries; ++attempt) {
    int error = 0;
    const int fd = Open(directory, name_.c_str(), error);
    if (fd < 0) return error;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder before may have removed the file as it let go: then the lock is on a
      // file of no name, and the one of the name is another's to take.
      if (IsFile(directory, name_.c_str(), fd)) {
        struct stat st;
        if (fstat(fd, &st) == 0 && st.st_size == 0 && st.st_uid == geteuid()) {
          // Any user who may save the pair may take its lock. A lock file that cannot be
          // made one goes again while it is held, as a lock file does when its save ends.
          errno = 0;
          if ((Calls().fchmod(fd, 0644) != 0 && !NoModesHere(errno)) ||
              Calls().pwrite(fd, kSignature, sizeof kSignature - 1, 0) !=
                  static_cast<ssize_t>(sizeof kSignature - 1)) {
            error = errno != 0 ? errno : EIO;
            Calls().unlinkat(directory, name_.c_str(), 0);
            close(fd);
            return error;
          }
        }
        directory_ = directory;
        fd_ = fd;
        ours_ = HoldsSignature(fd);
        for (int i = 0; i < kSlots && ours_; ++i) {
          if (used[i].load() || name_.size() >= sizeof slots[i].name) continue;
          slots[i].directory = directory;
          std::memcpy(slots[i].name, name_.c_str(), name_.size() + 1);
          used[i].store(true);
          slot_ = i;
          break;
        }
        return 0;
      }
      close(fd);
      continue;
    }
    error = errno;
    close(fd);
    if (error != EWOULDBLOCK) return error;
    if (attempt + 1 < tries) {
      const timespec pause{0, kRetryNanoseconds};
      nanosleep(&pause, nullptr);
    }
  }
  return EWOULDBLOCK;
}

void PairLock::Release() {
  if (fd_ < 0) return;
  if (slot_ >= 0) used[slot_].store(false);
  // Removed while it is held, so nobody can take the lock of a file that is going.
  if (ours_ && IsFile(directory_, name_.c_str(), fd_))
    Calls().unlinkat(directory_, name_.c_str(), 0);
  close(fd_);
  fd_ = -1;
  slot_ = -1;
  ours_ = false;
}

void RemovePairLocks() {
  for (int i = 0; i < kSlots; ++i) {
    if (used[i].exchange(false)) unlinkat(slots[i].directory, slots[i].name, 0);
  }
}

}  // namespace commit
