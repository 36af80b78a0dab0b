// Memo texts through the memo file's windows, on real files: texts appended a window at a
// time land in consecutive blocks and read back in any order, short ones from one read,
// one longer than a window in pieces or whole, and a write that fails is told even when
// its texts waited in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dbase/empty_memo.h"
#include "dbase/memo_file.h"
#include "dbase/posix_table_files.h"
#include "dos_codes/dos_codes.h"
#include "tests/harness/temp_dir.h"

namespace dbase {
namespace {

struct Kind {
  MemoKind kind;
  uint32_t blockSize;
};
constexpr Kind kKinds[] = {{MemoKind::Dbt3, 512}, {MemoKind::Dbt4, 512}, {MemoKind::Fpt, 64}};

// Texts of 1 to 3,000 bytes, a few of 70 KB, and one of 3 MB: several windows' worth.
std::vector<std::string> Texts() {
  std::mt19937 random(31);
  std::vector<std::string> texts;
  for (int i = 0; i < 6000; ++i) {
    const size_t length = i % 1000 == 999 ? 70000 : 1 + random() % 3000;
    std::string text(length, '\0');
    for (char& c : text) c = static_cast<char>('a' + random() % 26);
    texts.push_back(std::to_string(i) + ":" + text);
  }
  texts[2500] = std::string(3 << 20, 'L');
  return texts;
}

uint32_t Little32(const std::string& bytes) {
  return static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8 |
         static_cast<uint8_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
uint32_t Big32(const std::string& bytes) {
  return static_cast<uint8_t>(bytes[3]) | static_cast<uint8_t>(bytes[2]) << 8 |
         static_cast<uint8_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[0]) << 24;
}

// Appends the texts to a new memo file of the kind, after its empty header; their blocks.
std::vector<uint32_t> WriteTexts(PosixTableFiles& files, const std::string& name, Kind kind,
                                 const std::vector<std::string>& texts) {
  std::vector<uint32_t> blocks;
  uint16_t handle = 0;
  EXPECT_EQ(files.Create(name, CreateHow::Replace, handle), dos_codes::kOk);
  const std::vector<uint8_t> header = EmptyMemoFile(kind.kind);
  uint32_t put = 0;
  EXPECT_EQ(files.Write(handle, 0, header.data(), static_cast<uint32_t>(header.size()), put),
            dos_codes::kOk);
  MemoFile memo;
  AdoptMemoForAppend(files, handle, kind.kind, kind.blockSize, header.size(), memo);
  for (const std::string& text : texts) {
    uint32_t block = 0;
    EXPECT_EQ(AppendMemo(memo, text, block), dos_codes::kOk);
    blocks.push_back(block);
  }
  EXPECT_EQ(FinishMemo(memo), dos_codes::kOk);
  CloseMemo(memo);
  return blocks;
}

TEST(MemoFile, TextsAppendedInWindowsLieInTheirBlocksAndReadBackInAnyOrder) {
  harness::TempDir dir;
  const std::vector<std::string> texts = Texts();
  for (const Kind kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind.kind));
    PosixTableFiles files;
    const std::vector<uint32_t> blocks = WriteTexts(files, "T.MEM", kind, texts);
    // Each text from the block after the last one's, as the kind lays it; the header counts
    // the blocks, and the file ends with the last.
    const std::string file = harness::ReadFile("T.MEM");
    const size_t head = kind.kind == MemoKind::Dbt3 ? 0 : 8;
    for (size_t i = 0; i < texts.size(); ++i) {
      const size_t at = size_t{blocks[i]} * kind.blockSize;
      ASSERT_EQ(file.compare(at + head, texts[i].size(), texts[i]), 0) << i;
      if (kind.kind == MemoKind::Dbt3) {
        EXPECT_EQ(file.substr(at + texts[i].size(), 2), "\x1A\x1A");
      } else if (kind.kind == MemoKind::Fpt) {
        EXPECT_EQ(Big32(file.substr(at + 4, 4)), texts[i].size());
      }
      if (i + 1 < texts.size()) {
        const size_t used = head + texts[i].size() + (kind.kind == MemoKind::Fpt ? 0 : 2);
        EXPECT_EQ(blocks[i + 1], blocks[i] + (used + kind.blockSize - 1) / kind.blockSize) << i;
      }
    }
    const uint32_t next = kind.kind == MemoKind::Fpt ? Big32(file) : Little32(file);
    EXPECT_EQ(uint64_t{next} * kind.blockSize, file.size());

