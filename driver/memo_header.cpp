/*
 * Works out how much of a memo file its header counts as used: next free block times block length,
 * read in the byte order of its kind.
 */
#include "driver/memo_header.h"

#include <algorithm>

namespace driver {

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
    blockBytes = size >= 8 ? (static_cast<uint64_t>(header[6]) << 8 | header[7]) : 0;
    blockBytes = std::max<uint64_t>(blockBytes, 1);
  } else {
    // dBase III leaves bytes 20 and 21 zero.
    const uint64_t length = size >= 22 ? (static_cast<uint64_t>(header[21]) << 8 | header[20]) : 0;
    blockBytes = std::max<uint64_t>(length, 512);
  }
  // FoxPro's next block 8 with 64-byte blocks gives 512; smaller products are raised to that.
  return std::max<uint64_t>(nextBlock * blockBytes, kMemoHeaderBytes);
}

}  // namespace driver
