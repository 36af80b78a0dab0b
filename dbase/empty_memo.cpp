/*
 * Builds the bytes of a memo file that holds no texts: a zeroed header block, with the next free
 * block and, for two of the kinds, the block size filled in.
 */
#include "dbase/empty_memo.h"

namespace dbase {
namespace {

constexpr size_t kHeaderBlock = 512;
constexpr uint32_t kFptBlock = 64;  // FoxPro's own default block size

void Put32Little(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put32Big(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * (3 - i)));
}

}  // namespace

std::vector<uint8_t> EmptyMemoFile(MemoKind kind) {
  if (kind == MemoKind::None) return {};
  std::vector<uint8_t> bytes(kHeaderBlock, 0);
  switch (kind) {
    case MemoKind::Dbt3: Put32Little(bytes.data(), 1); break;
    case MemoKind::Dbt4:
      Put32Little(bytes.data(), 1);
      // Low byte first: 512 is 0x0200, so these bytes become 0x00 and 0x02.
      bytes[20] = kHeaderBlock & 0xFF;
      bytes[21] = kHeaderBlock >> 8;
      break;
    case MemoKind::Fpt:
      // 512 / 64 = 8: the header takes up blocks 0 to 7.
      Put32Big(bytes.data(), kHeaderBlock / kFptBlock);
      bytes[6] = kFptBlock >> 8;
      bytes[7] = kFptBlock & 0xFF;
      break;
    case MemoKind::None: break;
  }
  return bytes;
}

}  // namespace dbase
