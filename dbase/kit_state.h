#pragma once
// The kit's inner state: settings, the pool, and one slot per open table. Only the kit's
// own files include this.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbase/field_types.h"
#include "dbase/table_dialect.h"
#include "dbase/table_files.h"
#include "dbase/table_kit.h"
#include "dbase/table_layout.h"
#include "dbase/table_status.h"
#include "dos_codes/dos_case.h"

namespace dbase {

// Field names and type letters are kept upper-cased.
using dos_codes::UpperCase;

// Conventional memory the pool may come from: 640 KB less what DOS and the program
// itself take. There is no DOS memory here, so the kit takes this as the largest free
// block.
inline constexpr uint32_t kLargestFreeBlockKb = 560;
inline constexpr uint32_t kDefaultPoolKb = 64;
inline constexpr uint32_t kMinPoolKb = 8;
inline constexpr uint32_t kDefaultHeapKb = 0;
// DBFILES: the DOS handle table of a process holds 20 unless it is grown (DOS 3+).
inline constexpr int kDefaultHandles = 20;
// At least two tables: a restructure reads one while it writes the other.
inline constexpr int kMinHandles = 7;
inline constexpr int kMaxHandles = 255;
inline constexpr int kReservedHandles = 5;  // stdin, stdout, stderr, stdaux, stdprn
inline constexpr uint32_t kPageBytes = 512;

struct Settings {
  uint32_t poolKb = kDefaultPoolKb;
  uint32_t heapKb = kDefaultHeapKb;
  int handles = kDefaultHandles;
};

// DBPOOL, DBHEAP and DBFILES as the environment gives them, each falling back to its
// default when it is not a number and to the nearest bound when it is out of range.
Settings ReadSettings(TableFiles& files);

// What of a field's descriptor is written as the table it came from stores it.
enum class Kept : uint8_t {
  None,        // laid out from the slot
  Name,        // the name's bytes; the rest from the slot
  Whole,       // every byte but the ones that place it in the record
  AllButName,  // every byte but the name's, which are the slot's, and the placing ones
};

struct FieldSlot {
  std::array<char, layout::kMaxStoredName> name{};  // as stored, up to its first zero byte
  uint8_t nameLength = 0;
  char type = 0;  // as stored
  // In the record; a C field wider than 255 keeps the high byte in the places byte.
  uint16_t width = 0;
  uint8_t decimals = 0;
  uint16_t offset = 0;     // in the record: 1 for the first field
  uint8_t flags = 0;       // Visual FoxPro's field flags
  uint32_t autoNext = 0;   // next autoincrement value (Visual FoxPro, dBase 7)
  uint8_t autoStep = 0;    // Visual FoxPro
  int16_t nullBit = -1;    // its bit in _NullFlags, -1 none
  int16_t lengthBit = -1;  // V and Q: set when the value is shorter than the field
  // The descriptor as read, or as given to AddStoredField, and how much of it is kept.
  std::array<uint8_t, layout::kMaxDescriptorBytes> descriptor{};
  Kept kept = Kept::None;
};

enum class Phase { Creating, Open };

struct Table {
  uint16_t file = 0;
  int version = 3;  // 2 or 3: what OpenTable reports
  const DialectRules* rules = nullptr;
  uint8_t storedVersion = 0;    // byte 0 as read
  int16_t nullFlagsField = -1;  // the _NullFlags field's index, -1 none
  uint8_t nullFlagsWidth = 0;   // a width asked for by SetTableTraits (at least what the bits need)
  // Visual FoxPro: the table it is made from had no _NullFlags although its fields have
  // null or length marks; fields added as stored then ask for none.
  bool withoutNullFlags = false;
  uint8_t sourceVersion = 0;  // the version byte SetTableTraits was given
  // Of the table SetTableTraits was given the traits of: the byte its dialect gives its
  // fields, whether it has memo fields, its byte 28.
  uint8_t sourceFieldsVersion = 0;
  bool sourceMemoFields = false;
  uint8_t sourceTableFlags = 0;
  uint16_t padding = 0;  // bytes at the end of each record that no field holds
  Phase phase = Phase::Open;
  bool pageCache = false;     // open mode bit 2: appends are held back and written in pages
  bool changed = false;       // CloseTable rewrites the header and the end marker
  uint32_t headerLength = 0;  // H (dBase II: 521)
  uint32_t recordLength = 0;  // R, the deletion flag included
  uint32_t count = 0;
  // Records 1..durableCount are known to be in the file; appends held in the cache are
  // counted but not yet durable.
  uint32_t durableCount = 0;
  int fieldCount = 0;
  // Sized from a header length that the file was found to hold (at most 65535 bytes), or
  // grown one field at a time by AddField.
  std::vector<FieldSlot> fields;
  // The header as read or built, rewritten whole at close; bytes not named by the layout
  // stay as read. One byte longer than H: FinishCreate writes the end marker with it.
  std::vector<uint8_t> header;

  // The window: a run of the file's bytes from windowOffset, read ahead for ReadRecord
  // and, with the page cache, collecting appends. Bytes dirtyBegin..dirtyEnd of it are
  // not yet written.
  std::unique_ptr<uint8_t[]> window;
  uint32_t windowCapacity = 0;  // whole pages taken from the pool, or a stream's window
  uint32_t poolShare = 0;       // what the window holds of the pool: 0 for a stream's
  uint64_t windowOffset = 0;
  uint32_t windowLength = 0;
  uint32_t dirtyBegin = 0;
  uint32_t dirtyEnd = 0;
  // Records given by AppendRecordRun from the first one after `count`, not yet counted.
  int32_t appendRunGiven = 0;

