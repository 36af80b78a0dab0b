#pragma once
// The memo file beside a table: its block size, as its own header gives it. The program
// copies a memo file whole, so that every block number in the records still finds its
// text; the block size is what a reader of single memo values needs.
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

}  // namespace dbase
