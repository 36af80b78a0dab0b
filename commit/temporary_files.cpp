// Temporary files and how they take their place.
//
// Where the file system can, a temporary file has no name at all (O_TMPFILE) until it is
// linked in: a process that is killed, or a machine that loses power, leaves nothing. Where
// it cannot, the file is made exclusively under an own name (own_names.h), locked while it
// is in use; a signal removes it, and a later temporary file in the same directory removes
// those that nobody holds.
#include "commit/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "commit/file_calls.h"
#include "commit/journal.h"
#include "commit/own_names.h"
#include "commit/pair_lock.h"
#include "dos_codes/dos_codes.h"
#include "pc/dos_failures.h"

namespace commit {
namespace {

struct Temporary {
  int fd = -1;
  int directory = -1;  // a copy of the directory's descriptor, for the signal handler
  OwnName name{};      // its name in the directory, when named
  bool named = false;
};

// Slots a signal handler may read: a slot is filled before it is marked used.
constexpr int kSlots = 8;
Temporary temporaries[kSlots];
std::atomic<bool> used[kSlots];

void Release(int slot) {
  used[slot].store(false);
  close(temporaries[slot].fd);
  close(temporaries[slot].directory);
  // A descriptor's number is reused: a slot let go closes nothing again.
  temporaries[slot].fd = temporaries[slot].directory = -1;
}

// Whether a file is one of a swap's new files in a journal here: linked there before its
// own name went, it is kept there.
bool InAJournal(int directory, const std::vector<std::string>& entries, const struct stat& file) {
  for (const std::string& name : entries) {
    const int journal =
        openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (journal < 0) continue;
    bool linked = false;
    for (const char* entry : {kNewTable, kNewMemo, kNewSidecar}) {
      struct stat st;
      linked = linked || (fstatat(journal, entry, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                          st.st_dev == file.st_dev && st.st_ino == file.st_ino);
    }
    close(journal);
    if (linked) return true;
  }
  return false;
}

// Temporary files that nobody holds: what a kill -9 or a power cut left. Only files as this
// program makes them go, of the permissions that the one just made, `made`, was given
// (the file system's own, where it gives every file the same); anything else of the name
// is somebody's, and the journals of a swap are the swap's to recover.
void RemoveLeftovers(const pc::Machine& machine, int directory, mode_t made) {
  const std::vector<std::string> entries = OwnEntries(machine, directory);
  const KeptElsewhere kept = [&](const struct stat& file) {
    return InAJournal(directory, entries, file);
  };
  for (const std::string& name : entries) {
    const int fd = TakeLeftoverFile(directory, name.c_str(), made, kept);
    if (fd < 0) continue;
    unlinkat(directory, name.c_str(), 0);
    close(fd);
  }
}

void OwnNameIn(const std::string& directoryName, const char* last, std::string& name) {
  name = directoryName;
  if (!name.empty() && name.back() != '/' && name.back() != '\\' && name.back() != ':') name += '/';
  name += last;
}

}  // namespace

uint16_t CreateTemporary(pc::Machine& machine, int directory, const std::string& directoryName,
                         bool named, int& slot, std::string& name) {
  slot = 0;
  while (slot < kSlots && used[slot].load()) ++slot;
  if (slot == kSlots) {
    slot = -1;
    return dos_codes::kTooManyOpenFiles;
  }
  Temporary file;
  file.directory = fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (file.directory < 0) {
    slot = -1;
    return dos_codes::kTooManyOpenFiles;
  }
  // Only its owner may read it while it is written; it gets its lasting permissions when
  // it takes its place.
  if (!named) file.fd = Calls().openat(file.directory, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (file.fd < 0 && (named || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    file.fd = MakeOwnEntry(file.directory, false, file.name);
    file.named = file.fd >= 0;
  }
  if (file.fd < 0) {
    const uint16_t error =
        errno == EEXIST ? dos_codes::kAccessDenied : pc::DosErrorFromErrno(machine, errno, true);
    close(file.directory);
    slot = -1;  // no slot of the caller's to delete
    return error;
  }
  // The leftovers are known by the permissions this one was made with; it is locked, or
  // has no name, so it is not one of them.
  struct stat made;
  if (fstat(file.fd, &made) == 0) RemoveLeftovers(machine, file.directory, made.st_mode & 07777);
  temporaries[slot] = file;
  used[slot].store(true);
  // A file without a name is known by a name of the same form all the same, which the kit
  // asks for.
  OwnName shown = file.name;
  if (!file.named) std::snprintf(shown.data(), shown.size(), "FC%06X.TMP", slot);
  OwnNameIn(directoryName, shown.data(), name);
  return dos_codes::kOk;
}

int TemporaryDescriptor(int slot) { return temporaries[slot].fd; }

int LinkTemporary(int slot, int into, const char* as, bool* moved) {
  Temporary& file = temporaries[slot];
  if (moved != nullptr) *moved = false;
  // linkat never replaces nor follows the name it makes, so whatever has been put at the
  // temporary's own name is left out.
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.fd);
  int linked = Calls().linkat(AT_FDCWD, self, into, as, AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == ENOENT) {
    // No /proc: the descriptor itself, where the process may link one.
    linked = Calls().linkat(file.fd, "", into, as, AT_EMPTY_PATH);
  }
  if (linked != 0 && NoLinksHere(errno) && file.named &&
      IsFile(file.directory, file.name.data(), file.fd)) {
    // No links here: its own name moves, which leaves it one name as a link and the
    // removal of the other would.
    if (const int error = MoveToFreeName(file.directory, file.name.data(), into, as)) return error;
    if (moved != nullptr) *moved = true;
    Release(slot);
    return 0;
  }
  if (linked != 0) return errno;
  // The temporary's own name goes, if it is still ours.
  if (file.named && IsFile(file.directory, file.name.data(), file.fd))
    Calls().unlinkat(file.directory, file.name.data(), 0);
  Release(slot);
  return 0;
}

void DeleteTemporary(int slot) {
  Temporary& file = temporaries[slot];
  if (file.named && IsFile(file.directory, file.name.data(), file.fd))
    Calls().unlinkat(file.directory, file.name.data(), 0);
  Release(slot);
}

void RemoveTemporaryFiles() {
  for (int i = 0; i < kSlots; ++i) {
    if (!used[i].exchange(false)) continue;
    if (temporaries[i].named) unlinkat(temporaries[i].directory, temporaries[i].name.data(), 0);
  }
  RemovePairLocks();
}

}  // namespace commit
