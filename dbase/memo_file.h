#pragma once
// The memo file beside a table: its block size, as its own header gives it. The program
// copies a memo file whole, so that every block number in the records still finds its
// text; the block size is what a reader of single memo values needs.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbase/table_dialect.h"
#include "dbase/table_files.h"

namespace dbase {

// dBase III .DBT: 512 always. dBase IV and 7 .DBT: two bytes at offset 20 (0 taken as
// 512). FoxPro .FPT: two big-endian bytes at offset 6. Status: the file layer's error
// (2: no memo file), 115 when the file is too short for its header or gives a block size
// of 0 (.FPT), 0 with blockSize set otherwise.
int16_t ReadMemoBlockSize(TableFiles& files, const std::string& memoFile, MemoKind kind,
                          uint32_t& blockSize);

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

}  // namespace dbase
