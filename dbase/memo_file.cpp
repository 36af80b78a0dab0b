#include "dbase/memo_file.h"

#include <algorithm>
#include <cstring>

#include "dbase/character_words.h"
#include "dos_codes/dos_codes.h"

namespace dbase {
namespace {

constexpr uint32_t kDbtBlock = 512;
constexpr uint32_t kFptBlock = 64;  // FoxPro's own default
constexpr uint32_t kHeaderBytes = 512;
// dBase III ends a text with two of these (kDbt3TextEnd); dBase IV pads a block with 0x1F
// after it.
constexpr char kTextEnd = kDbt3TextEnd;
constexpr char kDbt4Pad = '\x1F';
// A block of dBase IV and 7 starts FF FF 08 00, then the length with these 8 bytes.
constexpr uint32_t kBlockHeader = 8;
// A read after a jump takes a text or two; reads that go on from the window double, up to
// the most a window holds, so that texts that follow one another cost a read a megabyte.
constexpr uint32_t kLeastRead = 4096;
constexpr uint32_t kMostWindow = 1u << 20;
constexpr uint32_t kFptText = 1;  // a block's type: text

uint32_t Little32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint32_t Big32(const uint8_t* p) {
  return uint32_t{p[3]} | uint32_t{p[2]} << 8 | uint32_t{p[1]} << 16 | uint32_t{p[0]} << 24;
}
void PutLittle32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * i));
}
void PutBig32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(v >> (8 * (3 - i)));
}

uint32_t DefaultBlock(MemoKind kind) { return kind == MemoKind::Fpt ? kFptBlock : kDbtBlock; }

uint64_t BlocksFor(uint64_t bytes, uint32_t blockSize) {
  return (bytes + blockSize - 1) / blockSize;
}

// The window's bytes from `offset` on, at least `want` of them unless the file ends first
// (`available` says how many): read from `offset` when the window does not hold them.
// nullptr when the read fails.
const char* WindowAt(MemoFile& memo, uint64_t offset, uint32_t want, uint32_t& available) {
  const uint64_t end = memo.windowStart + memo.windowBytes;
  if (offset >= memo.windowStart && offset + want <= end) {
    available = static_cast<uint32_t>(end - offset);
    return memo.window.data() + (offset - memo.windowStart);
  }
  const bool onward =
      memo.windowBytes > 0 && offset >= memo.windowStart && offset <= end + memo.readAhead;
  memo.readAhead = onward ? std::min(memo.readAhead * 2, kMostWindow) : kLeastRead;
  const uint32_t count = std::max(memo.readAhead, want);
  if (memo.window.size() < count) memo.window.resize(count);
  memo.windowStart = offset;
  memo.windowBytes = 0;
  uint32_t got = 0;
  if (memo.files->Read(memo.handle, offset, memo.window.data(), count, got) != dos_codes::kOk) {
    return nullptr;
  }
  memo.windowBytes = got;
  available = got;
  return memo.window.data();
}

void EmptyWindow(MemoFile& memo) {
  memo.windowStart = 0;
  memo.windowBytes = 0;
  memo.readAhead = 0;
}

// The new texts gathered in the window, to the file.
uint16_t WriteWindow(MemoFile& memo) {
  const uint32_t count = memo.windowBytes;
  if (count == 0) return dos_codes::kOk;
  memo.windowBytes = 0;
  uint32_t put = 0;
  if (const uint16_t error =
          memo.files->Write(memo.handle, memo.windowStart, memo.window.data(), count, put))
    return error;
  return put < count ? dos_codes::kDiskFull : dos_codes::kOk;
}

