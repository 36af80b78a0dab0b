// The part of a memo file that its header accounts for, in the dBase and FoxPro layouts.
#include <gtest/gtest.h>

#include <vector>

#include "dbase/memo_file.h"

namespace {

// The size is the next free block's number times the block size; kWholeMemoFile stands for a
// header that gives no usable number.
TEST(MemoHeader, CountsEveryBlockBeforeTheNextFreeOne) {
  // The dBase count has its low byte first, so {0, 0, 0, 1} is 1 << 24, while FoxPro's has its
  // high byte first and {0, 0, 0, 10} is 10. FoxPro's block size is in bytes 6 and 7: 10 * 64 =
  // 640.
  struct {
    const char* what;
    std::vector<uint8_t> header;
    bool foxPro;
    uint64_t bytes;
  } cases[] = {
      {"dBase III, next block 3", {3, 0, 0, 0}, false, 3 * 512},
      {"dBase III, a header cut short", {3, 0}, false, dbase::kWholeMemoFile},
      {"dBase III, next block 0", {0, 0, 0, 0}, false, dbase::kWholeMemoFile},
      {"FoxPro, next block 0", {0, 0, 0, 0, 0, 0, 0, 64}, true, dbase::kWholeMemoFile},
      {"a large count", {0, 0, 0, 1}, false, (1ull << 24) * 512},
      {"dBase IV, blocks of 1024",
       {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x04}, false, 2048},
      {"dBase 7, blocks of 64 read as 512",
       {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 64, 0}, false, 9 * 512},
      {"FoxPro, blocks of 64", {0, 0, 0, 10, 0, 0, 0, 64}, true, 640},
      {"FoxPro, blocks of 0 read as 1", {0, 0, 2, 0, 0, 0, 0, 0}, true, 512},
      {"FoxPro, nothing past the header", {0, 0, 0, 8, 0, 0, 0, 64}, true, 512},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dbase::MemoBytesInUse(c.header.data(), c.header.size(), c.foxPro), c.bytes) << c.what;
  }
}

}  // namespace