    std::vector<size_t> order(texts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::vector<size_t>> orders = {order, {order.rbegin(), order.rend()}, order};
    std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(27));
    for (const std::vector<size_t>& reads : orders) {
      MemoFile memo;
      ASSERT_EQ(OpenMemo(files, "T.MEM", kind.kind, memo), dos_codes::kOk);
      std::string spill;
      std::string_view text;
      for (const size_t i : reads) {
        ASSERT_TRUE(ReadMemo(memo, blocks[i], spill, text)) << i;
        ASSERT_EQ(text, texts[i]) << i;
      }
      CloseMemo(memo);
    }
  }
}

// A dBase III text that the file ends before its end mark is the text up to the end.
TEST(MemoFile, ALastDbaseThreeTextWithoutItsEndMarkReadsToTheEnd) {
  harness::TempDir dir;
  std::string file(512, '\0');
  file[0] = 3;
  file += "first\x1A\x1A";
  file.resize(1024, '\0');
  file += std::string(5000, 'z');
  harness::WriteFile("T.DBT", file);
  PosixTableFiles files;
  MemoFile memo;
  ASSERT_EQ(OpenMemo(files, "T.DBT", MemoKind::Dbt3, memo), dos_codes::kOk);
  std::string spill;
  std::string_view text;
  EXPECT_TRUE(ReadMemo(memo, 2, spill, text));
  EXPECT_EQ(text, std::string(5000, 'z'));
  EXPECT_TRUE(ReadMemo(memo, 1, spill, text));
  EXPECT_EQ(text, "first");
  EXPECT_FALSE(ReadMemo(memo, 12, spill, text));
  EXPECT_EQ(text, "");
  CloseMemo(memo);
}

// Texts that wait in the window for a file that cannot be written: the failure comes when
// the window is written, at the latest when the memo file is finished.
TEST(MemoFile, AWriteThatFailsIsToldWhenTheWindowIsWritten) {
  harness::TempDir dir;
  harness::WriteFile("T.DBT", std::string(512, '\0'));
  PosixTableFiles files;
  uint16_t handle = 0;
  ASSERT_EQ(files.OpenToRead("T.DBT", handle), dos_codes::kOk);
  MemoFile memo;
  AdoptMemoForAppend(files, handle, MemoKind::Dbt3, 0, 512, memo);
  uint32_t block = 0;
  EXPECT_EQ(AppendMemo(memo, "a text", block), dos_codes::kOk);
  EXPECT_EQ(block, 1u);
  EXPECT_NE(FinishMemo(memo), dos_codes::kOk);
  CloseMemo(memo);
  EXPECT_EQ(harness::ReadFile("T.DBT"), std::string(512, '\0'));
}

// A memo field's block number, as dBase lays it out (blanks, then digits) and otherwise.
TEST(MemoFile, BlockNumbersReadAsTheyAreWritten) {
  const struct {
    std::string value;
    uint32_t block;
  } cases[] = {
      {"         1", 1},
      {"   1234567", 1234567},
      {"  12345678", 12345678},
      {"1234567890", 1234567890u},
      {"4294967295", 4294967295u},
      {"4294967296", 0},
      {" 1 2      ", 12},
      {"     12a  ", 0},
      {std::string(9, '\0') + "7", 7},
      {"          ", 0},
      {"0000000001", 1},
      {"   00000042", 42},
      {"12345678", 12345678},
      {"       9", 9},
      {"1234567", 1234567},
      {std::string("\x81") + "        1", 0},
      {"!        1", 0},
      {std::string(" \x01") + "       1", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MemoBlock(c.value.data(), c.value.size()), c.block) << c.value;
  char field[10];
  for (uint32_t block = 1; block < 4000000000u; block = block * 3 + 7) {
    PutMemoBlock(block, field, sizeof field);
    ASSERT_EQ(MemoBlock(field, sizeof field), block);
  }
}

}  // namespace
}  // namespace dbase
