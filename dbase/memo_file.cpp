// ReadMemoBlockSize and MemoBytesInUse: the first bytes of a memo file.
#include "dbase/memo_file.h"

#include <algorithm>

#include "dbase/kit_state.h"
#include "dbase/table_status.h"

namespace dbase {
namespace {

constexpr uint32_t kDbtBlock = 512;
constexpr int kDbt4BlockSizeAt = 20;  // little-endian
constexpr int kFptBlockSizeAt = 6;    // big-endian
constexpr uint32_t kHeaderBytes = 22;
constexpr int kFptBlockSizeEnd = kFptBlockSizeAt + 2;

}  // namespace

int16_t ReadMemoBlockSize(TableFiles& files, const std::string& memoFile, MemoKind kind,
                          uint32_t& blockSize) {
  blockSize = 0;
  if (kind == MemoKind::None) return kBadVersionOrType;
  uint16_t file = 0;
  uint16_t error = files.Open(memoFile, file);
  if (error != 0) return static_cast<int16_t>(error);
  uint8_t header[kHeaderBytes] = {};
  uint32_t done = 0;
  const int16_t status = ReadAll(files, file, 0, header, kHeaderBytes, done);
  files.Close(file);
  if (status != kStatusOk) return status;
  if (kind == MemoKind::Dbt3) {
    blockSize = kDbtBlock;
    return kStatusOk;
  }
  if (done < kHeaderBytes) return kNotATable;
  if (kind == MemoKind::Dbt4) {
    blockSize = layout::Get16(header + kDbt4BlockSizeAt);
    if (blockSize == 0) blockSize = kDbtBlock;
    return kStatusOk;
  }
  blockSize = static_cast<uint32_t>(header[kFptBlockSizeAt]) << 8 | header[kFptBlockSizeAt + 1];
  return blockSize == 0 ? kNotATable : kStatusOk;
}

uint64_t MemoBytesInUse(const uint8_t* header, size_t size, bool foxPro) {
  uint64_t nextBlock = 0;
  if (size >= 4) {
    for (int i = 0; i < 4; ++i) {
      const int at = foxPro ? i : 3 - i;
      nextBlock = (nextBlock << 8) | header[at];
    }
  }
  if (nextBlock == 0) return kWholeMemoFile;
  uint64_t blockBytes = 0;
  if (foxPro) {
    if (size >= kFptBlockSizeEnd) {
      blockBytes = static_cast<uint64_t>(header[kFptBlockSizeAt]) << 8 | header[kFptBlockSizeAt + 1];
    }
    blockBytes = std::max<uint64_t>(blockBytes, 1);
  } else {
    // dBase III leaves bytes 20 and 21 zero.
    const uint64_t length =
        size >= kHeaderBytes ? layout::Get16(header + kDbt4BlockSizeAt) : 0;
    blockBytes = std::max<uint64_t>(length, kDbtBlock);
  }
  return std::max<uint64_t>(nextBlock * blockBytes, kMemoHeaderBytes);
}

}  // namespace dbase
