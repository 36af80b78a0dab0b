// OpenTable: which bytes are a table, what the open table reports, and the modes,
// handles and names around it.
#include <gtest/gtest.h>

#include <functional>

#include "dbase/memory_table_files.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "tests/harness/table_bytes.h"

namespace dbase {
namespace {

using harness::Bytes;
using harness::FieldBytes;
using harness::SmallTable;
using harness::ThreeTable;
using harness::TwoTable;

// What OpenBytes found out. When the open fails, memo, count, fields and recordLength keep these
// starting values, because GetTableInfo is not called.
struct Opened {
  int16_t status = -1;
  int16_t version = 0;
  int16_t memo = 0;
  int32_t count = 0;
  int16_t fields = 0;
  int16_t recordLength = 0;
};

// Opens the bytes as a table in mode 0. Each call has its own file layer and kit, so no case can
// affect the next. The bytes are stored as "T.DBF" and opened as "T", since the kit adds the
// extension.
Opened OpenBytes(const std::vector<uint8_t>& bytes) {
  MemoryTableFiles files;
  files.files["T.DBF"] = bytes;
  TableKit kit(files);
  Opened opened;
  int16_t handle = 0;
  OpenTable(kit, handle, opened.status, "T", opened.version, 0);
  if (opened.status == kStatusOk) {
    // A separate status for the two calls below, so that opened.status stays the answer of
    // OpenTable.
    int16_t status = 0;
    std::string date;
    GetTableInfo(kit, handle, status, opened.version, opened.memo, opened.count, opened.fields,
                 opened.recordLength, date);
    CloseTable(kit, handle, status, 1);
  }
  return opened;
}

// Makes C fields F0, F1 and so on, all of one width. Their record is count * width + 1 bytes long:
// 128 fields of width 1 need 129.
std::vector<FieldBytes> Widths(int count, uint8_t width) {
  std::vector<FieldBytes> fields;
  for (int i = 0; i < count; ++i) fields.push_back({"F" + std::to_string(i), 'C', width, 0});
  return fields;
}

// The bytes come from a function, so each table is built when the test reaches its case and not
// while the array is initialised. The version and memo flag are compared only when the status is
// kStatusOk; a case that leaves out memo expects 0.
struct RecognitionCase {
  const char* what;
  std::function<std::vector<uint8_t>()> bytes;
  int16_t status;
  int16_t version = 0;
  int16_t memo = 0;
};

// Starts from SmallTable, whose header is 32 + 2 * 32 + 1 = 97 bytes and whose records are 1 + 10
// + 5 = 16. The change is made to the description before Bytes lays it out; cases that damage
// single bytes work on the returned vector instead.
std::vector<uint8_t> Three(const std::function<void(ThreeTable&)>& change) {
  ThreeTable table = SmallTable();
  change(table);
  return Bytes(table);
}

// The dBase II counterpart of Three, with one record of 1 + 10 + 5 = 16 bytes. The header of this
// layout has a fixed size: 8 bytes, room for 32 descriptors of 16 bytes, and an end byte, 521 in
// all.
std::vector<uint8_t> Two(const std::function<void(TwoTable&)>& change) {
  TwoTable table;
  table.fields = {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}};
  table.count = 1;
  table.records = {" Smith         7"};
  // Runs last, so a case can replace anything set above, the fields and the record included.
  change(table);
  return Bytes(table);
}

// Shortens the file without touching its header, which goes on claiming the full lengths. The size
// has to be below the current one, since resize would otherwise add zero bytes.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
  bytes.resize(size);
  return bytes;
}

