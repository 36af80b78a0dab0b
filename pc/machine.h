#pragma once
// One PC: its memory (BIOS data area and video buffers), its fitted adapter, the state
// of its ports, and its DOS; the speaker sounds on the host, which is told each change.
// Everything the program does to the machine goes through the calls of this folder; a
// test can build as many machines as it likes.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/adapter.h"
#include "pc/host.h"

namespace pc {

constexpr uint32_t kMemorySize = 0x100000;  // the 8086's megabyte

constexpr uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (static_cast<uint32_t>(segment) << 4) + offset;
}

// DOS's critical-error handler (interrupt 24h): given the error, it answers what DOS is
// to do; 0 = ignore the error and let the call fail.
using CriticalErrorHandler = uint8_t (*)(void* context, uint16_t error);
struct InterruptVector {
  CriticalErrorHandler handler = nullptr;
  void* context = nullptr;
};

struct DiskTransferArea;

struct DosFile {
  int fd = -1;                    // -1: the handle is free
  uint32_t unscheduledBytes = 0;  // written since the disk was last asked to start on them
  // The file pointer as the calls on the handle have moved it, so that a seek to where it
  // already is needs no system call; -1 when a failed call left it unknown.
  int64_t position = 0;
};

// A directory's entry names as one reading gave them, so that names looked up in any case
// cost no second reading (pc/directory_listing.h): kept true by the kernel's notices of
// each change of the directory, or, where it gives none, while the time of its last
// change stays as it was when it was read.
struct DirectoryListing {
  uint64_t device = 0;
  uint64_t inode = 0;
  int watch = -1;        // the notices' watch of the directory; -1: kept by its time of change
  int directory = -1;    // with a watch: the directory, where each name changed is looked up
  int64_t changed = 0;   // without a watch: nanoseconds
  bool settled = false;  // the change was before the clock's last tick: another would show
  uint32_t noticed = 0;  // changes told in one look at the notices
  std::string names;     // every entry but "." and "..", each ended by a zero byte
  std::vector<uint64_t> byName;  // the hash of the upper-cased name << 32 | its offset, sorted
  size_t removedBytes = 0;       // of names removed since the reading, now '/' (in no name)
};

// The directories read for a name in another case, kept for the run, and the descriptor
// of the kernel's notices of their changes (inotify), which closes with them.
struct DirectoryListings {
  DirectoryListings() = default;
  DirectoryListings(const DirectoryListings&) = delete;
  DirectoryListings& operator=(const DirectoryListings&) = delete;
  ~DirectoryListings();

  std::vector<DirectoryListing> kept;
  int notices = -1;       // opened with the first watch; -2 where it cannot be
  bool watching = true;   // tests: false keeps each by its time of change, as unwatched
  uint64_t readings = 0;  // directories read whole, for tests
};

struct DosState {
  std::string commandTail;                   // what followed the program's name, as typed
  std::vector<DosFile> files;                // by DOS handle; 0 to 4 are the standard devices
  InterruptVector criticalError;             // interrupt 24h
  DiskTransferArea* transferArea = nullptr;  // function 1Ah
  bool failNextWithCriticalError = false;    // tests: the next disk access meets a bad drive
  // A lookup is no change of the machine the caller sees, so a const one may read and
  // keep them.
  mutable DirectoryListings listings;
};

struct Machine {
  explicit Machine(Host& host, Adapter adapter = Adapter::VgaColour);
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  Host& host;
  const AdapterProfile* profile;
  std::unique_ptr<uint8_t[]> memory;

  // Status port model: every read of a status port moves the beam on.
  uint32_t statusReads = 0;
  bool lastRetraceBit = false;
  bool retraceJustBegan = false;
  bool interruptsEnabled = true;
  // Video bus bookkeeping, for tests of the retrace rule.
  uint64_t videoAccesses = 0;
  uint64_t videoAccessesOutsideRetrace = 0;

  DosState dos;
  // Checks for a waiting key that may be answered "none" without asking the host: the
  // host sets it when it has nothing to give before that many more checks, a key put in
  // the buffer clears it. So a copy's key check is a load and a compare between frames.
  uint32_t quietKeyChecks = 0;

  uint8_t PeekByte(uint16_t segment, uint16_t offset) const {
    return memory[Linear(segment, offset) % kMemorySize];
  }
  uint16_t PeekWord(uint16_t segment, uint16_t offset) const {
    return static_cast<uint16_t>(PeekByte(segment, offset) |
                                 (PeekByte(segment, static_cast<uint16_t>(offset + 1)) << 8));
  }
  void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    memory[Linear(segment, offset) % kMemorySize] = value;
  }
  void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
    PokeByte(segment, offset, static_cast<uint8_t>(value));
    PokeByte(segment, static_cast<uint16_t>(offset + 1), static_cast<uint8_t>(value >> 8));
  }
};

// Puts the machine in the state the BIOS leaves at boot with this adapter fitted:
// the text mode, its page size and CRT port in the data area, a blank screen.
void FitAdapter(Machine& machine, Adapter adapter);

}  // namespace pc
