// Any bytes as a memo file's header: the part of the file in use is always whole blocks,
// the header block at least, and every block the header counts.
#include <cstddef>
#include <cstdint>

#include "driver/memo_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint64_t bytes = driver::MemoBytesInUse(data, size);
  if (bytes < driver::kMemoBlockBytes || bytes % driver::kMemoBlockBytes != 0) __builtin_trap();
  if (size >= 4) {
    const uint64_t nextBlock = data[0] | (data[1] << 8) | (data[2] << 16) |
                               (static_cast<uint64_t>(data[3]) << 24);
    if (bytes < nextBlock * driver::kMemoBlockBytes) __builtin_trap();
  }
  return 0;
}
