#include "screen/dos_checks.h"

#include <climits>
#include <limits>

#include "pc/dos.h"

namespace screen {
namespace {

// DOS's name buffer holds 64 characters; this machine's paths may be as long as the host
// takes, so that an existing file is never missed for its long path.
constexpr size_t kLongestName = PATH_MAX - 1;
constexpr uint8_t kFindFiles = 0x27;  // read-only, hidden, system, archive

// The critical-error guard: while FileExists asks DOS, a failing drive answers "ignore"
// instead of DOS's abort/retry/fail prompt, and the answer counts as "no such file".
struct CriticalErrorGuard {
  explicit CriticalErrorGuard(pc::Machine& m)
      : machine(m), saved(pc::DosGetCriticalErrorVector(m)) {
    pc::DosSetCriticalErrorVector(machine, {&CriticalErrorGuard::Handler, this});
  }
  ~CriticalErrorGuard() { pc::DosSetCriticalErrorVector(machine, saved); }
  CriticalErrorGuard(const CriticalErrorGuard&) = delete;
  CriticalErrorGuard& operator=(const CriticalErrorGuard&) = delete;

  static uint8_t Handler(void* context, uint16_t) {
    static_cast<CriticalErrorGuard*>(context)->happened = true;
    return 0;  // AL = 0: ignore the error
  }

  pc::Machine& machine;
  pc::InterruptVector saved;
  bool happened = false;
};

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Find-first under the critical-error guard, with the program's transfer area kept.
bool FindFirst(pc::Machine& machine, const std::string& name, uint8_t mask, uint8_t& attribute) {
  CriticalErrorGuard guard(machine);
  pc::DiskTransferArea area;
  pc::DiskTransferArea* previous = machine.dos.transferArea;
  pc::DosSetTransferArea(machine, &area);
  bool found = false;
  if (!name.empty() && name.size() <= kLongestName) {
    found = pc::DosFindFirst(machine, name, mask) == dos_codes::kOk;
  }
  if (guard.happened) found = false;
  attribute = area.Attribute();
  pc::DosSetTransferArea(machine, previous);
  return found;
}

}  // namespace

int16_t FileExists(pc::Machine& machine, const std::string& name) {
  uint8_t attribute = 0;
  return FindFirst(machine, name, kFindFiles, attribute) ? -1 : 0;
}

bool DirectoryExists(pc::Machine& machine, const std::string& name) {
  if (name.find_first_of("*?") != std::string::npos) return false;
  uint8_t attribute = 0;
  return FindFirst(machine, name, kFindFiles | pc::kAttrDirectory, attribute) &&
         (attribute & pc::kAttrDirectory) != 0;
}

int64_t FreeDiskBytes(pc::Machine& machine, const std::string& drive) {
  pc::FreeSpace space;
  uint16_t error = 0;
  const bool driveOnly =
      drive.empty() ||
      (IsLetter(drive[0]) && (drive.size() == 1 || (drive.size() == 2 && drive[1] == ':')));
  if (driveOnly) {
    uint8_t number = 0;
    if (!drive.empty()) {
      // A and a give 1, B and b give 2, ...
      const char letter = drive[0] >= 'a' ? static_cast<char>(drive[0] - 0x20) : drive[0];
      number = static_cast<uint8_t>(letter - 0x40);
    }
    error = pc::DosGetFreeSpace(machine, number, space);
  } else {
    error = pc::DosGetExtendedFreeSpace(machine, drive, space);
  }
  // Where the space cannot be measured the check lets the run go on; the save then meets
  // the real failure and reports it.
  if (error != dos_codes::kOk) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(space.sectorsPerCluster) * space.bytesPerSector *
         static_cast<int64_t>(space.availableClusters);
}

}  // namespace screen
