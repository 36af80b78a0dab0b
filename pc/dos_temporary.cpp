// Temporary files (function 5Ah) and how they take their place.
//
// Where the file system can, a temporary file has no name at all (O_TMPFILE) until it is
// linked in: a process that is killed, or a machine that loses power, leaves nothing. Where
// it cannot, the file is made exclusively under a name that tells it and its process,
// "FC" + the process id + a serial in hexadecimal + ".TMP"; a signal removes it, and a
// later temporary file in the same directory removes those of processes that are gone.
//
// At the commit the file is linked into a directory of the process's own (named as a
// temporary file, mode 0700) made beside the target, and renamed from there into place:
// nobody else can change a name in that directory, so nothing can be swapped in between
// the link and the rename.
#include "pc/dos_temporary.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "pc/dos.h"
#include "pc/dos_failures.h"

namespace pc {
namespace {

constexpr size_t kNameLength = 14;  // FC, 6 digits of the process id, 2 of the serial, .TMP
// The one name inside the private directory of the commit.
constexpr char kPlacedName[] = "TABLE";

struct Temporary {
  int fd = -1;
  int directory = -1;
  char dosName[kNameLength + 1] = {};  // the last part of the name the program knows it by
  char name[kNameLength + 1] = {};     // its name in the directory, when named
  bool named = false;
  char placing[kNameLength + 1] = {};  // the private directory of the commit
  int placingDirectory = -1;
  bool linked = false;  // kPlacedName in it is a link to the file
};

// Slots a signal handler may read: a slot is filled before it is marked used.
constexpr int kSlots = 8;
Temporary temporaries[kSlots];
std::atomic<bool> used[kSlots];

int SlotOf(const std::string& name) {
  const std::string_view last = LastPart(name);
  if (last.size() != kNameLength) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (used[i].load() && last == temporaries[i].dosName) return i;
  }
  return -1;
}

void Release(int slot) {
  used[slot].store(false);
  close(temporaries[slot].fd);
  close(temporaries[slot].directory);
  if (temporaries[slot].placingDirectory >= 0) close(temporaries[slot].placingDirectory);
}

// Removes the private directory of a commit and the link in it, if still there.
void RemovePlacing(int directory, const char* name) {
  const int placing = openat(directory, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (placing < 0) return;
  unlinkat(placing, kPlacedName, 0);
  close(placing);
  unlinkat(directory, name, AT_REMOVEDIR);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The process a name of ours tells, or 0 for any other name: exactly "FC", eight
// upper-case hexadecimal digits (the process id's six and the serial's two) and ".TMP".
pid_t ProcessOf(const char* name) {
  if (std::strlen(name) != kNameLength || std::memcmp(name, "FC", 2) != 0 ||
      std::memcmp(name + 10, ".TMP", 4) != 0) {
    return 0;
  }
  pid_t pid = 0;
  for (int i = 2; i < 10; ++i) {
    const int digit = HexDigit(name[i]);
    if (digit < 0) return 0;
    if (i < 8) pid = pid * 16 + digit;
  }
  return pid;
}

// Temporary files of processes that no longer run: what a kill -9 or a power cut left.
// Only the user's own plain files go, and private directories (mode 0700, as a commit
// makes them); a name reused by a running process stays.
void RemoveStale(int directory) {
  const int scan = dup(directory);
  if (scan < 0) return;
  DIR* dir = fdopendir(scan);
  if (dir == nullptr) {
    close(scan);
    return;
  }
  while (dirent* entry = readdir(dir)) {
    const pid_t pid = ProcessOf(entry->d_name);
    if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(directory, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (st.st_uid != geteuid()) continue;
    if (S_ISREG(st.st_mode)) unlinkat(directory, entry->d_name, 0);
    if (S_ISDIR(st.st_mode) && (st.st_mode & 077) == 0) RemovePlacing(directory, entry->d_name);
  }
  closedir(dir);
}

void NewName(char (&name)[kNameLength + 1]) {
  static unsigned serial = 0;
  std::snprintf(name, sizeof name, "FC%06X%02X.TMP", static_cast<unsigned>(getpid()) & 0xFFFFFF,
                (serial++) & 0xFF);
}

// A directory that only this process's user may change, made exclusively beside the target
// and held by its descriptor.
uint16_t MakePlacing(Machine& machine, Temporary& file) {
  bool made = false;
  for (int attempt = 0; attempt < 256 && !made; ++attempt) {
    NewName(file.placing);
    made = mkdirat(file.directory, file.placing, 0700) == 0;
    if (!made && errno != EEXIST) return DosErrorFromErrno(machine, errno, true);
  }
  // Every name taken: none of those directories is this commit's to use or remove.
  if (!made) return dos_codes::kAccessDenied;
  file.placingDirectory =
      openat(file.directory, file.placing, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (file.placingDirectory < 0 || fstat(file.placingDirectory, &st) != 0 ||
      st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
    return dos_codes::kAccessDenied;
  }
  return dos_codes::kOk;
}

// A new name for the very file, in the private directory: linkat never replaces nor
// follows the name it makes, so whatever has been put at the temporary's own name is left
// out.
uint16_t Link(Machine& machine, Temporary& file) {
  if (const uint16_t error = MakePlacing(machine, file)) return error;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
  int linked = linkat(AT_FDCWD, self, file.placingDirectory, kPlacedName, AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == ENOENT) {
    // No /proc: the descriptor itself, where the process may link one.
    linked = linkat(file.fd, "", file.placingDirectory, kPlacedName, AT_EMPTY_PATH);
  }
  if (linked != 0) return DosErrorFromErrno(machine, errno, true);
  file.linked = true;
  return dos_codes::kOk;
}

// The private directory goes, if the name is still that of the one this process made.
void DropPlacing(Temporary& file) {
  if (file.placingDirectory < 0) return;
  if (file.linked) unlinkat(file.placingDirectory, kPlacedName, 0);
  file.linked = false;
  struct stat there, own;
  if (fstatat(file.directory, file.placing, &there, AT_SYMLINK_NOFOLLOW) == 0 &&
      fstat(file.placingDirectory, &own) == 0 && there.st_dev == own.st_dev &&
      there.st_ino == own.st_ino) {
    unlinkat(file.directory, file.placing, AT_REMOVEDIR);
  }
}

bool IsFile(int directory, const char* name, int fd) {
  struct stat there, file;
  return fstatat(directory, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &file) == 0 &&
         there.st_dev == file.st_dev && there.st_ino == file.st_ino;
}

// The owner, the group and the permissions of the file replaced, as far as the user may
// give them (root all of them; anybody a group of their own); a new file's otherwise.
void TakeAttributes(int fd, int directory, const char* replaced) {
  struct stat old;
  if (fstatat(directory, replaced, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
    // The owner first: a change of owner clears the set-id bits that fchmod then gives.
    if (fchown(fd, old.st_uid, old.st_gid) != 0 &&
        fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
      // The file stays the user's, in the user's group.
    }
    fchmod(fd, old.st_mode & 07777);
    return;
  }
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
}

}  // namespace

uint16_t DosCreateTemporary(Machine& machine, const std::string& directory, uint16_t& handle,
                            std::string& name) {
  std::string base = ".";
  if (!directory.empty()) {
    if (ResolveDosName(machine, directory, false, base) != dos_codes::kOk)
      return dos_codes::kPathNotFound;
  }
  int slot = 0;
  while (slot < kSlots && used[slot].load()) ++slot;
  if (slot == kSlots) return dos_codes::kTooManyOpenFiles;
  Temporary file;
  file.directory = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (file.directory < 0) {
    const uint16_t error = DosErrorFromErrno(machine, errno, false);
    return error == dos_codes::kFileNotFound ? dos_codes::kPathNotFound : error;
  }
  RemoveStale(file.directory);
  // Only its owner may read it while it is written; it gets its lasting permissions when
  // it takes its place.
  if (!machine.dos.namedTemporaries) {
    file.fd = openat(file.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file.fd >= 0) NewName(file.name);
  }
  if (file.fd < 0 &&
      (machine.dos.namedTemporaries || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    for (int attempt = 0; attempt < 256 && file.fd < 0; ++attempt) {
      NewName(file.name);
      file.fd = openat(file.directory, file.name,
                       O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (file.fd < 0 && errno != EEXIST) break;
    }
    file.named = file.fd >= 0;
  }
  if (file.fd < 0) {
    const uint16_t error =
        errno == EEXIST ? dos_codes::kAccessDenied : DosErrorFromErrno(machine, errno, true);
    close(file.directory);
    return error;
  }
  const int own = dup(file.fd);
  if (own < 0) {
    if (file.named) unlinkat(file.directory, file.name, 0);
    close(file.fd);
    close(file.directory);
    return dos_codes::kTooManyOpenFiles;
  }
  std::memcpy(file.dosName, file.name, sizeof file.name);
  temporaries[slot] = file;
  used[slot].store(true);
  if (const uint16_t error = NewDosHandle(machine, own, handle)) {
    DeleteTemporary(machine, temporaries[slot].dosName);
    return error;
  }
  name = (base.back() == '/' ? base : base + "/") + file.dosName;
  return dos_codes::kOk;
}

int TemporaryDescriptor(const std::string& name) {
  const int slot = SlotOf(name);
  return slot < 0 ? -1 : temporaries[slot].fd;
}

uint16_t PlaceTemporary(Machine& machine, const std::string& name, const std::string& targetPath) {
  const int slot = SlotOf(name);
  if (slot < 0) return dos_codes::kFileNotFound;
  Temporary& file = temporaries[slot];
  const std::string target(LastPart(targetPath));
  TakeAttributes(file.fd, file.directory, target.c_str());
  if (const uint16_t error = Link(machine, file)) {
    DropPlacing(file);
    return error;
  }
  if (renameat(file.placingDirectory, kPlacedName, file.directory, target.c_str()) != 0) {
    const uint16_t error = DosErrorFromErrno(machine, errno, true);
    DropPlacing(file);
    return error;
  }
  file.linked = false;
  DropPlacing(file);
  // What is at the target's name now must be the very file that was written.
  const bool placed = IsFile(file.directory, target.c_str(), file.fd);
  // The temporary's own name goes, if it is still ours.
  if (file.named && IsFile(file.directory, file.name, file.fd))
    unlinkat(file.directory, file.name, 0);
  // The new name must outlast a crash: commit the directory entry.
  fsync(file.directory);
  Release(slot);
  return placed ? dos_codes::kOk : dos_codes::kAccessDenied;
}

uint16_t DeleteTemporary(Machine& machine, const std::string& name) {
  (void)machine;
  const int slot = SlotOf(name);
  if (slot < 0) return dos_codes::kFileNotFound;
  Temporary& file = temporaries[slot];
  if (file.named && IsFile(file.directory, file.name, file.fd))
    unlinkat(file.directory, file.name, 0);
  DropPlacing(file);
  Release(slot);
  return dos_codes::kOk;
}

void RemoveTemporaryFiles() {
  for (int i = 0; i < kSlots; ++i) {
    if (!used[i].exchange(false)) continue;
    if (temporaries[i].named) unlinkat(temporaries[i].directory, temporaries[i].name, 0);
    if (temporaries[i].linked) unlinkat(temporaries[i].placingDirectory, kPlacedName, 0);
    if (temporaries[i].placingDirectory >= 0) {
      unlinkat(temporaries[i].directory, temporaries[i].placing, AT_REMOVEDIR);
    }
  }
}

}  // namespace pc
