#include "tests/driver/copier_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "driver/field_table.h"

namespace copier_testing {
namespace {

void Put(std::string& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string Bytes(const Table& table) {
  const size_t n = table.fields.size();
  const size_t headerLength = 32 + 32 * n + 1;
  size_t recordLength = 1;
  for (const Field& f : table.fields) recordLength += static_cast<size_t>(f.width);
  std::string bytes(headerLength, '\0');
  bytes[0] = static_cast<char>(table.version);
  bytes[1] = 124;
  bytes[2] = 2;
  bytes[3] = 29;
  Put(bytes, 4, table.count < 0 ? table.records.size() : static_cast<uint64_t>(table.count), 4);
  Put(bytes, 8, headerLength, 2);
  Put(bytes, 10, recordLength, 2);
  for (size_t i = 0; i < n; ++i) {
    const Field& f = table.fields[i];
    bytes.replace(32 + 32 * i, std::min<size_t>(f.name.size(), 10), f.name, 0, 10);
    bytes[32 + 32 * i + 11] = f.type;
    bytes[32 + 32 * i + 16] = static_cast<char>(f.width);
    bytes[32 + 32 * i + 17] = static_cast<char>(f.places);
  }
  bytes[headerLength - 1] = 0x0D;
  for (std::string record : table.records) {
    record.resize(recordLength, ' ');
    bytes += record;
  }
  bytes += '\x1A';
  return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace copier_testing
