#include "tests/driver/copier_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "driver/field_table.h"
#include "tests/harness/table_bytes.h"

namespace copier_testing {

std::string Bytes(const Table& table) {
  harness::ThreeTable bytes;
  bytes.version = table.version;
  for (const Field& f : table.fields) {
    bytes.fields.push_back({f.name, f.type, static_cast<uint8_t>(f.width), static_cast<uint8_t>(f.places)});
  }
  bytes.count = static_cast<uint32_t>(table.count < 0 ? static_cast<int64_t>(table.records.size()) : table.count);
  bytes.records = table.records;
  bytes.headerLength = table.headerLength;
  std::vector<uint8_t> file = harness::Bytes(bytes);
  file[29] = table.languageDriver;
  return std::string(file.begin(), file.end());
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

std::string LittleEndian(uint64_t value, size_t n) {
  std::string bytes(n, '\0');
  for (size_t i = 0; i < n; ++i, value >>= 8) bytes[i] = static_cast<char>(value & 0xFF);
  return bytes;
}

std::string RecordBytes(const std::string& file) {
  const auto byte = [&file](size_t at) { return static_cast<uint8_t>(file.at(at)); };
  const size_t header = byte(8) | byte(9) << 8;
  const size_t length = byte(10) | byte(11) << 8;
  const size_t count = byte(4) | byte(5) << 8 | byte(6) << 16 | static_cast<size_t>(byte(7)) << 24;
  return file.substr(header, length * count);
}

}  // namespace copier_testing
