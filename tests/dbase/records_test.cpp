// ReadRecord, WriteRecord, GetField and PutField, and the runs of records in place, over
// tables in memory: the count, record numbers, a file cut short, a disk that fills, and
// what the page cache holds back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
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

// These tests put a table's bytes into an in-memory file system, work on it through the kit, and
// then check statuses, the kit's count and the bytes left behind. OpenSmall bundles the files, the
// kit, the handle and the last status, so each step of a test is one short call. Mode 0 writes
// records straight through, while mode 4 holds them in the page cache, and several tests run both
// and expect the same file. The files also count reads and writes and can refuse to grow past a
// limit, which is how batching and full disks are tested. Record gives number n its own 16 bytes,
// so a record in the wrong slot is noticed.
std::string Record(int n) {
  std::string text = std::to_string(n);
  return " R" + std::string(14 - text.size(), '.') + text;
}

// SmallTable's file opened with `mode`: NAME C 10, QTY N 5, three records, H 97, R 16.
struct OpenSmall {
  // Declared before the kit, which is built on it. Members are destroyed in reverse order, so a
  // kit that still has to close its table at the end finds the files alive.
  MemoryTableFiles files;
  TableKit kit{files};
  int16_t handle = 0;
  int16_t status = -1;
  std::string record;

  // The bytes are stored first, since the open reads them. A failed open is not reported here but
  // stays in status for the test to check.
  explicit OpenSmall(int16_t mode = 0, const ThreeTable& table = SmallTable()) {
    files.files["T.DBF"] = Bytes(table);
    int16_t version = 0;
    OpenTable(kit, handle, status, "T", version, mode);
  }
  int16_t Read(int32_t number) {
    ReadRecord(kit, handle, status, number, record);
    return status;
  }
  // The number goes both ways: 0 appends and comes back as the new record's number, and the number
  // of an existing record rewrites it.
  int16_t Write(int32_t& number, const std::string& bytes) {
    WriteRecord(kit, handle, status, number, bytes);
    return status;
  }
  int16_t Append(const std::string& bytes) {
    int32_t number = 0;
    return Write(number, bytes);
  }
  // Records first..last appended a run at a time, as a copy appends them, asking for at
  // most `wanted` at a time; the failures that came back.
  int AppendRuns(int first, int last, int32_t wanted) {
    // A new run is asked for when the last is used up, and never for more than remains: for 4 to
    // 3000 by sevens the first request covers 4 to 10. When a request fails, record n is skipped
    // and the next round asks again for n + 1, so the result counts failed calls, not lost
    // records.
    int failures = 0;
    RecordRun run;
    for (int n = first; n <= last; ++n) {
      if (run.left == 0) {
        AppendRecordRun(kit, handle, status, std::min(wanted, last - n + 1), run);
        if (status != kStatusOk) {
          ++failures;
          continue;
        }
      }
      const std::string bytes = Record(n);
      std::copy(bytes.begin(), bytes.end(), run.record);
      // Take steps the run past the slot just filled. Without it the next record would overwrite
      // this one, and this one would not be counted.
      run.Take();
    }
    // Asking for 0 records hands back the last run, whose records are not counted until then. A
    // failure at this point counts as one more.
    AppendRecordRun(kit, handle, status, 0, run);
    return failures + (status != kStatusOk ? 1 : 0);
  }
  int32_t Count() { return TableInfoOf(kit, handle, status).recordCount; }
  // Mode 1 is the default because it gives the handle up even when records are lost. With mode 0 a
  // failed close leaves the table open and needs a second call.
  int16_t Close(int16_t mode = 1) {
    CloseTable(kit, handle, status, mode);
    return status;
  }
  // A reference to the live bytes, so a test can cut the file short under an open table or look at
  // it after the close.
  std::vector<uint8_t>& File() { return files.files["T.DBF"]; }
};

