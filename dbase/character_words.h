#pragma once
// Eight characters of a record in one 64-bit word, the first in its lowest byte, and the
// class of each of them at once: for the work a copy does on every value of a kind that
// dBase lays out as blanks and digits (a number, a memo's block number). The classes hold
// for a word of 7-bit characters: no byte's sum or difference then reaches into the next.
#include <bit>
#include <cstdint>
#include <cstring>

namespace dbase {

inline constexpr uint64_t kHighBits = 0x8080808080808080u;

// A word whose every byte is `c`.
constexpr uint64_t EveryByte(uint8_t c) { return 0x0101010101010101u * c; }

inline uint64_t LoadEight(const char* at) {
  uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

inline void StoreEight(char* at, uint64_t word) {
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  std::memcpy(at, &word, sizeof word);
}

// The high bit of each byte that is a digit.
constexpr uint64_t DigitBytes(uint64_t word) {
  return ((word | kHighBits) - EveryByte('0')) & ~(word + EveryByte(0x7F - '9')) & kHighBits;
}

// The high bit of each byte that is `c`.
constexpr uint64_t BytesOf(uint64_t word, char c) {
  const uint64_t x = word ^ EveryByte(static_cast<uint8_t>(c));
  return ~(((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

}  // namespace dbase
