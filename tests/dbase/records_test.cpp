// ReadRecord, WriteRecord, GetField and PutField over tables in memory: the count, record
// numbers, a file cut short, a disk that fills, and what the page cache holds back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase/memory_table_files.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "tests/harness/table_bytes.h"

namespace dbase {
namespace {

using harness::Bytes;
using harness::SmallTable;
using harness::ThreeTable;

// SmallTable's file opened with `mode`: NAME C 10, QTY N 5, three records, H 97, R 16.
struct OpenSmall {
  MemoryTableFiles files;
  TableKit kit{files};
  int16_t handle = 0;
  int16_t status = -1;
  std::string record;

  explicit OpenSmall(int16_t mode = 0, const ThreeTable& table = SmallTable()) {
    files.files["T.DBF"] = Bytes(table);
    int16_t version = 0;
    OpenTable(kit, handle, status, "T", version, mode);
  }
  int16_t Read(int32_t number) {
    ReadRecord(kit, handle, status, number, record);
    return status;
  }
  int16_t Write(int32_t& number, const std::string& bytes) {
    WriteRecord(kit, handle, status, number, bytes);
    return status;
  }
  int16_t Append(const std::string& bytes) {
    int32_t number = 0;
    return Write(number, bytes);
  }
  int32_t Count() {
    int16_t version = 0, memo = 0, fields = 0, length = 0;
    int32_t count = -1;
    std::string date;
    GetTableInfo(kit, handle, status, version, memo, count, fields, length, date);
    return count;
  }
  int16_t Close(int16_t mode = 1) {
    CloseTable(kit, handle, status, mode);
    return status;
  }
  std::vector<uint8_t>& File() { return files.files["T.DBF"]; }
};

std::string Record(int n) {
  std::string text = std::to_string(n);
  return " R" + std::string(14 - text.size(), '.') + text;
}

TEST(ReadRecord, GivesEachRecordRawWithItsDeletionFlag) {
  OpenSmall table;
  ASSERT_EQ(table.status, kStatusOk);
  const ThreeTable source = SmallTable();
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(table.Read(k), kStatusOk);
    EXPECT_EQ(table.record, source.records[static_cast<size_t>(k - 1)]);
  }
  for (const int32_t k : {0, 4, -1, INT32_MAX}) EXPECT_EQ(table.Read(k), kBadRecordNumber) << k;
}

TEST(ReadRecord, RecordTheFileDoesNotHoldWholeGivesEndOfFileAndNoData) {
  ThreeTable promised = SmallTable();
  promised.count = 10;  // the header promises ten; the file holds three and a half
  OpenSmall table(0, promised);
  table.File().resize(97 + 16 * 3 + 8);
  ASSERT_EQ(table.status, kStatusOk);
  EXPECT_EQ(table.Count(), 10);
  EXPECT_EQ(table.Read(3), kStatusOk);
  EXPECT_EQ(table.Read(4), kEndOfFile);
  EXPECT_TRUE(table.record.empty());
  EXPECT_EQ(table.Read(10), kEndOfFile);
  EXPECT_TRUE(table.record.empty());
  EXPECT_EQ(table.Read(11), kBadRecordNumber);
  EXPECT_EQ(table.Read(1), kStatusOk) << "the table goes on working";
}

TEST(WriteRecord, AppendsAndCounts) {
  OpenSmall table;
  int32_t number = 0;
  EXPECT_EQ(table.Write(number, Record(4)), kStatusOk);
  EXPECT_EQ(number, 4) << "0 comes back as the new number";
  number = 5;
  EXPECT_EQ(table.Write(number, Record(5)), kStatusOk);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(table.Count(), 5);
  number = 7;
  EXPECT_EQ(table.Write(number, Record(7)), kBadRecordNumber);
  number = -1;
  EXPECT_EQ(table.Write(number, Record(7)), kBadRecordNumber);
  EXPECT_EQ(table.Append("short"), kRecordLengthMismatch);
  EXPECT_EQ(table.Append(Record(6) + "x"), kRecordLengthMismatch);
  EXPECT_EQ(table.Count(), 5);
  number = 2;
  EXPECT_EQ(table.Write(number, Record(22)), kStatusOk);
  EXPECT_EQ(table.Count(), 5);

  EXPECT_EQ(table.Read(2), kStatusOk);
  EXPECT_EQ(table.record, Record(22));
  EXPECT_EQ(table.Read(5), kStatusOk);
  EXPECT_EQ(table.record, Record(5));
  EXPECT_EQ(table.Close(), kStatusOk);
  EXPECT_EQ(table.File().size(), 97u + 16 * 5 + 1);
  EXPECT_EQ(table.File()[4], 5);
  EXPECT_EQ(table.File().back(), 0x1A);
}

// The same appends and rewrites with and without the page cache, with reads between
// them that land inside and outside what the kit has read ahead or holds back.
TEST(WriteRecord, ReadsSeeEveryWriteWithAndWithoutThePageCache) {
  for (const int mode : {0, 4}) {
    SCOPED_TRACE(mode);
    OpenSmall table(static_cast<int16_t>(mode));
    ASSERT_EQ(table.Read(1), kStatusOk);  // reads ahead over all three
    int32_t number = 2;
    ASSERT_EQ(table.Write(number, Record(200)), kStatusOk);
    EXPECT_EQ(table.Read(2), kStatusOk);
    EXPECT_EQ(table.record, Record(200));
    for (int n = 4; n <= 3000; ++n) ASSERT_EQ(table.Append(Record(n)), kStatusOk) << n;
    number = 1500;
    ASSERT_EQ(table.Write(number, Record(15000)), kStatusOk);
    for (const int n : {1, 2999, 1500, 3000, 4, 1499}) {
      ASSERT_EQ(table.Read(n), kStatusOk);
      EXPECT_EQ(table.record, n == 1 ? SmallTable().records[0] : Record(n == 1500 ? 15000 : n)) << n;
    }
    EXPECT_EQ(table.Close(), kStatusOk);
    OpenSmall again;
    again.files.files["T.DBF"] = table.File();
    int16_t version = 0;
    OpenTable(again.kit, again.handle, again.status, "T", version, 0);
    EXPECT_EQ(again.Count(), 3000);
    for (int n = 4; n <= 3000; ++n) {
      ASSERT_EQ(again.Read(n), kStatusOk);
      ASSERT_EQ(again.record, Record(n == 1500 ? 15000 : n)) << n;
    }
  }
}

TEST(WriteRecord, PageCacheWritesAppendsAFewPagesAtATime) {
  OpenSmall direct(0), cached(4);
  const int directWrites = direct.files.writeCalls;
  const int cachedWrites = cached.files.writeCalls;
  for (int n = 4; n < 1004; ++n) {
    direct.Append(Record(n));
    cached.Append(Record(n));
  }
  EXPECT_EQ(direct.files.writeCalls - directWrites, 1000) << "without the cache, one write a record";
  EXPECT_LT(cached.files.writeCalls - cachedWrites, 10);
  EXPECT_EQ(cached.Close(), kStatusOk);
  EXPECT_EQ(direct.Close(), kStatusOk);
  EXPECT_EQ(cached.File(), direct.File());
}

TEST(ReadRecord, ReadsAheadRatherThanOneReadARecord) {
  ThreeTable big = SmallTable();
  for (int n = 4; n <= 2000; ++n) big.records.push_back(Record(n));
  big.count = 2000;
  OpenSmall table(0, big);
  const int reads = table.files.readCalls;
  for (int n = 1; n <= 2000; ++n) ASSERT_EQ(table.Read(n), kStatusOk);
  EXPECT_LT(table.files.readCalls - reads, 10);
}

TEST(WriteRecord, ShortWriteWithoutCacheLeavesTheCount) {
  OpenSmall table;
  table.files.sizeLimit = 97 + 16 * 5 + 4;  // room for two more and a bit
  EXPECT_EQ(table.Append(Record(4)), kStatusOk);
  EXPECT_EQ(table.Append(Record(5)), kStatusOk);
  EXPECT_EQ(table.Append(Record(6)), kDiskFull);
  EXPECT_EQ(table.Count(), 5);
  EXPECT_EQ(table.Append(Record(6)), kDiskFull);
  EXPECT_EQ(table.Close(), kStatusOk);
  const std::vector<uint8_t>& file = table.File();
  EXPECT_EQ(file.size(), 97u + 16 * 5 + 1) << "the close cuts the part-written record";
  EXPECT_EQ(file[4], 5);
  EXPECT_EQ(file.back(), 0x1A);
}

// Appends held in the cache that the disk cannot take: a status comes back from the
// append that pushes them out or from the close, and the header then counts only the
// records that really are in the file.
TEST(WriteRecord, FailedFlushCountsOnlyTheRecordsThatReachedTheFile) {
  for (const int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    OpenSmall table(4);
    table.files.sizeLimit = 97 + 16 * 1000 + 9;
    int failures = 0;
    for (int n = 4; n <= 3000; ++n) {
      if (table.Append(Record(n)) != kStatusOk) ++failures;
    }
    const int16_t closed = table.Close(static_cast<int16_t>(mode));
    if (mode == 0 && closed != kStatusOk) {
      EXPECT_NE(table.handle, 0) << "mode 0 stays open when the close fails";
      EXPECT_EQ(table.Close(1), kStatusOk);
    }
    EXPECT_GT(failures + (closed != kStatusOk ? 1 : 0), 0) << "a lost write is never silent";
    const std::vector<uint8_t>& file = table.File();
    const uint32_t count = file[4] | file[5] << 8;
    EXPECT_EQ(file.size(), 97u + 16 * count + 1);
    EXPECT_EQ(file.back(), 0x1A);
    EXPECT_LE(count, 1000u);
    EXPECT_GT(count, 3u);
    for (uint32_t n = 4; n <= count; ++n) {
      ASSERT_EQ(std::string(file.begin() + 97 + 16 * (n - 1), file.begin() + 97 + 16 * n),
                Record(static_cast<int>(n)));
    }
  }
}

TEST(WriteRecord, KitEndingWithTheTableOpenStillClosesItWhole) {
  MemoryTableFiles files;
  files.files["T.DBF"] = Bytes(SmallTable());
  {
    TableKit kit(files);
    int16_t handle = 0, status = -1, version = 0;
    OpenTable(kit, handle, status, "T", version, 4);
    int32_t number = 0;
    WriteRecord(kit, handle, status, number, Record(4));
    ASSERT_EQ(status, kStatusOk);
  }
  const std::vector<uint8_t>& file = files.files["T.DBF"];
  EXPECT_EQ(file[4], 4);
  ASSERT_EQ(file.size(), 97u + 16 * 4 + 1);
  EXPECT_EQ(std::string(file.begin() + 97 + 48, file.begin() + 97 + 64), Record(4));
}

TEST(WriteRecord, DbaseTwoStopsAt65535) {
  harness::TwoTable two;
  two.fields = {{"A", 'C', 1, 0}};
  two.count = 65535;
  MemoryTableFiles files;
  files.files["T.DBF"] = Bytes(two);
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0;
  OpenTable(kit, handle, status, "T", version, 0);
  ASSERT_EQ(status, kStatusOk);
  int32_t number = 0;
  WriteRecord(kit, handle, status, number, " x");
  EXPECT_EQ(status, kBadRecordNumber);
  number = 65535;
  WriteRecord(kit, handle, status, number, " x");
  EXPECT_EQ(status, kStatusOk) << "a record in the table can still be written";
}

TEST(Records, NeedAFinishedTable) {
  MemoryTableFiles files;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 3, position = 0, field = 1;
  OpenTable(kit, handle, status, "NEW", version, 6);
  AddField(kit, handle, status, position, "A", "C", 1, 0);
  std::string record = " x", name, value;
  int32_t number = 0;
  ReadRecord(kit, handle, status, 1, record);
  EXPECT_EQ(status, kWrongPhase);
  WriteRecord(kit, handle, status, number, record);
  EXPECT_EQ(status, kWrongPhase);
  GetField(kit, handle, status, field, name, value, record);
  EXPECT_EQ(status, kWrongPhase);
  PutField(kit, handle, status, field, name, value, record);
  EXPECT_EQ(status, kWrongPhase);
}

TEST(GetField, CutsEachFieldOutByNumber) {
  OpenSmall table;
  table.Read(2);
  std::string name, value;
  int16_t number = 1;
  GetField(table.kit, table.handle, table.status, number, name, value, table.record);
  EXPECT_EQ(table.status, kStatusOk);
  EXPECT_EQ(name, "NAME");
  EXPECT_EQ(value, "Jones     ");
  number = 2;
  GetField(table.kit, table.handle, table.status, number, name, value, table.record);
  EXPECT_EQ(value, "   12");
  for (const int bad : {3, -1}) {
    number = static_cast<int16_t>(bad);
    GetField(table.kit, table.handle, table.status, number, name, value, table.record);
    EXPECT_EQ(table.status, kNoSuchField) << bad;
  }
  number = 1;
  GetField(table.kit, table.handle, table.status, number, name, value, "too short");
  EXPECT_EQ(table.status, kRecordLengthMismatch);
}

TEST(PutField, PutsAValueOfExactlyTheWidth) {
  OpenSmall table;
  table.Read(1);
  std::string name;
  int16_t number = 2;
  PutField(table.kit, table.handle, table.status, number, name, "  999", table.record);
  EXPECT_EQ(table.status, kStatusOk);
  EXPECT_EQ(table.record, " Smith       999");
  for (const char* value : {"9999", "999999", ""}) {
    PutField(table.kit, table.handle, table.status, number, name, value, table.record);
    EXPECT_EQ(table.status, kBadWidth) << value;
  }
  std::string shortRecord = "x";
  PutField(table.kit, table.handle, table.status, number, name, "  999", shortRecord);
  EXPECT_EQ(table.status, kRecordLengthMismatch);
  EXPECT_EQ(shortRecord, "x");
  number = 0;
  name = "name";
  PutField(table.kit, table.handle, table.status, number, name, "Green     ", table.record);
  EXPECT_EQ(table.status, kStatusOk);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(table.record, " Green       999");
}

struct LookUpCase {
  std::string name;
  int16_t status;
  int16_t number = 0;
  std::string stored = "";
};

const LookUpCase kLookUps[] = {
    {"CITY", kStatusOk, 1, "CITY"},
    {"city", kStatusOk, 1, "CITY"},
    {" c i t y ", kStatusOk, 1, "CITY"},
    {"CIT", kNoSuchField},
    {"CITYX", kNoSuchField},
    {"zip", kNoSuchField},  // stored in lower case: never found by name
    {"ZIP", kNoSuchField},
    {"AB", kStatusOk, 3, "AB"},  // stored "AB\0CD": compared up to the first zero
    {"ABCD", kNoSuchField},
    {"ABCDEFGHIJ", kStatusOk, 4, "ABCDEFGHIJ"},
    {"ABCDEFGHIJK", kBadName},
    {"", kBadName},
    {"   ", kBadName},
};

TEST(GetField, LooksUpByNameExactly) {
  ThreeTable table;
  table.fields = {{"CITY", 'C', 2, 0}, {"zip", 'C', 2, 0}, {std::string("AB\0CD", 5), 'C', 2, 0},
                  {"ABCDEFGHIJK", 'C', 2, 0}};
  table.count = 1;
  table.records = {" ccZZababAB"};
  OpenSmall open(0, table);
  ASSERT_EQ(open.status, kStatusOk);
  open.Read(1);
  for (const LookUpCase& c : kLookUps) {
    SCOPED_TRACE(c.name);
    int16_t number = 0;
    std::string name = c.name, value;
    GetField(open.kit, open.handle, open.status, number, name, value, open.record);
    EXPECT_EQ(open.status, c.status);
    if (c.status != kStatusOk) continue;
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(name, c.stored);
    EXPECT_EQ(value, open.record.substr(static_cast<size_t>(1 + 2 * (c.number - 1)), 2));
  }
}

}  // namespace
}  // namespace dbase
