#pragma once
// The header block of a dBase memo file (.DBT): what part of the file is in use.
#include <cstddef>
#include <cstdint>

namespace driver {

// The size of a memo file's header block, and of its blocks in dBase III.
constexpr uint32_t kMemoBlockBytes = 512;

// The bytes of a memo file that its header accounts for: every block before the next
// free one, the header block included, from as many header bytes as the file has (any
// number). Bytes 0 to 3 hold the next free block; dBase IV keeps a longer block length in
// bytes 20 and 21. Copying these bytes carries every text a memo value can point at.
uint64_t MemoBytesInUse(const uint8_t* header, size_t size);

}  // namespace driver