  // Record `number` from 1; count + 1 is where the next append and the end marker go.
  uint64_t RecordOffset(uint64_t number) const {
    return headerLength + (number - 1) * recordLength;
  }
  // R from the widths: their sum and the deletion flag.
  uint32_t SumOfWidths() const {
    uint32_t length = 1;
    for (int i = 0; i < fieldCount; ++i) length += fields[static_cast<size_t>(i)].width;
    return length;
  }
  // Lays the fields one after the other behind the deletion flag; gives R, the padding
  // after them included.
  uint32_t LayOutFields() {
    uint32_t offset = 1;
    for (int i = 0; i < fieldCount; ++i) {
      fields[static_cast<size_t>(i)].offset = static_cast<uint16_t>(offset);
      offset += fields[static_cast<size_t>(i)].width;
    }
    return offset + padding;
  }
};

// The version byte the table's dialect gives its fields (memo, autoincrement, varying).
uint8_t DialectVersionByte(const Table& table);
bool HasMemoFields(const Table& table);

struct KitState {
  bool configured = false;
  uint32_t poolBytes = 0;
  uint32_t poolUsed = 0;
  std::vector<std::unique_ptr<Table>> tables;  // slot i holds handle i + 1
  // The dialect's name of the last file OpenTable refused although its version byte
  // named a dialect beyond dBase II and III; nullptr otherwise.
  const char* refusedDialect = nullptr;
};

// Reads the settings and sizes the pool and the table slots.
void Configure(TableKit& kit);

// The kit's state, configured at the first operation. Inline with the two below: every
// record and field operation starts here.
inline KitState& Ready(TableKit& kit) {
  if (!kit.state->configured) Configure(kit);
  return *kit.state;
}

// The open table of a handle, or nullptr (status 104).
inline Table* FindTable(TableKit& kit, int16_t handle) {
  KitState& state = Ready(kit);
  if (handle < 1 || static_cast<size_t>(handle) > state.tables.size()) return nullptr;
  return state.tables[static_cast<size_t>(handle - 1)].get();
}

// Field `number` (from 1) of an open table, as GetFieldInfo and GetFieldTraits name it;
// else nullptr with status 104 or 119.
inline FieldSlot* NumberedField(TableKit& kit, int16_t handle, int16_t number, int16_t& status) {
  Table* table = FindTable(kit, handle);
  if (table == nullptr) {
    status = kHandleNotOpen;
    return nullptr;
  }
  if (number < 1 || number > table->fieldCount) {
    status = kNoSuchField;
    return nullptr;
  }
  return &table->fields[static_cast<size_t>(number - 1)];
}

// The table of a handle when it is in `phase`; else nullptr with status 104 or 105.
inline Table* TableIn(TableKit& kit, int16_t handle, Phase phase, int16_t& status) {
  Table* table = FindTable(kit, handle);
  if (table == nullptr) {
    status = kHandleNotOpen;
  } else if (table->phase != phase) {
    status = kWrongPhase;
    table = nullptr;
  }
  return table;
}

// Takes a window for a table from the pool: a quarter of the pool or half of what is
// free beyond one page for each other table that may still open, whichever is less, but
// never less than one record in whole pages. False (status 100) when even that is not
// free. At the defaults (64 KB, 15 tables) the first two tables get 16 KB each.
bool TakeWindow(KitState& state, Table& table);
void GiveBackWindow(KitState& state, Table& table);

// A table read or appended to in order gets a window of its own beside the pool, sized to
// the work: `workBytes`, at most kStreamWindowBytes, in whole records, so that the file
// moves in large transfers that each start where the last one ended. The pool's share
// goes back to the pool. The window must hold nothing unwritten; a table whose window is
// already as large, or for which the memory is not there, keeps the window it has.
inline constexpr uint32_t kStreamWindowBytes = 1u << 20;
void TakeStreamWindow(KitState& state, Table& table, uint64_t workBytes);

// Transfers that go on until the count is moved or the file gives no more. The status is
// the file layer's error, else 0, and `done` what moved: a short read is the end of the
// file, a short write status 39.
int16_t ReadAll(TableFiles& files, uint16_t file, uint64_t offset, uint8_t* buffer, uint32_t count,
                uint32_t& done);
int16_t WriteAll(TableFiles& files, uint16_t file, uint64_t offset, const uint8_t* buffer,
                 uint32_t count, uint32_t& done);

// Writes what the window holds back; on failure the window is dropped and the count taken
// back to the records that reached the file.
int16_t FlushWindow(TableFiles& files, Table& table);

// The _NullFlags bits of Visual FoxPro's fields, in field order: a V or Q field's length
// bit first, then its null bit when it is nullable. The bit count comes back.
int AssignNullBits(Table& table);

// A field's number by name, as GetField and PutField look it up: 0 with the number in
// `number`, or 106 or 119.
int16_t LookUpField(const Table& table, const std::string& name, int16_t& number);

}  // namespace dbase
