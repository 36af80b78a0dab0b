#pragma once
// The dBase table kit over handles and status words: the ten table operations (OpenTable,
// GetTableInfo, GetFieldInfo, AddField, FinishCreate, CloseTable, ReadRecord, WriteRecord,
// GetField, PutField), three that move records a run at a time in place (ReadRecordRun,
// AppendRecordRun, StreamRecords), and value-returning forms of the two Get...Info.
// Arguments after the handle and the status are in the order the program's calls use.
// A status is 0 on success, else a DOS error code or one of the kit's numbers
// (see table_status.h).
#include <cstdint>
#include <string>

#include "dbase/table_files.h"

namespace dbase {

struct KitState;  // open tables, pool, settings; defined in the kit

// One kit per run: the program keeps it in its data area.
class TableKit {
 public:
  explicit TableKit(TableFiles& files);
  ~TableKit();
  TableKit(const TableKit&) = delete;
  TableKit& operator=(const TableKit&) = delete;

  TableFiles& files;
  KitState* state;
};

// The extension a table name without one gets.
inline constexpr char kTableExtension[] = ".DBF";
// The file a table name stands for: blanks dropped, ".DBF" added when the name's last
// part has no dot. False for a name that cannot be a file's.
bool TableFileName(const std::string& given, std::string& name);

// version: 2 = dBase II, 3 = dBase III; out on open, in on create.
// openMode bits 0-1: 0 open, 1 create new, 2 create replacing, 3 create in place;
// bit 2: records through the page cache; bit 3, with 0 only: the table is only read, and
// its file is opened for reading alone (TableFiles::OpenToRead), so nothing can change it.
void OpenTable(TableKit& kit, int16_t& handle, int16_t& status, const std::string& fileName,
               int16_t& version, int16_t openMode);
// openMode's parts, by name.
inline constexpr int16_t kHowToOpen = 3;  // bits 0-1
inline constexpr int16_t kOpenExisting = 0;
inline constexpr int16_t kCreateNew = 1;
inline constexpr int16_t kCreateReplacing = 2;
inline constexpr int16_t kCreateInPlace = 3;
inline constexpr int16_t kThroughPageCache = 4;
inline constexpr int16_t kForReadingAlone = 8;
inline constexpr int16_t kLargestOpenMode = 15;
// The open modes the program uses: a table only read; a table created, replacing one of
// its name, and the same reopened for its records, both with the page cache so that
// records reach the file a window at a time rather than one write each.
inline constexpr int16_t kOpenToRead = kOpenExisting | kForReadingAlone;
inline constexpr int16_t kCreateReplacingCached = kCreateReplacing | kThroughPageCache;
inline constexpr int16_t kOpenCached = kOpenExisting | kThroughPageCache;
// date comes back as "MM/DD/YY".
void GetTableInfo(TableKit& kit, int16_t handle, int16_t& status, int16_t& version,
                  int16_t& memoFlag, int32_t& recordCount, int16_t& fieldCount,
                  int16_t& recordLength, std::string& date);
void GetFieldInfo(TableKit& kit, int16_t handle, int16_t& status, int16_t fieldNumber,
                  std::string& name, std::string& type, int16_t& width, int16_t& decimals);
// GetTableInfo and GetFieldInfo as values, for a caller that wants one or two of the
// results: what the operation gives, with its status; a failure leaves the value as
// constructed.
struct TableInfo {
  int16_t version = 0;
  int16_t memoFlag = 0;
  int32_t recordCount = 0;
  int16_t fieldCount = 0;
  int16_t recordLength = 0;
  std::string date;
};
TableInfo TableInfoOf(TableKit& kit, int16_t handle, int16_t& status);
struct FieldInfo {
  std::string name;
  std::string type;
  // Whole: a character field with length bits is up to 65,535 wide, which GetFieldInfo's
  // 16-bit width carries as the same bits.
  uint16_t width = 0;
  int16_t decimals = 0;
};
FieldInfo FieldInfoOf(TableKit& kit, int16_t handle, int16_t& status, int16_t fieldNumber);
// position 0 appends; the field's number comes back in position.
void AddField(TableKit& kit, int16_t handle, int16_t& status, int16_t& position,
              const std::string& name, const std::string& type, int16_t width, int16_t decimals);
void FinishCreate(TableKit& kit, int16_t handle, int16_t& status);
// closeMode 0: stays open if the header write fails; 1: closes anyway; 2: writes nothing.
void CloseTable(TableKit& kit, int16_t& handle, int16_t& status, int16_t closeMode);
inline constexpr int16_t kCloseAnyway = 1;
void ReadRecord(TableKit& kit, int16_t handle, int16_t& status, int32_t recordNumber,
                std::string& record);
// recordNumber 0 or count + 1 appends; 0 comes back as the new number.
void WriteRecord(TableKit& kit, int16_t handle, int16_t& status, int32_t& recordNumber,
                 const std::string& record);
// Records in place, a run at a time, for a loop that goes through a table in order: the
// run is the records' place in the table's window, good until the next operation on that
// table. The caller takes the records one by one with Take.
struct RecordRun {
  char* record = nullptr;  // the run's next record
  int32_t left = 0;        // records of the run not yet taken
  uint32_t length = 0;     // the record length
  void Take() {
    record += length;
    --left;
  }
  void Take(int32_t records) {
    record += static_cast<size_t>(records) * length;
    left -= records;
  }
};
// The records from `first` on that lie whole in the window, read in when it holds none of
// them: at least one, at most to the last record.
void ReadRecordRun(TableKit& kit, int16_t handle, int16_t& status, int32_t first, RecordRun& run);
// The appends of WriteRecord without the copy, with the page cache only (else status 117):
// counts the records taken from the last run given as appended (the caller has laid each
// whole), then gives the place of up to `wanted` next records (0: none, which ends the
// appends). Nothing else may come between two of these calls on the table.
void AppendRecordRun(TableKit& kit, int16_t handle, int16_t& status, int32_t wanted,
                     RecordRun& run);
// The next `records` records are read in order or appended: the table's window is sized
// to them, beyond its share of the pool (at most 1 MB), so that the file moves in large
// transfers. It keeps that window until it is closed.
void StreamRecords(TableKit& kit, int16_t handle, int16_t& status, int32_t records);
// fieldNumber 0 looks the field up by name; the number and the stored name come back.
void GetField(TableKit& kit, int16_t handle, int16_t& status, int16_t& fieldNumber,
              std::string& name, std::string& value, const std::string& record);
void PutField(TableKit& kit, int16_t handle, int16_t& status, int16_t& fieldNumber,
              std::string& name, const std::string& value, std::string& record);

}  // namespace dbase
