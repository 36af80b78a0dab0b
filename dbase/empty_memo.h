#pragma once
// The memo file of a new table that has memo fields but no texts yet: its header block
// alone, as dBase and FoxPro make it when they create such a table, so that readers that
// want the memo file beside the table find one.
#include <cstdint>
#include <vector>

#include "dbase/table_dialect.h"

namespace dbase {

// dBase III .DBT: 512 bytes, the next free block (bytes 0-3, little-endian) 1. dBase IV
// and 7 .DBT: the same, with the block size 512 in bytes 20-21. FoxPro .FPT: 512 bytes,
// the next free block (bytes 0-3, big-endian) 8 in blocks of 64 (bytes 6-7, big-endian).
// Empty for MemoKind::None.
std::vector<uint8_t> EmptyMemoFile(MemoKind kind);

}  // namespace dbase
