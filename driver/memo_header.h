#pragma once
// The header block of a memo file: what part of the file is in use.
#include <cstddef>
#include <cstdint>

namespace driver {

// A memo file's header block, the least part of it in use.
constexpr uint32_t kMemoHeaderBytes = 512;

// The bytes of a memo file that its header accounts for: every block before the next
// free one, the header included, from as many of its first bytes as the file has (any
// number). A dBase .DBT keeps the next free block in bytes 0 to 3, little-endian, in
// blocks of 512 bytes or, in dBase IV and 7, of the length in bytes 20 and 21; a FoxPro
// .FPT keeps it big-endian, in blocks of the length in bytes 6 and 7, big-endian. A
// block length that a header may not mean is taken on the long side: copying these
// bytes then carries more of the file, never less, so every text a memo value points at.
// A next free block of 0 would not count even the header block itself: such a header says
// nothing, and the count is kWholeMemoFile.
constexpr uint64_t kWholeMemoFile = UINT64_MAX;
uint64_t MemoBytesInUse(const uint8_t* header, size_t size, bool foxPro);

}  // namespace driver
