#pragma once
// Tables of the later dialects built byte by byte, laid out as their own programs write
// them: any version byte, descriptor size and layout, field flags and autoincrement
// values, Visual FoxPro's backlink.
#include <cstdint>
#include <string>
#include <vector>

namespace harness {

struct DialectField {
  std::string name;
  char type;
  uint8_t width;
  uint8_t decimals = 0;
  uint8_t flags = 0;
  uint32_t autoNext = 0;
  uint8_t autoStep = 0;
};

struct DialectLayout {
  uint8_t version;
  int prefix = 32;
  int step = 32;
  int typeAt = 11, widthAt = 16, decimalsAt = 17;
  bool visual = false;  // displacement at 12, flags 18, next 19, step 23, 263-byte backlink
  bool seven = false;   // next autoincrement value at 40
  uint8_t tableFlags = 0;  // byte 28
  uint8_t codePage = 0;
  std::string languageName;  // dBase 7: at 32
};

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v);

// The whole file, dated as MemoryTableFiles dates a close (2024-02-29): the header, each
// record padded or cut to R, one 0x1A.
std::vector<uint8_t> DialectBytes(const DialectLayout& l, const std::vector<DialectField>& fields,
                                  const std::vector<std::string>& records);

}  // namespace harness
