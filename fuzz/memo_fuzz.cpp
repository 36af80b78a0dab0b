// Any bytes as a memo file's first bytes, in both layouts: the part in use is the header
// block at least, and every block the header counts.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "dbase/memo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool foxPro : {false, true}) {
    const uint64_t bytes = dbase::MemoBytesInUse(data, size, foxPro);
    if (bytes < dbase::kMemoHeaderBytes) __builtin_trap();
    if (size < 4) continue;
    uint64_t nextBlock = 0;
    for (int i = 0; i < 4; ++i) nextBlock = (nextBlock << 8) | data[foxPro ? i : 3 - i];
    if (bytes < nextBlock * (foxPro ? 1 : 512)) __builtin_trap();
  }
  return 0;
}
