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
    bytes.fields.push_back(
        {f.name, f.type, static_cast<uint8_t>(f.width), static_cast<uint8_t>(f.places)});
  }
  bytes.count = static_cast<uint32_t>(table.count < 0 ? static_cast<int64_t>(table.records.size())
                                                      : table.count);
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

}  // namespace copier_testing