// The header length of a dBase III table is 32 bytes, 32 for each field and one for the 0x0D, and
// the record length is the sum of the widths plus 1 for the deletion flag. Many cases sit just on
// either side of one of these sums, so a change to a field list moves the case off its edge.
const RecognitionCase kRecognition[] = {
    {"version 0x03", [] { return Three([](ThreeTable&) {}); }, kStatusOk, 3, 0},
    {"version 0x83 has the memo flag",
     [] { return Three([](ThreeTable& t) { t.version = 0x83; }); }, kStatusOk, 3, 1},
    {"version 0x13: bit 4 is not looked at",
     [] { return Three([](ThreeTable& t) { t.version = 0x13; }); }, kStatusOk, 3, 0},
    {"version 0x8B: dBase IV", [] { return Three([](ThreeTable& t) { t.version = 0x8B; }); },
     kStatusOk, 3, 1},
    {"version 0x30: Visual FoxPro", [] { return Three([](ThreeTable& t) { t.version = 0x30; }); },
     kStatusOk, 3, 0},
    {"version 0x04 with 32-byte descriptors",
     [] { return Three([](ThreeTable& t) { t.version = 0x04; }); }, kNotATable},
    {"version 0x05", [] { return Three([](ThreeTable& t) { t.version = 0x05; }); }, kNotATable},
    {"version 0x00", [] { return Three([](ThreeTable& t) { t.version = 0x00; }); }, kNotATable},
    {"H 4130", [] { return Three([](ThreeTable& t) { t.headerLength = 4130; }); }, kStatusOk, 3},
    {"H 4131", [] { return Three([](ThreeTable& t) { t.headerLength = 4131; }); }, kStatusOk, 3},
    {"H 65535", [] { return Three([](ThreeTable& t) { t.headerLength = 65535; }); }, kStatusOk, 3},
    {"281 fields, H 9057",
     [] {
       // 281 descriptors end at 32 + 281 * 32 = 9024 and the 0x0D makes 9025, so a header of 9057
       // has 32 bytes to spare and is still accepted.
       return Three([](ThreeTable& t) {
         t.fields = Widths(281, 3);
         t.headerLength = 9057;
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 3},
    {"H past the end of the file",
     [] { return Cut(Three([](ThreeTable& t) { t.headerLength = 60000; }), 4000); }, kNotATable},
    {"H 32", [] { return Three([](ThreeTable& t) { t.headerLength = 32; }); }, kNotATable},
    {"H ends right after the descriptors, no 0x0D",
     [] { return Three([](ThreeTable& t) { t.headerLength = 96; }); }, kStatusOk, 3},
    {"R 4096",
     [] {
       // 16 * 255 + 15 + 1 = 4096. The next case is one byte longer and is accepted as well, so
       // 4096 is no limit for this layout.
       return Three([](ThreeTable& t) {
         t.fields = Widths(16, 255);
         t.fields.push_back({"LAST", 'C', 15, 0});
       });
     },
     kStatusOk, 3},
    {"R 4097",
     [] {
       return Three([](ThreeTable& t) {
         t.fields = Widths(16, 255);
         t.fields.push_back({"LAST", 'C', 16, 0});
       });
     },
     kStatusOk, 3},
    {"R 65535",
     [] {
       // 256 * 255 + 254 + 1 = 65535, the largest record length its two bytes can hold. With no
       // records the file stays small.
       return Three([](ThreeTable& t) {
         t.fields = Widths(257, 255);
         t.fields.back().width = 254;
         t.count = 0;
         t.records.clear();
       });
     },
     kStatusOk, 3},
    {"R less than the widths plus 1",
     [] { return Three([](ThreeTable& t) { t.recordLength = 15; }); }, kNotATable},
    {"R more than the widths plus 1: padding at the end of each record",
     [] { return Three([](ThreeTable& t) { t.recordLength = 17; }); }, kStatusOk, 3},
    {"R more than the widths plus 1 after a 0x0D with room for another descriptor",
     [] {
       // The descriptors and the 0x0D end at byte 97, and 129 leaves exactly 32 more, the size of
       // one descriptor. A record one byte too long is then refused, while the same record length
       // with a header of 97 was taken as padding in the case before.
       return Three([](ThreeTable& t) {
         t.recordLength = 17;
         t.headerLength = 129;
       });
     },
     kNotATable},
    {"C wider than 255, the high byte in the places byte",
     [] {
       // For a C field the places byte counts 256 each: 4 + 1 * 256 = 260 and 10 + 3 * 256 = 778.
       // With the flag the record is 1039 bytes long. Taking the width byte alone would give 15.
       return Three([](ThreeTable& t) {
         t.fields = {{"A", 'C', 4, 1}, {"B", 'C', 10, 3}};
         t.recordLength = 1 + 260 + 778;
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 3},
    {"128 fields",
     [] {
       return Three([](ThreeTable& t) {
         t.fields = Widths(128, 1);
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 3},
    {"129 fields",
     [] {
       return Three([](ThreeTable& t) {
         t.fields = Widths(129, 1);
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 3},
    {"1000 fields",
     [] {
       // The header is 32 + 1000 * 32 + 1 = 32033 bytes long, which still fits its two-byte
       // length.
       return Three([](ThreeTable& t) {
         t.fields = Widths(1000, 1);
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 3},
    {"H cuts the 129th descriptor",
     [] {
       // The 129th descriptor lies from byte 4128 to 4159, so a header of 4130 bytes holds only
       // its first two.
       return Three([](ThreeTable& t) {
         t.fields = Widths(129, 1);
         t.headerLength = 4130;
       });
     },
     kNotATable},
    {"no fields", [] { return Three([](ThreeTable& t) { t.fields.clear(); }); }, kNotATable},
    {"one field of width 0, R 1: widths are not tested",
     [] {
       return Three([](ThreeTable& t) {
         t.fields = {{"A", 'C', 0, 0}};
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 3},
    {"lower-case type letters",
     [] {
       return Three([](ThreeTable& t) {
         t.fields[0].type = 'c';
         t.fields[1].type = 'n';
       });
     },
     kStatusOk, 3},
    {"types D, L and M",
     [] {
       return Three([](ThreeTable& t) {
         t.fields = {{"D", 'D', 8, 0}, {"L", 'l', 1, 0}, {"M", 'M', 10, 0}};
       });
     },
     kStatusOk, 3},
    {"type F",
     [] {
       return Three([](ThreeTable& t) { t.fields = {{"X", 'F', 24, 15}, {"Y", 'f', 20, 0}}; });
     },
     kStatusOk, 3},
    {"wide N and C",
     [] {
       return Three([](ThreeTable& t) { t.fields = {{"X", 'N', 32, 3}, {"Y", 'C', 255, 0}}; });
     },
     kStatusOk, 3},
    // Letters of other writers are kept: their fields are carried as their bytes.
    {"type X", [] { return Three([](ThreeTable& t) { t.fields[1].type = 'X'; }); }, kStatusOk, 3},
    {"type 0x01", [] { return Three([](ThreeTable& t) { t.fields[1].type = '\x01'; }); },
     kNotATable},
    {"dBase II, type X", [] { return Two([](TwoTable& t) { t.fields[0].type = 'X'; }); },
     kNotATable},
    {"type zero byte", [] { return Three([](ThreeTable& t) { t.fields[1].type = '\0'; }); },
     kNotATable},
    {"no 0x0D, one byte short of another descriptor",
     [] {
       // Byte 96 is where the 0x0D stands, right after two descriptors. With a blank there, one
       // byte of the header is left, too little for a third descriptor, so the list ends after two
       // fields and their widths still match the record length.
       auto b = Three([](ThreeTable&) {});
       b[96] = ' ';
       return b;
     },
     kStatusOk, 3},
    {"no 0x0D, the last descriptor cut by H",
     [] {
       // The second descriptor runs from byte 64 to 95, so 90 cuts off its last six bytes.
       auto b = Three([](ThreeTable& t) { t.headerLength = 90; });
       return b;
     },
     kNotATable},
    {"0x0D early, widths then short",
     [] {
       // Byte 64 is the first of the second descriptor, so the list now ends after NAME. Its width
       // plus 1 is 11 against a record length of 16. The rest is not taken as padding, because the
       // header still has room for a descriptor after this 0x0D.
       auto b = Three([](ThreeTable&) {});
       b[64] = 0x0D;
       return b;
     },
     kNotATable},
    {"empty file", [] { return std::vector<uint8_t>(); }, kNotATable},
    {"only a version byte", [] { return std::vector<uint8_t>{0x03}; }, kNotATable},
    {"cut inside the first 32 bytes", [] { return Cut(Three([](ThreeTable&) {}), 20); },
     kNotATable},
    {"cut inside the descriptors", [] { return Cut(Three([](ThreeTable&) {}), 96); }, kNotATable},
    {"cut right after the header", [] { return Cut(Three([](ThreeTable&) {}), 97); }, kStatusOk, 3},
    {"dBase II", [] { return Two([](TwoTable&) {}); }, kStatusOk, 2},
    {"dBase II, 32 fields", [] { return Two([](TwoTable& t) { t.fields = Widths(32, 2); }); },
     kStatusOk, 2},
    {"dBase II, 33 fields", [] { return Two([](TwoTable& t) { t.fields = Widths(33, 2); }); },
     kNotATable},
    {"dBase II, R 1024",
     [] {
       // 4 * 255 + 3 + 1 = 1024, the longest record accepted in this layout. The next case has one
       // byte more and is refused.
       return Two([](TwoTable& t) {
         t.fields = Widths(4, 255);
         t.fields.push_back({"LAST", 'C', 3, 0});
       });
     },
     kStatusOk, 2},
    {"dBase II, R 1025",
     [] {
       return Two([](TwoTable& t) {
         t.fields = Widths(4, 255);
         t.fields.push_back({"LAST", 'C', 4, 0});
       });
     },
     kNotATable},
    {"dBase II, lower-case type",
     [] {
       // The type is a lower-case L, given the width of 1 that a logical field has. The sample
       // record was laid out for a NAME of 10 bytes and no longer fits, so it is removed and the
       // count set to 0 with it.
       return Two([](TwoTable& t) {
         t.fields[0].type = 'l';
         t.fields[0].width = 1;
         t.records.clear();
         t.count = 0;
       });
     },
     kStatusOk, 2},
    {"dBase II, type D", [] { return Two([](TwoTable& t) { t.fields[0].type = 'D'; }); },
     kNotATable},
    {"dBase II, R not the widths plus 1",
     [] { return Two([](TwoTable& t) { t.recordLength = 15; }); }, kNotATable},
    {"dBase II, cut inside its 521 bytes", [] { return Cut(Two([](TwoTable&) {}), 520); },
     kNotATable},
};

// Each case is opened afresh. SCOPED_TRACE adds its description to the failures, and as the checks
// are EXPECTs, one wrong case does not hide those after it.
TEST(OpenTable, RecognisesTablesByTheirBytes) {
  for (const RecognitionCase& c : kRecognition) {
    SCOPED_TRACE(c.what);
    const Opened opened = OpenBytes(c.bytes());
    EXPECT_EQ(opened.status, c.status);
    if (c.status == kStatusOk) {
      EXPECT_EQ(opened.version, c.version);
      EXPECT_EQ(opened.memo, c.memo);
    }
  }
}

// Every byte of a valid header, one at a time, turned into each of a few values: the
// answer is a status, and the kit stays sound (the sanitizers watch the reads).
TEST(OpenTable, AnyHeaderByteChangedGivesAStatus) {
  const std::vector<uint8_t> good = Bytes(SmallTable());
  // 97 is the whole header of SmallTable: 32 bytes, two descriptors of 32 and the 0x0D. With five
  // values each this makes 485 opens. A changed header may still be valid, so both statuses are
  // allowed.
  for (size_t at = 0; at < 97; ++at) {
    for (const int value : {0x00, 0x0D, 0x20, 0x7F, 0xFF}) {
      // Starts from the unchanged bytes each time, so no more than one byte differs from the valid
      // header.
      std::vector<uint8_t> bytes = good;
      bytes[at] = static_cast<uint8_t>(value);
      const Opened opened = OpenBytes(bytes);
      EXPECT_TRUE(opened.status == kStatusOk || opened.status == kNotATable) << at;
    }
  }
}

TEST(OpenTable, ReportsTheHeaderAndTheFieldsAsStored) {
  MemoryTableFiles files;
  ThreeTable table = SmallTable();
  // Lower-case name and type, to show below that the kit accepts them and reports them unchanged,
  // without making them upper-case.
  table.fields[0] = {"name", 'c', 10, 0};
  table.fields[1].decimals = 2;
  files.files["T.DBF"] = Bytes(table);
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0, memo = -1, fieldCount = 0, recordLength = 0;
  int32_t count = 0;
  std::string date;
  OpenTable(kit, handle, status, "T", version, 0);
  ASSERT_EQ(status, kStatusOk);
  EXPECT_EQ(handle, 1);
  GetTableInfo(kit, handle, status, version, memo, count, fieldCount, recordLength, date);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(memo, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(fieldCount, 2);
  EXPECT_EQ(recordLength, 16);
  EXPECT_EQ(date, "02/29/24");

  std::string name, type;
  int16_t width = 0, decimals = 0;
  GetFieldInfo(kit, handle, status, 1, name, type, width, decimals);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(name, "name");
  EXPECT_EQ(type, "c");
  EXPECT_EQ(width, 10);
  GetFieldInfo(kit, handle, status, 2, name, type, width, decimals);
  EXPECT_EQ(name, "QTY");
  EXPECT_EQ(type, "N");
  EXPECT_EQ(decimals, 2);
  // Fields are numbered from 1 and the table has two, so 0 and 3 are the nearest numbers outside
  // the range.
  for (const int number : {0, 3, -1}) {
    GetFieldInfo(kit, handle, status, static_cast<int16_t>(number), name, type, width, decimals);
    EXPECT_EQ(status, kNoSuchField) << number;
  }
}

// The value helpers are the operations: the same results and status, and on a failure
// the value as constructed.
TEST(OpenTable, TableInfoOfAndFieldInfoOfGiveWhatTheOperationsGive) {
  MemoryTableFiles files;
  ThreeTable table = SmallTable();
  table.fields[1].decimals = 2;
  files.files["T.DBF"] = Bytes(table);
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0;
  OpenTable(kit, handle, status, "T", version, 0);
  ASSERT_EQ(status, kStatusOk);

  // Reset because the open has just left kStatusOk here; otherwise the check could not tell
  // whether TableInfoOf sets the status.
  status = -1;
  const TableInfo info = TableInfoOf(kit, handle, status);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(info.version, 3);
  EXPECT_EQ(info.memoFlag, 0);
  EXPECT_EQ(info.recordCount, 3);
  EXPECT_EQ(info.fieldCount, 2);
  EXPECT_EQ(info.recordLength, 16);
  EXPECT_EQ(info.date, "02/29/24");
  status = -1;
  const FieldInfo field = FieldInfoOf(kit, handle, status, 2);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(field.name, "QTY");
  EXPECT_EQ(field.type, "N");
  EXPECT_EQ(field.width, 5);
  EXPECT_EQ(field.decimals, 2);

  // Only one table is open, so the next handle belongs to none.
  const TableInfo notOpen = TableInfoOf(kit, static_cast<int16_t>(handle + 1), status);
  EXPECT_EQ(status, kHandleNotOpen);
  EXPECT_EQ(notOpen.fieldCount, 0);
  EXPECT_EQ(notOpen.date, "");
  // One past the last of the two fields, on a handle that is open, so the field number alone is at
  // fault.
  const FieldInfo noField = FieldInfoOf(kit, handle, status, 3);
  EXPECT_EQ(status, kNoSuchField);
  EXPECT_EQ(noField.name, "");
  EXPECT_EQ(noField.width, 0);
}

TEST(OpenTable, DateOfAYearFrom2000ShowsItsLastTwoDigits) {
  MemoryTableFiles files;
  std::vector<uint8_t> bytes = Bytes(SmallTable());
  // The header stores the date as year, month and day, the year counted from 1900. GetTableInfo
  // gives month/day/year with the year modulo 100, so 125 must come out as "25" and not as "125".
  bytes[1] = 125;  // 2025
  bytes[2] = 12;
  bytes[3] = 1;
  files.files["T.DBF"] = bytes;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0, memo = 0, fieldCount = 0, recordLength = 0;
  int32_t count = 0;
  std::string date;
  OpenTable(kit, handle, status, "T", version, 0);
  GetTableInfo(kit, handle, status, version, memo, count, fieldCount, recordLength, date);
  EXPECT_EQ(date, "12/01/25");
}

// Other readers read all 11 bytes of a name that has no zero byte in them.
TEST(OpenTable, NameOfElevenBytesIsReportedWhole) {
  MemoryTableFiles files;
  ThreeTable table = SmallTable();
  table.fields[0].name = "ABCDEFGHIJK";  // no zero byte in the 11
  files.files["T.DBF"] = Bytes(table);
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0, width = 0, decimals = 0;
  std::string name, type;
  OpenTable(kit, handle, status, "T", version, 0);
  GetFieldInfo(kit, handle, status, 1, name, type, width, decimals);
  EXPECT_EQ(name, "ABCDEFGHIJK");
}

struct NameCase {
  std::string given;
  std::string file;  // the name the file layer is asked for; empty for 102
};

// Blanks are dropped inside the name too, not just at its ends. The last part begins after a
// backslash, a slash or a colon, and only a dot in that part keeps ".DBF" from being added:
// "DIR.X\\T" gets it, "T." does not. A name whose last part is empty or that holds a zero byte is
// refused. That one is built with its length, since a plain literal would end at the zero byte.
const NameCase kNames[] = {
    {"T", "T.DBF"},
    {"  T  ", "T.DBF"},
    {"t a b", "tab.DBF"},
    {"T.DBF", "T.DBF"},
    {"T.", "T."},
    {"DIR.X\\T", "DIR.X\\T.DBF"},
    {"C:T", "C:T.DBF"},
    {"dir.x/t", "dir.x/t.DBF"},
    {"", ""},
    {"   ", ""},
    {"DIR\\", ""},
    {"C:", ""},
    {std::string("T\0X", 3), ""},
};

TEST(OpenTable, FileNameDropsBlanksAndGetsDbfWhenItsLastPartHasNoDot) {
  for (const NameCase& c : kNames) {
    SCOPED_TRACE(c.given);
    MemoryTableFiles files;
    // The table is stored under the expected name alone, so the open succeeds only if the kit
    // turns the given name into that one. For the refused names there is no file at all, yet the
    // status has to be kBadFileName, not a file that was not found.
    if (!c.file.empty()) files.files[c.file] = Bytes(SmallTable());
    TableKit kit(files);
    int16_t handle = 0, status = -1, version = 0;
    OpenTable(kit, handle, status, c.given, version, 0);
    EXPECT_EQ(status, c.file.empty() ? kBadFileName : kStatusOk);
  }
}

TEST(OpenTable, ModesAndFileErrors) {
  MemoryTableFiles files;
  files.files["T.DBF"] = Bytes(SmallTable());
  TableKit kit(files);
  // The handle starts at 7 to show that a refused open sets it to 0 and does not leave the old
  // value.
  int16_t handle = 7, status = -1, version = 3;
  // Bit 3, reading alone, goes only with opening: 9 to 11 and 13 to 15 would create.
  for (const int mode : {-1, 9, 11, 14, 16, 100}) {
    OpenTable(kit, handle, status, "T", version, static_cast<int16_t>(mode));
    EXPECT_EQ(status, kBadMode) << mode;
    EXPECT_EQ(handle, 0);
  }
  // Errors of the file layer come back in the same status as the kit's own, as DOS codes.
  OpenTable(kit, handle, status, "MISSING", version, 0);
  EXPECT_EQ(status, dos_codes::kFileNotFound);
  // Mode 1 creates a table and does not replace a file that is already there.
  OpenTable(kit, handle, status, "T", version, 1);
  EXPECT_EQ(status, dos_codes::kFileExists);
  version = 4;
  OpenTable(kit, handle, status, "NEW", version, 6);
  EXPECT_EQ(status, kBadVersionOrType);
  EXPECT_EQ(files.files.count("NEW.DBF"), 0u) << "no file is made for a bad version";
}

// A table opened to be read (bit 3) is opened through the file layer for reading alone:
// no write of the kit's can reach it, and it reads as any other.
TEST(OpenTable, ATableOnlyReadIsOpenedForReadingAlone) {
  // 8 is the read-only bit alone, 12 the same bit together with bit 2.
  for (const int16_t mode : {int16_t{8}, int16_t{12}}) {
    MemoryTableFiles files;
    files.files["T.DBF"] = Bytes(SmallTable());
    // A copy, taken before the kit sees the file, to compare with after the table is closed.
    const std::vector<uint8_t> before = files.files["T.DBF"];
    TableKit kit(files);
    int16_t handle = 0, status = -1, version = 0;
    OpenTable(kit, handle, status, "T", version, mode);
    ASSERT_EQ(status, kStatusOk) << mode;
    std::string record;
    ReadRecord(kit, handle, status, 1, record);
    EXPECT_EQ(status, kStatusOk);
    int32_t number = 0;
    // Number 0 makes this an append of the record just read. The test does not look at the status;
    // what counts is that the file is the same afterwards.
    WriteRecord(kit, handle, status, number, record);
    CloseTable(kit, handle, status, 1);
    // Compared only after CloseTable, so a write held back until the table is closed would be
    // noticed too.
    EXPECT_EQ(files.files["T.DBF"], before) << mode;
  }
}

TEST(OpenTable, HandlesAreNumberedFromOneAndReused) {
  MemoryTableFiles files;
  files.files["T.DBF"] = Bytes(SmallTable());
  TableKit kit(files);
  int16_t first = 0, second = 0, status = -1, version = 0;
  OpenTable(kit, first, status, "T", version, 0);
  OpenTable(kit, second, status, "T", version, 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  // Closing sets the caller's handle to 0. The second table stays open, so the next open shows
  // that the lowest free number, 1, is given again and not 3.
  CloseTable(kit, first, status, 0);
  EXPECT_EQ(status, kStatusOk);
  EXPECT_EQ(first, 0);
  OpenTable(kit, first, status, "T", version, 0);
  EXPECT_EQ(first, 1);

  std::string record;
  // Tables 1 and 2 are open here. 3 is the first number past them; 0 is what a closed handle
  // holds.
  for (const int handle : {0, 3, -1, 99}) {
    ReadRecord(kit, static_cast<int16_t>(handle), status, 1, record);
    EXPECT_EQ(status, kHandleNotOpen) << handle;
  }
  // A copy of the second table's handle. The first CloseTable closes that table and sets the copy
  // to 0, so the second call passes 0, which is never an open handle.
  int16_t closed = 2;
  CloseTable(kit, closed, status, 0);
  CloseTable(kit, closed, status, 0);
  EXPECT_EQ(status, kHandleNotOpen);
  int16_t open = 1;
  // An unknown way of closing is refused before anything is done: the handle keeps its 1, where a
  // close that went through would have set it to 0.
  CloseTable(kit, open, status, 3);
  EXPECT_EQ(status, kBadMode);
  EXPECT_EQ(open, 1);
}

}  // namespace
}  // namespace dbase