TEST(ReadRecord, GivesEachRecordRawWithItsDeletionFlag) {
  OpenSmall table;
  ASSERT_EQ(table.status, kStatusOk);
  const ThreeTable source = SmallTable();
  for (int32_t k = 1; k <= 3; ++k) {
    EXPECT_EQ(table.Read(k), kStatusOk);
    EXPECT_EQ(table.record, source.records[static_cast<size_t>(k - 1)]);
  }
  // Just below and just above the valid range, then the extremes. INT32_MAX times a record length
  // of 16 would not fit in 32 bits.
  for (const int32_t k : {0, 4, -1, INT32_MAX}) EXPECT_EQ(table.Read(k), kBadRecordNumber) << k;
}

TEST(ReadRecord, RecordTheFileDoesNotHoldWholeGivesEndOfFileAndNoData) {
  ThreeTable promised = SmallTable();
  promised.count = 10;  // the header promises ten; the file holds three and a half
  OpenSmall table(0, promised);
  // 153 bytes. Record 4 would fill bytes 145 to 160, so 8 of its 16 are there, while record 10
  // lies wholly past the end.
  table.File().resize(97 + 16 * 3 + 8);
  ASSERT_EQ(table.status, kStatusOk);
  EXPECT_EQ(table.Count(), 10);
  EXPECT_EQ(table.Read(3), kStatusOk);
  EXPECT_EQ(table.Read(4), dos_codes::kHandleEndOfFile);
  EXPECT_TRUE(table.record.empty());
  EXPECT_EQ(table.Read(10), dos_codes::kHandleEndOfFile);
  EXPECT_TRUE(table.record.empty());
  // Past the header's count the number itself is wrong. End of file is kept for records that are
  // promised but not there.
  EXPECT_EQ(table.Read(11), kBadRecordNumber);
  EXPECT_EQ(table.Read(1), kStatusOk) << "the table goes on working";
}

TEST(WriteRecord, AppendsAndCounts) {
  OpenSmall table;
  int32_t number = 0;
  EXPECT_EQ(table.Write(number, Record(4)), kStatusOk);
  EXPECT_EQ(number, 4) << "0 comes back as the new number";
  // One past the count appends just as 0 does. Two past it, as with 7 below, would leave a gap and
  // is refused.
  number = 5;
  EXPECT_EQ(table.Write(number, Record(5)), kStatusOk);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(table.Count(), 5);
  number = 7;
  EXPECT_EQ(table.Write(number, Record(7)), kBadRecordNumber);
  number = -1;
  EXPECT_EQ(table.Write(number, Record(7)), kBadRecordNumber);
  // Records of 5 and 17 bytes against a length of 16: neither is padded or cut, and the count
  // stays as it was.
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
    // This puts the old record 2 in memory before it is rewritten, so the next read shows whether
    // a write also updates what was read ahead.
    ASSERT_EQ(table.Read(1), kStatusOk);  // reads ahead over all three
    int32_t number = 2;
    ASSERT_EQ(table.Write(number, Record(200)), kStatusOk);
    EXPECT_EQ(table.Read(2), kStatusOk);
    EXPECT_EQ(table.record, Record(200));
    for (int n = 4; n <= 3000; ++n) ASSERT_EQ(table.Append(Record(n)), kStatusOk) << n;
    number = 1500;
    ASSERT_EQ(table.Write(number, Record(15000)), kStatusOk);
    // The order jumps between the start, the middle and the end, so that reads meet records
    // already in the file as well as ones that may still be held back, among them the rewritten
    // 1500 and its neighbour.
    for (const int n : {1, 2999, 1500, 3000, 4, 1499}) {
      ASSERT_EQ(table.Read(n), kStatusOk);
      EXPECT_EQ(table.record, n == 1 ? SmallTable().records[0] : Record(n == 1500 ? 15000 : n))
          << n;
    }
    EXPECT_EQ(table.Close(), kStatusOk);
    // A separate kit reads the finished bytes, so a record that lived only in the first kit's
    // cache can't pass.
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
  // Taken after the open, so that its own calls are not counted.
  const int directWrites = direct.files.writeCalls;
  const int cachedWrites = cached.files.writeCalls;
  for (int n = 4; n < 1004; ++n) {
    direct.Append(Record(n));
    cached.Append(Record(n));
  }
  EXPECT_EQ(direct.files.writeCalls - directWrites, 1000)
      << "without the cache, one write a record";
  // 1000 records are 16000 bytes. Fewer than ten writes means well over 1600 bytes at a time.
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
  // 2000 records are 32000 bytes, so fewer than ten reads must each bring in a few hundred
  // records.
  EXPECT_LT(table.files.readCalls - reads, 10);
}

