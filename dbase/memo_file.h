#pragma once
// The texts of a memo file, for a copy that carries a memo text into a character field or
// a character value into a memo of its own. The file is reached through TableFiles like
// the tables, through a window as the records are: texts that follow one another in the
// file are read a window at a time (which grows while they do, up to a megabyte, and is
// small again after a jump), and new texts are gathered into a window that is written
// when it is full and by FinishMemo. A text comes into a buffer the caller keeps, so that
// reading or writing one costs no allocation once the buffers have grown.
//
//   MemoFile memo;
//   OpenMemo(files, "PEOPLE.DBT", MemoKind::Dbt3, memo);   // reads the header
//   ReadMemo(memo, block, spill, text);                     // the text at a block
//   AppendMemo(memo, text, block);                          // a new text's first block
//   FinishMemo(memo);                                       // the header's next free block
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dbase/table_dialect.h"
#include "dbase/table_files.h"

namespace dbase {

// dBase III ends a text with two of these.
inline constexpr char kDbt3TextEnd = '\x1A';

struct MemoFile {
  TableFiles* files = nullptr;
  uint16_t handle = 0;
  bool open = false;
  MemoKind kind = MemoKind::None;
  uint32_t blockSize = 512;
  uint32_t nextBlock = 0;   // where the next appended text goes
  uint64_t appendFrom = 0;  // the bytes before the first appended text
  uint64_t size = 0;        // the file's size when it was opened for reading
  // Reading: the bytes of the file from windowStart on, windowBytes of them read, and how
  // much the next read takes. Appending: the new texts' blocks not yet written, which go
  // to the file from windowStart on.
  std::string window;
  uint64_t windowStart = 0;
  uint32_t windowBytes = 0;
  uint32_t readAhead = 0;
};

// Opens a memo file and reads its block size from the header: 512 for dBase III, the
// header's own for dBase IV and 7 (bytes 20-21) and FoxPro (bytes 6-7, big-endian). The
// next free block is the one after the file's last, whatever the header counts.
uint16_t OpenMemo(TableFiles& files, const std::string& name, MemoKind kind, MemoFile& memo);
// A memo file open on `handle` (which the MemoFile then owns) whose first `size` bytes a
// copy will write later, block size taken from `blockSize` (0: the kind's default): texts
// are appended after them.
void AdoptMemoForAppend(TableFiles& files, uint16_t handle, MemoKind kind, uint32_t blockSize,
                        uint64_t size, MemoFile& memo);
// ReadMemo's way for every text but a dBase III one the window holds to its end mark.
bool ReadMemoThroughWindow(MemoFile& memo, uint32_t block, std::string& spill,
                           std::string_view& text);

// The text that starts at `block`: for dBase III up to its 0x1A, for dBase IV and 7 and
// FoxPro the length its block header gives. `text` is a view of the window where the text
// lies whole in it, else of `spill`, which then holds it; valid until the next read. False
// when the block lies outside the file or its header is not one; `text` is then empty.
inline bool ReadMemo(MemoFile& memo, uint32_t block, std::string& spill, std::string_view& text) {
  // A copy reads a text a record, and most of them lie in the window with their end mark:
  // those are found here, without a call.
  const uint64_t offset = uint64_t{block} * memo.blockSize;
  const uint64_t end = memo.windowStart + memo.windowBytes;
  if (memo.kind == MemoKind::Dbt3 && memo.open && block != 0 && offset >= memo.windowStart &&
      offset < end) {
    const char* begin = memo.window.data() + (offset - memo.windowStart);
    if (const auto* mark = static_cast<const char*>(
            std::memchr(begin, kDbt3TextEnd, static_cast<size_t>(end - offset)))) {
      text = std::string_view(begin, static_cast<size_t>(mark - begin));
      return true;
    }
  }
  return ReadMemoThroughWindow(memo, block, spill, text);
}
// Appends a text as the kind stores it, from a block of its own; `block` is that block.
// The text reaches the file with its window: an error may be that of an earlier text's.
uint16_t AppendMemo(MemoFile& memo, std::string_view text, uint32_t& block);
// Writes the texts still in the window, then the next free block into the header, for a
// file that texts were appended to.
uint16_t FinishMemo(MemoFile& memo);
void CloseMemo(MemoFile& memo);

// The block a memo field's value points at: 10 digits in dBase and FoxPro 2 (blanks for
// none), 4 bytes little-endian in Visual FoxPro. 0 is no text.
uint32_t MemoBlock(const char* value, size_t width);
// Writes a block number into a memo field of `width` bytes, as MemoBlock reads it.
void PutMemoBlock(uint32_t block, char* value, size_t width);

}  // namespace dbase
