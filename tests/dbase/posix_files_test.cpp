// The kit over real files: a round trip on disk, the file errors a user meets, a write
// cut short by the file size limit, and a table past 4 GiB (a sparse file).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "dbase/posix_table_files.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "tests/harness/temp_dir.h"

namespace dbase {
namespace {

using harness::TempDir;

// These tests drive the kit through the real file system, then reopen the finished file with plain
// system calls and check its bytes, so the kit never vouches for itself. CreateTable makes the
// empty table that most tests start from, and Record gives each record number its own text, so a
// misplaced record shows. The size limit tests run the kit in a forked child and judge it in the
// parent from numbers left in a Shared mapping. The 97 bytes here are 32 fixed, 32 for each of the
// two fields and a terminator.
constexpr uint32_t kHeader = 97;  // two fields: A C 10, B C 5
// One deletion flag byte, then the fields: 1 + 10 + 5.
constexpr uint32_t kRecord = 16;

// A blank deletion flag, then the number padded with dashes to 15 characters: 101 gives a space,
// twelve dashes and "101". The number may have 15 digits at most, since the subtraction is
// unsigned and would wrap beyond that.
std::string Record(uint64_t n) {
  std::string text = std::to_string(n);
  return " " + std::string(15 - text.size(), '-') + text;
}

// A file that can't be opened gives an empty vector, and a failed read ends the loop just as end
// of file does, so callers must check the size to notice either.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return bytes;
  uint8_t buffer[65536];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

// The count lies in bytes 4 to 7, low byte first: 5000 is stored as 88 13 00 00 in hex. The top
// byte is widened to unsigned before its shift, since 24 places could carry a plain int into its
// sign bit.
uint32_t HeaderCount(const std::vector<uint8_t>& file) {
  return file.size() < 8 ? 0 : file[4] | file[5] << 8 | file[6] << 16 | uint32_t{file[7]} << 24;
}

// An empty table of A C 10 and B C 5 made through the kit.
void CreateTable(const std::string& path) {
  PosixTableFiles files;
  TableKit kit(files);
  // A failed ASSERT here returns from this helper only. The calling test goes on and meets the
  // problem in its own checks.
  int16_t handle = 0, status = -1, version = 3, position = 0;
  OpenTable(kit, handle, status, path, version, 6);
  ASSERT_EQ(status, kStatusOk);
  AddField(kit, handle, status, position, "A", "C", 10, 0);
  // AddField gets position as a variable, so it is set to 0 again to add both fields with the same
  // value.
  position = 0;
  AddField(kit, handle, status, position, "B", "C", 5, 0);
  FinishCreate(kit, handle, status);
  ASSERT_EQ(status, kStatusOk);
  CloseTable(kit, handle, status, 1);
  ASSERT_EQ(status, kStatusOk);
}

TEST(PosixFiles, TableMadeOnDiskReadsBack) {
  TempDir dir;
  CreateTable(dir / "orders");  // the kit adds ".DBF"
  // 98 bytes: the header and the end mark 0x1A, with no record between them.
  ASSERT_EQ(ReadFile(dir / "orders.DBF").size(), kHeader + 1);

  PosixTableFiles files;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0;
  OpenTable(kit, handle, status, dir / "orders", version, 4);
  ASSERT_EQ(status, kStatusOk);
  for (uint64_t n = 1; n <= 5000; ++n) {
    int32_t number = 0;
    // Number 0 asks for an append. It is declared inside the loop because the call puts the new
    // record's number in it.
    WriteRecord(kit, handle, status, number, Record(n));
    ASSERT_EQ(status, kStatusOk);
  }
  CloseTable(kit, handle, status, 1);
  ASSERT_EQ(status, kStatusOk);
  const std::vector<uint8_t> file = ReadFile(dir / "orders.DBF");
  // 97 + 80000 + 1 = 80098 bytes, so the single end mark has moved behind the last record.
  ASSERT_EQ(file.size(), kHeader + kRecord * 5000 + 1);
  EXPECT_EQ(HeaderCount(file), 5000u);
  EXPECT_EQ(file.back(), 0x1A);

  OpenTable(kit, handle, status, dir / "orders.DBF", version, 0);
  ASSERT_EQ(status, kStatusOk);
  std::string record;
  for (int32_t n = 1; n <= 5000; ++n) {
    ReadRecord(kit, handle, status, n, record);
    ASSERT_EQ(record, Record(static_cast<uint64_t>(n)));
  }
  CloseTable(kit, handle, status, 1);
  EXPECT_EQ(ReadFile(dir / "orders.DBF"), file) << "a table only read is not written";
}

TEST(PosixFiles, FileErrorsComeBackAsDosCodes) {
  TempDir dir;
  CreateTable(dir / "T.DBF");
  ASSERT_EQ(::mkdir((dir / "FOLDER.DBF").c_str(), 0755), 0);
  PosixTableFiles files;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 3;
  OpenTable(kit, handle, status, dir / "MISSING", version, 0);
  EXPECT_EQ(status, dos_codes::kFileNotFound);
  // POSIX gives ENOENT for a missing directory as well as for a missing file, so both come back as
  // the same code.
  OpenTable(kit, handle, status, dir / "NO/T", version, 0);
  EXPECT_EQ(status, dos_codes::kFileNotFound);
  OpenTable(kit, handle, status, dir / "T", version, 5);
  EXPECT_EQ(status, dos_codes::kFileExists);
  OpenTable(kit, handle, status, dir / "FOLDER", version, 0);
  EXPECT_EQ(status, dos_codes::kAccessDenied);
  // Here T.DBF, a regular file, stands where a directory is needed. The system reports that as
  // ENOTDIR, which is why this code differs from the one for NO/T.
  OpenTable(kit, handle, status, dir / "T.DBF/X", version, 0);
  EXPECT_EQ(status, dos_codes::kPathNotFound);
}

// Runs `body` in a child whose files cannot grow past `limit` bytes, with SIGXFSZ ignored
// so that the write past the limit fails with EFBIG instead of killing the process. The
// child reports through `results`, shared with the parent.
void WithFileSizeLimit(uint64_t limit, const std::function<void(int32_t*)>& body,
                       int32_t* results) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit is set after the fork so that it binds the child alone. The child must leave by
  // _exit: a return would carry it on into the rest of the test, with its own copy of the TempDir
  // to destroy.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit size{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(2);
    // The body works on the child's copy of memory, so whatever it changes through its captures is
    // lost to the parent, and so is a failed gtest check. Only what it stores in results gets
    // across.
    body(results);
    ::_exit(0);
  }
  int wait = 0;
  ASSERT_EQ(::waitpid(child, &wait, 0), child);
  ASSERT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << "the child did not finish";
}