// A copy's way through two tables: records read a run at a time in place, appended a
// run at a time in place, in windows sized to the copy.
TEST(RecordRuns, ReadAndAppendInPlaceAsReadRecordAndWriteRecordDo) {
  ThreeTable big = SmallTable();
  for (int n = 4; n <= 20000; ++n) big.records.push_back(Record(n));
  big.count = 20000;
  OpenSmall source(0, big);
  // Both start with the same three records as the source, so the copy begins at record 4. The
  // second table gets the same records through WriteRecord and serves as the expected result.
  OpenSmall target(4), appended(4);
  StreamRecords(source.kit, source.handle, source.status, 20000);
  ASSERT_EQ(source.status, kStatusOk);
  StreamRecords(target.kit, target.handle, target.status, 20000);
  ASSERT_EQ(target.status, kStatusOk);
  const int reads = source.files.readCalls;
  const int writes = target.files.writeCalls;
  RecordRun in, out;
  int runs = 0;
  for (int32_t n = 4; n <= 20000; ++n) {
    // The two runs are refilled separately because they need not be equally long. Either may end
    // in the middle of the other.
    if (in.left == 0) {
      ReadRecordRun(source.kit, source.handle, source.status, n, in);
      ASSERT_EQ(source.status, kStatusOk);
      ASSERT_GT(in.left, 0);
      ++runs;
    }
    if (out.left == 0) {
      // What is left of the copy, this record included: 19997 at n = 4 and 1 at n = 20000.
      AppendRecordRun(target.kit, target.handle, target.status, 20001 - n, out);
      ASSERT_EQ(target.status, kStatusOk);
      ASSERT_GT(out.left, 0);
    }
    ASSERT_EQ(std::string(in.record, 16), Record(n)) << n;
    std::copy(in.record, in.record + 16, out.record);
    in.Take();
    out.Take();
    ASSERT_EQ(appended.Append(Record(n)), kStatusOk);
  }
  // The records of the last run are counted only when it is handed back, so this must come before
  // the count is checked.
  AppendRecordRun(target.kit, target.handle, target.status, 0, out);
  ASSERT_EQ(target.status, kStatusOk);
  EXPECT_EQ(target.Count(), 20000);
  // 320 KB each way: the window holds far more than the pool's 16 KB share.
  EXPECT_LE(runs, 2);
  EXPECT_LE(source.files.readCalls - reads, 3);
  EXPECT_LE(target.files.writeCalls - writes, 3);
  EXPECT_EQ(target.Close(), kStatusOk);
  EXPECT_EQ(appended.Close(), kStatusOk);
  EXPECT_EQ(target.File(), appended.File());
}

TEST(RecordRuns, StopAtTheEndAndCountOnlyTheRecordsTaken) {
  OpenSmall source;
  RecordRun run;
  ReadRecordRun(source.kit, source.handle, source.status, 2, run);
  ASSERT_EQ(source.status, kStatusOk);
  EXPECT_EQ(run.left, 2) << "records 2 and 3, the last";
  EXPECT_EQ(std::string(run.record, 16), SmallTable().records[1]);
  for (const int32_t n : {0, 4, -1}) {
    ReadRecordRun(source.kit, source.handle, source.status, n, run);
    EXPECT_EQ(source.status, kBadRecordNumber) << n;
    // A failed call must leave nothing to take, since the loops that use a run go by left alone.
    EXPECT_EQ(run.left, 0);
  }

  OpenSmall target(4);
  AppendRecordRun(target.kit, target.handle, target.status, 10, run);
  ASSERT_EQ(target.status, kStatusOk);
  // Ten slots are granted but three get filled. The other seven must leave no trace in the count
  // or in the file.
  EXPECT_EQ(run.left, 10);
  for (const int n : {4, 5, 6}) {
    const std::string bytes = Record(n);
    std::copy(bytes.begin(), bytes.end(), run.record);
    run.Take();
  }
  EXPECT_EQ(target.Count(), 3) << "counted when the run is handed back";
  AppendRecordRun(target.kit, target.handle, target.status, 0, run);
  EXPECT_EQ(target.status, kStatusOk);
  EXPECT_EQ(run.left, 0);
  EXPECT_EQ(target.Count(), 6);
  EXPECT_EQ(target.Close(), kStatusOk);
  EXPECT_EQ(target.File().size(), 97u + 16 * 6 + 1);
  EXPECT_EQ(target.File()[4], 6);

  OpenSmall direct(0);
  AppendRecordRun(direct.kit, direct.handle, direct.status, 1, run);
  EXPECT_EQ(direct.status, kBadMode) << "appends in place need the page cache";
}