// A block number as dBase lays it out, blanks (or zero bytes) and then up to eight digits,
// read in one word: false for any other, which the characters one at a time read.
bool BlockInWord(const char* value, size_t width, uint32_t& block) {
  if (width < 8) return false;
  // A blank and a zero byte are the bytes with no bit but 0x20 set.
  constexpr uint64_t kNotPad = EveryByte(0xDF);
  if (width < 16) {
    // The bytes before the last eight, in one word (its low bytes, the first ones).
    const uint64_t first = (uint64_t{1} << (8 * (width - 8))) - 1;
    if ((LoadEight(value) & kNotPad & first) != 0) return false;
  } else {
    for (size_t i = 0; i + 8 < width; ++i) {
      if (value[i] != ' ' && value[i] != '\0') return false;
    }
  }
  const uint64_t word = LoadEight(value + width - 8);
  if ((word & kHighBits) != 0) return false;
  const uint64_t digits = DigitBytes(word);
  const uint64_t pads = BytesOf(word & kNotPad, '\0');
  if ((digits | pads) != kHighBits) return false;
  // The pads before the digits, none after: the bytes that are no digits are the first ones.
  const uint64_t padBytes = ((~digits & kHighBits) >> 7) * 0xFF;
  if ((padBytes & (padBytes + 1)) != 0) return false;
  // Eight digits (a pad counts as 0), the first the most significant: pairs, fours, all.
  uint64_t n = word & EveryByte(0x0F);
  n = (n * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FFu;
  n = (n * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFFu;
  n = (n * (10000 * (uint64_t{1} << 32) + 1)) >> 32;
  block = static_cast<uint32_t>(n);
  return true;
}

}  // namespace

uint16_t OpenMemo(TableFiles& files, const std::string& name, MemoKind kind, MemoFile& memo) {
  CloseMemo(memo);
  memo.files = &files;
  memo.kind = kind;
  memo.blockSize = DefaultBlock(kind);
  EmptyWindow(memo);
  if (const uint16_t error = files.OpenToRead(name, memo.handle)) return error;
  memo.open = true;
  uint8_t header[kHeaderBytes] = {};
  uint32_t got = 0;
  if (const uint16_t error = files.Read(memo.handle, 0, header, kHeaderBytes, got)) return error;
  if (kind == MemoKind::Dbt4 && got >= 22) {
    const uint32_t size = uint32_t{header[20]} | uint32_t{header[21]} << 8;
    if (size != 0) memo.blockSize = size;
  } else if (kind == MemoKind::Fpt && got >= 8) {
    const uint32_t size = uint32_t{header[6]} << 8 | header[7];
    if (size != 0) memo.blockSize = size;
  }
  uint64_t& fileSize = memo.size;
  if (const uint16_t error = files.Size(memo.handle, fileSize)) return error;
  // The header's next free block is not taken: one past the end of the file would put new
  // texts after a stretch of nothing, up to 2 TB of it, and one within it after texts
  // that records may still point at; the block after the file's last is always free.
  memo.nextBlock = static_cast<uint32_t>(std::min<uint64_t>(
      std::max(BlocksFor(fileSize, memo.blockSize), BlocksFor(kHeaderBytes, memo.blockSize)),
      UINT32_MAX));
  return dos_codes::kOk;
}

void AdoptMemoForAppend(TableFiles& files, uint16_t handle, MemoKind kind, uint32_t blockSize,
                        uint64_t size, MemoFile& memo) {
  CloseMemo(memo);
  memo.files = &files;
  memo.kind = kind;
  memo.blockSize = blockSize != 0 ? blockSize : DefaultBlock(kind);
  EmptyWindow(memo);
  memo.handle = handle;
  memo.open = true;
  memo.nextBlock =
      static_cast<uint32_t>(BlocksFor(std::max<uint64_t>(size, kHeaderBytes), memo.blockSize));
  memo.appendFrom = uint64_t{memo.nextBlock} * memo.blockSize;
}

bool ReadMemoThroughWindow(MemoFile& memo, uint32_t block, std::string& spill,
                           std::string_view& text) {
  text = {};
  if (!memo.open || block == 0) return false;
  const uint64_t offset = uint64_t{block} * memo.blockSize;
  uint32_t available = 0;
  if (memo.kind == MemoKind::Dbt3) {
    // Up to the end mark, in the window; a text the window ends in is gathered in the spill.
    spill.clear();
    for (uint64_t at = offset;; at += available) {
      const char* begin = WindowAt(memo, at, 1, available);
      if (begin == nullptr) {
        spill.clear();
        return false;
      }
      if (available == 0) {  // a last text without its end mark
        text = spill;
        return !spill.empty();
      }
      const char* end = static_cast<const char*>(std::memchr(begin, kTextEnd, available));
      if (end != nullptr && at == offset) {
        text = std::string_view(begin, static_cast<size_t>(end - begin));
        return true;
      }
      spill.append(begin, end != nullptr ? static_cast<size_t>(end - begin) : available);
      if (end != nullptr) {
        text = spill;
        return true;
      }
    }
  }
  const char* bytes = WindowAt(memo, offset, kBlockHeader, available);
  if (bytes == nullptr || available < kBlockHeader) return false;
  const auto* head = reinterpret_cast<const uint8_t*>(bytes);
  uint32_t length = 0;
  if (memo.kind == MemoKind::Fpt) {
    length = Big32(head + 4);
  } else {
    if (head[0] != 0xFF || head[1] != 0xFF) return false;
    length = Little32(head + 4);
    length = length >= kBlockHeader ? length - kBlockHeader : 0;
  }
  // A length beyond the file as it was is a broken header, not a text.
  if (offset + kBlockHeader + length > memo.size) return false;
  if (length <= kMostWindow) {
    bytes = WindowAt(memo, offset + kBlockHeader, length, available);
    if (bytes == nullptr || available < length) return false;
    text = std::string_view(bytes, length);
  } else {
    // A text longer than a window comes straight into the spill.
    uint32_t got = 0;
    spill.resize(length);
    if (memo.files->Read(memo.handle, offset + kBlockHeader, spill.data(), length, got) !=
            dos_codes::kOk ||
        got != length) {
      spill.clear();
      return false;
    }
    text = spill;
  }
  // dBase IV and 7 may end a text early with their end marks.
  if (memo.kind == MemoKind::Dbt4) {
    const size_t end = text.find_first_of(std::string_view("\x1A\x1F", 2));
    if (end != std::string_view::npos) text = text.substr(0, end);
  }
  return true;
}

uint16_t AppendMemo(MemoFile& memo, std::string_view text, uint32_t& block) {
  block = 0;
  if (!memo.open || memo.kind == MemoKind::None) return dos_codes::kInvalidHandle;
  const size_t head = memo.kind == MemoKind::Dbt3 ? 0 : kBlockHeader;
  // dBase III's end marks; a dBase IV block keeps room for its pad after the text, which
  // readers take as its end.
  const size_t tail = memo.kind == MemoKind::Fpt ? 0 : 2;
  const uint64_t blocks = BlocksFor(head + text.size() + tail, memo.blockSize);
  const uint64_t bytes = blocks * memo.blockSize;
  // Block numbers are 32 bits: a file that would need more is as full as a disk.
  if (uint64_t{memo.nextBlock} + blocks > UINT32_MAX) return dos_codes::kDiskFull;
  if (memo.windowBytes > 0 && memo.windowBytes + bytes > kMostWindow) {
    if (const uint16_t error = WriteWindow(memo)) return error;
  }
  if (memo.windowBytes == 0) memo.windowStart = uint64_t{memo.nextBlock} * memo.blockSize;
  if (memo.window.size() < memo.windowBytes + bytes) memo.window.resize(memo.windowBytes + bytes);
  char* out = memo.window.data() + memo.windowBytes;
  std::memset(out, memo.kind == MemoKind::Dbt4 ? kDbt4Pad : '\0', bytes);
  switch (memo.kind) {
    case MemoKind::Dbt3:
      out[text.size()] = kTextEnd;
      out[text.size() + 1] = kTextEnd;
      break;
    case MemoKind::Dbt4:
      out[0] = '\xFF';
      out[1] = '\xFF';
      out[2] = '\x08';
      out[3] = '\0';
      PutLittle32(out + 4, static_cast<uint32_t>(text.size() + kBlockHeader));
      break;
    case MemoKind::Fpt:
      PutBig32(out, kFptText);
      PutBig32(out + 4, static_cast<uint32_t>(text.size()));
      break;
    case MemoKind::None: break;
  }
  std::memcpy(out + head, text.data(), text.size());
  memo.windowBytes += static_cast<uint32_t>(bytes);
  block = memo.nextBlock;
  memo.nextBlock += static_cast<uint32_t>(blocks);
  return dos_codes::kOk;
}

uint16_t FinishMemo(MemoFile& memo) {
  if (!memo.open) return dos_codes::kOk;
  if (const uint16_t error = WriteWindow(memo)) return error;
  char next[4];
  if (memo.kind == MemoKind::Fpt) {
    PutBig32(next, memo.nextBlock);
  } else {
    PutLittle32(next, memo.nextBlock);
  }
  uint32_t put = 0;
  if (const uint16_t error = memo.files->Write(memo.handle, 0, next, sizeof next, put))
    return error;
  return put < sizeof next ? dos_codes::kDiskFull : dos_codes::kOk;
}

void CloseMemo(MemoFile& memo) {
  if (memo.open) memo.files->Close(memo.handle);
  memo.open = false;
  EmptyWindow(memo);
}

uint32_t MemoBlock(const char* value, size_t width) {
  if (width == 4) return Little32(reinterpret_cast<const uint8_t*>(value));
  uint32_t block = 0;
  if (BlockInWord(value, width, block)) return block;
  uint64_t digits = 0;
  for (size_t i = 0; i < width; ++i) {
    const char c = value[i];
    if (c >= '0' && c <= '9') {
      digits = digits * 10 + static_cast<uint64_t>(c - '0');
      if (digits > UINT32_MAX) return 0;
    } else if (c != ' ' && c != '\0') {
      return 0;
    }
  }
  return static_cast<uint32_t>(digits);
}

void PutMemoBlock(uint32_t block, char* value, size_t width) {
  if (width == 4) {
    PutLittle32(value, block);
    return;
  }
  for (size_t i = width; i-- > 0; block /= 10) {
    value[i] = block == 0 && i + 1 < width ? ' ' : static_cast<char>('0' + block % 10);
  }
}

}  // namespace dbase