// One anonymous shared page, zero at the start. It must exist before the fork, as the child
// inherits the mapping and both processes then see the same integers.
struct Shared {
  int32_t* values = static_cast<int32_t*>(
      ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ~Shared() { ::munmap(values, 4096); }
};

// Appends until the first failure: [0] its record number, [1] its status, [2] the count
// after it, [3] the close's status.
void AppendUntilFull(const std::string& path, int16_t mode, int32_t* results) {
  PosixTableFiles files;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0;
  OpenTable(kit, handle, status, path, version, mode);
  // Exit code 3 makes the parent's check of the child fail, so a table that did not open can't
  // pass for one that filled up.
  if (status != kStatusOk) ::_exit(3);
  results[0] = results[1] = 0;
  for (uint64_t n = 1; n <= 20000 && results[1] == 0; ++n) {
    int32_t number = 0;
    WriteRecord(kit, handle, status, number, Record(n));
    if (status != kStatusOk) {
      results[0] = static_cast<int32_t>(n);
      results[1] = status;
    }
  }
  // Taken before the close, to show that the count is already right once the append has failed.
  results[2] = TableInfoOf(kit, handle, status).recordCount;
  CloseTable(kit, handle, status, 1);
  results[3] = status;
}

void ExpectWholeTable(const std::string& path, uint32_t count) {
  const std::vector<uint8_t> file = ReadFile(path);
  EXPECT_EQ(HeaderCount(file), count);
  // The size is exact, so neither part of a record nor a second end mark may be left behind the
  // last one counted.
  ASSERT_EQ(file.size(), kHeader + uint64_t{kRecord} * count + 1);
  EXPECT_EQ(file.back(), 0x1A);
  for (uint32_t n = 1; n <= count; ++n) {
    const auto start = file.begin() + kHeader + kRecord * (n - 1);
    ASSERT_EQ(std::string(start, start + kRecord), Record(n)) << n;
  }
}

TEST(PosixFiles, AppendCutShortByTheFileSizeLimitLeavesTheCount) {
  TempDir dir;
  CreateTable(dir / "T.DBF");
  Shared shared;
  // The limit is 97 + 1600 + 7 = 1704 bytes. Record 101 would fill bytes 1697 to 1712, so only 7
  // of its 16 fit and the write is cut short. Those 7 also leave room for the end mark, which the
  // close puts at byte 1697.
  WithFileSizeLimit(
      kHeader + kRecord * 100 + 7,
      [&](int32_t* results) { AppendUntilFull(dir / "T.DBF", 0, results); }, shared.values);
  EXPECT_EQ(shared.values[0], 101) << "the 101st record is the one that does not fit";
  EXPECT_EQ(shared.values[1], dos_codes::kDiskFull);
  EXPECT_EQ(shared.values[2], 100);
  EXPECT_EQ(shared.values[3], kStatusOk);
  ExpectWholeTable(dir / "T.DBF", 100);
}

TEST(PosixFiles, HeldBackAppendsThatDoNotFitAreReportedAndNotCounted) {
  TempDir dir;
  CreateTable(dir / "T.DBF");
  Shared shared;
  // In mode 4 appends past the limit of 48104 bytes can succeed while they are only held in
  // memory. The failing record number therefore depends on the cache, and values[0] is not
  // checked.
  WithFileSizeLimit(
      kHeader + kRecord * 3000 + 7,
      [&](int32_t* results) { AppendUntilFull(dir / "T.DBF", 4, results); }, shared.values);
  EXPECT_EQ(shared.values[1], dos_codes::kDiskFull)
      << "a later append pushes the cache out and fails";
  EXPECT_EQ(shared.values[2], 3000) << "the count is what reached the file";
  EXPECT_EQ(shared.values[3], kStatusOk);
  ExpectWholeTable(dir / "T.DBF", 3000);
}

TEST(PosixFiles, CloseReportsWhatTheCacheCouldNotWrite) {
  TempDir dir;
  CreateTable(dir / "T.DBF");
  Shared shared;
  WithFileSizeLimit(
      kHeader + kRecord * 10 + 7,
      [&](int32_t* results) {
        PosixTableFiles files;
        TableKit kit(files);
        int16_t handle = 0, status = -1, version = 0;
        OpenTable(kit, handle, status, dir / "T.DBF", version, 4);
        results[0] = 0;
        for (uint64_t n = 1; n <= 20; ++n) {  // fits in the cache: no write yet
          int32_t number = 0;
          WriteRecord(kit, handle, status, number, Record(n));
          // OR keeps a failure from any of the 20 appends, where a plain assignment would keep the
          // last status only.
          results[0] |= status;
        }
        // The 20 records take 320 bytes and the limit leaves room for 167, so this close is the
        // first call that can report the loss.
        CloseTable(kit, handle, status, 0);
        results[1] = status;
        results[2] = handle;
        CloseTable(kit, handle, status, 1);
        results[3] = status;
      },
      shared.values);
  EXPECT_EQ(shared.values[0], kStatusOk);
  EXPECT_EQ(shared.values[1], dos_codes::kDiskFull);
  EXPECT_NE(shared.values[2], 0) << "close mode 0 stays open when it cannot write";
  EXPECT_EQ(shared.values[3], kStatusOk) << "the records that fit are then closed in";
  ExpectWholeTable(dir / "T.DBF", 10);
}

// A table whose records run past 4 GiB, made by writing its header count and a few
// records into a sparse file: reads there and an append after them land where they
// belong.
TEST(PosixFiles, TablePast4GiBReadsAndAppends) {
  TempDir dir;
  const std::string path = dir / "BIG.DBF";
  CreateTable(path);
  // 268435466 records, which end at byte 4294967553, 257 past 2^32. In 32 bits that offset would
  // wrap to 257, back among the first records.
  constexpr uint32_t kCount = (1u << 28) + 10;  // ends at 97 + 16 × count, past 2^32
  constexpr uint32_t kAcross = 268435450;       // bytes 2^32 - 15 .. 2^32 + 1
  static_assert(uint64_t{kHeader} + uint64_t{kRecord} * kCount > (uint64_t{1} << 32));
  {
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // The count is 1000000A in hex, stored as 0A 00 00 10, so the top byte of the field is in use
    // too.
    const uint8_t count[4] = {kCount & 0xFF, kCount >> 8 & 0xFF, kCount >> 16 & 0xFF, kCount >> 24};
    ASSERT_EQ(::pwrite(fd, count, 4, 4), 4);
    for (const uint64_t n : {uint64_t{kAcross}, uint64_t{kCount}}) {
      ASSERT_EQ(
          ::pwrite(fd, Record(n).data(), kRecord, static_cast<off_t>(kHeader + kRecord * (n - 1))),
          kRecord);
    }
    // The factor is widened before the multiplication: in 32 bits, 16 × 268435466 would wrap to
    // 160.
    ASSERT_EQ(::pwrite(fd, "\x1A", 1, static_cast<off_t>(kHeader + uint64_t{kRecord} * kCount)), 1);
    struct stat info {};
    ::fstat(fd, &info);
    // st_blocks counts units of 512 bytes, so less than 1 MiB is really on disk although the
    // file's size is over 4 GiB.
    EXPECT_LT(info.st_blocks * 512, 1 << 20) << "the file is sparse";
    ::close(fd);
  }

  PosixTableFiles files;
  TableKit kit(files);
  int16_t handle = 0, status = -1, version = 0;
  OpenTable(kit, handle, status, path, version, 4);
  ASSERT_EQ(status, kStatusOk);
  std::string record;
  ReadRecord(kit, handle, status, kCount, record);
  EXPECT_EQ(record, Record(kCount));
  ReadRecord(kit, handle, status, kAcross, record);
  EXPECT_EQ(record, Record(kAcross));
  // This record was never written, and POSIX reads a hole as zeros. Data from a wrapped offset or
  // from a neighbouring record would show up here.
  ReadRecord(kit, handle, status, kCount - 1, record);
  EXPECT_EQ(record, std::string(kRecord, '\0')) << "a hole of the sparse file";
  int32_t number = 0;
  WriteRecord(kit, handle, status, number, Record(kCount + 1));
  EXPECT_EQ(number, static_cast<int32_t>(kCount + 1));
  CloseTable(kit, handle, status, 1);
  ASSERT_EQ(status, kStatusOk);

  const int fd = ::open(path.c_str(), O_RDONLY);
  struct stat info {};
  ::fstat(fd, &info);
  const uint64_t end = kHeader + uint64_t{kRecord} * (kCount + 1);
  EXPECT_EQ(static_cast<uint64_t>(info.st_size), end + 1);
  char tail[kRecord + 1] = {};
  // The last 17 bytes in one read: the appended record and the end mark right behind it.
  ASSERT_EQ(::pread(fd, tail, kRecord + 1, static_cast<off_t>(end - kRecord)), kRecord + 1);
  EXPECT_EQ(std::string(tail, kRecord), Record(kCount + 1));
  EXPECT_EQ(tail[kRecord], 0x1A);
  uint8_t header[8] = {};
  ASSERT_EQ(::pread(fd, header, 8, 0), 8);
  EXPECT_EQ(HeaderCount(std::vector<uint8_t>(header, header + 8)), kCount + 1);
  ::close(fd);
}

}  // namespace
}  // namespace dbase