TEST(WriteRecord, ShortWriteWithoutCacheLeavesTheCount) {
  OpenSmall table;
  // 181 bytes. Record 6 would start at byte 177, so 4 of its bytes fit, and the end mark can still
  // be written at 177 by the close.
  table.files.sizeLimit = 97 + 16 * 5 + 4;  // room for two more and a bit
  EXPECT_EQ(table.Append(Record(4)), kStatusOk);
  EXPECT_EQ(table.Append(Record(5)), kStatusOk);
  EXPECT_EQ(table.Append(Record(6)), dos_codes::kDiskFull);
  EXPECT_EQ(table.Count(), 5);
  // Tried again to show that the failed append did not move the place where the next one goes.
  EXPECT_EQ(table.Append(Record(6)), dos_codes::kDiskFull);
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
  // Both ways of closing, each with single appends and with runs, because the loss may come to
  // light in an append, in handing back a run or in the close.
  for (const auto& [mode, runs] : {std::pair{0, false}, {1, false}, {0, true}, {1, true}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode << (runs ? ", runs" : ""));
    OpenSmall table(4);
    // 16106 bytes: room for 1000 records, the three already there included, and 9 bytes of the
    // next.
    table.files.sizeLimit = 97 + 16 * 1000 + 9;
    int failures = 0;
    if (runs) {
      failures = table.AppendRuns(4, 3000, 7);
    } else {
      for (int n = 4; n <= 3000; ++n) {
        if (table.Append(Record(n)) != kStatusOk) ++failures;
      }
    }
    const int16_t closed = table.Close(static_cast<int16_t>(mode));
    if (mode == 0 && closed != kStatusOk) {
      EXPECT_NE(table.handle, 0) << "mode 0 stays open when the close fails";
      // The second close need not report the loss again, because the failed one has already done
      // so.
      EXPECT_EQ(table.Close(1), kStatusOk);
    }
    EXPECT_GT(failures + (closed != kStatusOk ? 1 : 0), 0) << "a lost write is never silent";
    const std::vector<uint8_t>& file = table.File();
    // Two of the count's four bytes are enough, as at most 1000 records can fit.
    const uint32_t count = file[4] | file[5] << 8;
    EXPECT_EQ(file.size(), 97u + 16 * count + 1);
    EXPECT_EQ(file.back(), 0x1A);
    EXPECT_LE(count, 1000u);
    EXPECT_GT(count, 3u);
    // Slot n must hold record n. A later record that had slipped into the place of a lost one
    // would fail here.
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
    // The inner block ends the kit without a CloseTable, so its destructor has to write the append
    // still held in the cache, the new count and the end mark. The file is looked at only after
    // that.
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
  // The count of a dBASE II header has 16 bits, so 65535 is the largest it can hold and one more
  // would wrap to 0.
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
  CloseTable(kit, handle, status, 1);
  // Opened again in mode 4, since a run needs the page cache and would otherwise be refused with
  // kBadMode before the limit mattered.
  OpenTable(kit, handle, status, "T", version, 4);
  RecordRun run;
  AppendRecordRun(kit, handle, status, 5, run);
  EXPECT_EQ(status, kBadRecordNumber);
  EXPECT_EQ(run.left, 0);
}

TEST(Records, NeedAFinishedTable) {
  MemoryTableFiles files;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 3, position = 0, field = 1;
  OpenTable(kit, handle, status, "NEW", version, 6);
  AddField(kit, handle, status, position, "A", "C", 1, 0);
  // A blank flag and one character is the right length for this table, so the refusals below come
  // from the missing FinishCreate and not from the record.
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
  // 0 is left out because it isn't a bad number: it asks for the field by name.
  for (const int bad : {3, -1}) {
    number = static_cast<int16_t>(bad);
    GetField(table.kit, table.handle, table.status, number, name, value, table.record);
    EXPECT_EQ(table.status, kNoSuchField) << bad;
  }
  number = 1;
  // 9 bytes where the table's records have 16. The field number is valid, so the length alone is
  // at fault.
  GetField(table.kit, table.handle, table.status, number, name, value, "too short");
  EXPECT_EQ(table.status, kRecordLengthMismatch);
}

TEST(PutField, PutsAValueOfExactlyTheWidth) {
  OpenSmall table;
  table.Read(1);
  std::string name;
  int16_t number = 2;
  // QTY fills bytes 11 to 15, behind the flag and the ten bytes of NAME, so only the end of the
  // record changes.
  PutField(table.kit, table.handle, table.status, number, name, "  999", table.record);
  EXPECT_EQ(table.status, kStatusOk);
  EXPECT_EQ(table.record, " Smith       999");
  // One byte short, one byte long and empty. A value is never padded or cut to the field's width.
  for (const char* value : {"9999", "999999", ""}) {
    PutField(table.kit, table.handle, table.status, number, name, value, table.record);
    EXPECT_EQ(table.status, kBadWidth) << value;
  }
  std::string shortRecord = "x";
  PutField(table.kit, table.handle, table.status, number, name, "  999", shortRecord);
  EXPECT_EQ(table.status, kRecordLengthMismatch);
  EXPECT_EQ(shortRecord, "x");
  // With number 0 the field is found by name, whatever the case of its letters, and its number
  // comes back in the same variable.
  number = 0;
  name = "name";
  PutField(table.kit, table.handle, table.status, number, name, "Green     ", table.record);
  EXPECT_EQ(table.status, kStatusOk);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(table.record, " Green       999");
}

// The number and the stored name matter only when the field is found, so the failing cases leave
// them at their defaults.
struct LookUpCase {
  std::string name;
  int16_t status;
  int16_t number = 0;
  std::string stored = "";
};

// Blanks are dropped and letters raised to upper case in the name asked for, but not in the stored
// one. An empty name or one over 11 characters is a bad name, while any other without an exact
// match is just not found.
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
    {"ABCDEFGHIJ", kNoSuchField},  // stored in all 11 bytes, and read so
    {"ABCDEFGHIJK", kStatusOk, 4, "ABCDEFGHIJK"},
    {"ABCDEFGHIJKL", kBadName},
    {"", kBadName},
    {"   ", kBadName},
};

TEST(GetField, LooksUpByNameExactly) {
  ThreeTable table;
  table.fields = {{"CITY", 'C', 2, 0},
                  {"zip", 'C', 2, 0},
                  {std::string("AB\0CD", 5), 'C', 2, 0},
                  {"ABCDEFGHIJK", 'C', 2, 0}};
  table.count = 1;
  table.records = {" ccZZababAB"};
  OpenSmall open(0, table);
  ASSERT_EQ(open.status, kStatusOk);
  open.Read(1);
  for (const LookUpCase& c : kLookUps) {
    SCOPED_TRACE(c.name);
    // Set to 0 for each case, since the call before may have left a field number here, and that
    // would bypass the lookup by name.
    int16_t number = 0;
    std::string name = c.name, value;
    GetField(open.kit, open.handle, open.status, number, name, value, open.record);
    EXPECT_EQ(open.status, c.status);
    if (c.status != kStatusOk) continue;
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(name, c.stored);
    // The fields are two bytes wide behind the flag, so number 3 starts at 1 + 2 × 2 = 5.
    EXPECT_EQ(value, open.record.substr(static_cast<size_t>(1 + 2 * (c.number - 1)), 2));
  }
}

}  // namespace
}  // namespace dbase
