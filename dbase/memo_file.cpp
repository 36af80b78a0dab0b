#include "dbase/memo_file.h"

#include <algorithm>
#include <cstring>

#include "dos_codes/dos_codes.h"

namespace dbase {
namespace {

constexpr uint32_t kDbtBlock = 512;
constexpr uint32_t kFptBlock = 64;  // FoxPro's own default
constexpr uint32_t kHeaderBytes = 512;
// dBase III ends a text with two of these; dBase IV pads a block with 0x1F after it.
constexpr char kTextEnd = '\x1A';
constexpr char kDbt4Pad = '\x1F';
// A block of dBase IV and 7 starts FF FF 08 00, then the length with these 8 bytes.
constexpr uint32_t kBlockHeader = 8;
// dBase III's texts are read this many bytes at a time until their end mark.
constexpr uint32_t kReadStep = 4096;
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

// Reads exactly `count` bytes at `offset` into the scratch from `at` on.
bool ReadAt(MemoFile& memo, uint64_t offset, size_t at, uint32_t count, uint32_t& done) {
  if (memo.scratch.size() < at + count) memo.scratch.resize(at + count);
  return memo.files->Read(memo.handle, offset, memo.scratch.data() + at, count, done) ==
         dos_codes::kOk;
}

}  // namespace

uint16_t OpenMemo(TableFiles& files, const std::string& name, MemoKind kind, MemoFile& memo) {
  CloseMemo(memo);
  memo.files = &files;
  memo.kind = kind;
  memo.blockSize = DefaultBlock(kind);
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
  memo.handle = handle;
  memo.open = true;
  memo.nextBlock =
      static_cast<uint32_t>(BlocksFor(std::max<uint64_t>(size, kHeaderBytes), memo.blockSize));
  memo.appendFrom = uint64_t{memo.nextBlock} * memo.blockSize;
}

bool ReadMemo(MemoFile& memo, uint32_t block, std::string& text) {
  text.clear();
  if (!memo.open || block == 0) return false;
  const uint64_t offset = uint64_t{block} * memo.blockSize;
  uint32_t got = 0;
  if (memo.kind == MemoKind::Dbt3) {
    for (uint64_t at = offset;; at += got) {
      if (!ReadAt(memo, at, 0, kReadStep, got)) return false;
      const char* begin = memo.scratch.data();
      const char* end = static_cast<const char*>(std::memchr(begin, kTextEnd, got));
      text.append(begin, end != nullptr ? static_cast<size_t>(end - begin) : got);
      if (end != nullptr) return true;
      if (got < kReadStep) return !text.empty();  // a last text without its end mark
    }
  }
  if (!ReadAt(memo, offset, 0, kBlockHeader, got) || got < kBlockHeader) return false;
  const auto* head = reinterpret_cast<const uint8_t*>(memo.scratch.data());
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
  text.resize(length);
  if (length == 0) return true;
  if (memo.files->Read(memo.handle, offset + kBlockHeader, text.data(), length, got) !=
          dos_codes::kOk ||
      got != length) {
    text.clear();
    return false;
  }
  // dBase IV and 7 may end a text early with their end marks.
  if (memo.kind == MemoKind::Dbt4) {
    const size_t end = text.find_first_of(std::string_view("\x1A\x1F", 2));
    if (end != std::string::npos) text.resize(end);
  }
  return true;
}

uint16_t AppendMemo(MemoFile& memo, std::string_view text, uint32_t& block) {
  block = 0;
  if (!memo.open) return dos_codes::kInvalidHandle;
  const size_t head = memo.kind == MemoKind::Dbt3 ? 0 : kBlockHeader;
  // dBase III's end marks; a dBase IV block keeps room for its pad after the text, which
  // readers take as its end.
  const size_t tail = memo.kind == MemoKind::Fpt ? 0 : 2;
  const size_t bytes = BlocksFor(head + text.size() + tail, memo.blockSize) * memo.blockSize;
  memo.scratch.assign(bytes, memo.kind == MemoKind::Dbt4 ? kDbt4Pad : '\0');
  char* out = memo.scratch.data();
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
    case MemoKind::None: return dos_codes::kInvalidHandle;
  }
  std::memcpy(out + head, text.data(), text.size());
  // Block numbers are 32 bits: a file that would need more is as full as a disk.
  if (uint64_t{memo.nextBlock} + bytes / memo.blockSize > UINT32_MAX) return dos_codes::kDiskFull;
  uint32_t put = 0;
  const uint64_t offset = uint64_t{memo.nextBlock} * memo.blockSize;
  if (const uint16_t error =
          memo.files->Write(memo.handle, offset, out, static_cast<uint32_t>(bytes), put))
    return error;
  if (put < bytes) return dos_codes::kDiskFull;
  block = memo.nextBlock;
  memo.nextBlock += static_cast<uint32_t>(bytes / memo.blockSize);
  return dos_codes::kOk;
}

uint16_t FinishMemo(MemoFile& memo) {
  if (!memo.open) return dos_codes::kOk;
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
}

uint32_t MemoBlock(const char* value, size_t width) {
  if (width == 4) return Little32(reinterpret_cast<const uint8_t*>(value));
  uint64_t block = 0;
  for (size_t i = 0; i < width; ++i) {
    const char c = value[i];
    if (c >= '0' && c <= '9') {
      block = block * 10 + static_cast<uint64_t>(c - '0');
      if (block > UINT32_MAX) return 0;
    } else if (c != ' ' && c != '\0') {
      return 0;
    }
  }
  return static_cast<uint32_t>(block);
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
