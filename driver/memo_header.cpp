#include "driver/memo_header.h"

namespace driver {

uint64_t MemoBytesInUse(const uint8_t* header, size_t size) {
  uint32_t nextBlock = 0;
  if (size >= 4) {
    nextBlock = static_cast<uint32_t>(header[0]) | (static_cast<uint32_t>(header[1]) << 8) |
                (static_cast<uint32_t>(header[2]) << 16) | (static_cast<uint32_t>(header[3]) << 24);
  }
  uint32_t blockBytes = kMemoBlockBytes;
  if (size >= 22) {
    // dBase III leaves these bytes 0; a block length that is not a whole number of
    // 512-byte blocks is no dBase IV one either. Reading too long a block only copies
    // more of the file, never less.
    const uint32_t length = static_cast<uint32_t>(header[20]) | (static_cast<uint32_t>(header[21]) << 8);
    if (length > kMemoBlockBytes && length % kMemoBlockBytes == 0) blockBytes = length;
  }
  const uint64_t blocks = nextBlock == 0 ? 1 : nextBlock;  // the header block at least
  return blocks * blockBytes;
}

}  // namespace driver
