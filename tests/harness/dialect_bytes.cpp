#include "tests/harness/dialect_bytes.h"

#include <cstring>

namespace harness {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

std::vector<uint8_t> DialectBytes(const DialectLayout& l, const std::vector<DialectField>& fields,
                                  const std::vector<std::string>& records) {
  const size_t end = static_cast<size_t>(l.prefix + l.step * static_cast<int>(fields.size()));
  const size_t h = end + 1 + (l.visual ? 263 : 0);
  uint32_t r = 1;
  for (const DialectField& f : fields) r += f.width;
  std::vector<uint8_t> b(h, 0);
  b[0] = l.version;
  b[1] = 124;
  b[2] = 2;
  b[3] = 29;
  Put32(b, 4, static_cast<uint32_t>(records.size()));
  b[8] = static_cast<uint8_t>(h);
  b[9] = static_cast<uint8_t>(h >> 8);
  b[10] = static_cast<uint8_t>(r);
  b[11] = static_cast<uint8_t>(r >> 8);
  b[28] = l.tableFlags;
  b[29] = l.codePage;
  std::memcpy(b.data() + 32, l.languageName.data(), l.languageName.size());
  uint32_t offset = 1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const DialectField& f = fields[i];
    const size_t at = static_cast<size_t>(l.prefix) + static_cast<size_t>(l.step) * i;
    std::memcpy(b.data() + at, f.name.data(), f.name.size());
    b[at + static_cast<size_t>(l.typeAt)] = static_cast<uint8_t>(f.type);
    b[at + static_cast<size_t>(l.widthAt)] = f.width;
    b[at + static_cast<size_t>(l.decimalsAt)] = f.decimals;
    if (l.visual) {
      Put32(b, at + 12, offset);
      b[at + 18] = f.flags;
      Put32(b, at + 19, f.autoNext);
      b[at + 23] = f.autoStep;
    }
    if (l.seven) Put32(b, at + 40, f.autoNext);
    offset += f.width;
  }
  b[end] = 0x0D;
  for (std::string record : records) {
    record.resize(r, ' ');
    b.insert(b.end(), record.begin(), record.end());
  }
  b.push_back(0x1A);
  return b;
}

}  // namespace harness
