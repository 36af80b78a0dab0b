/*
 * Turns a Table description into the bytes of a table file, and runs a script of outside readers
 * over a source and its saved copy. The bytes stay in memory until a test writes them; the check
 * takes paths.
 */
#include "tests/driver/copier_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "driver/field_table.h"
#include "tests/harness/shell.h"
#include "tests/harness/table_bytes.h"

namespace copier_testing {

std::string Bytes(const Table& table) {
  harness::ThreeTable bytes;
  bytes.version = table.version;
  for (const Field& f : table.fields) {
    bytes.fields.push_back(
        {f.name, f.type, static_cast<uint8_t>(f.width), static_cast<uint8_t>(f.places)});
  }
  // A negative count becomes the number of records; any other is kept, so two records with count 5
  // give a header that says 5.
  bytes.count = static_cast<uint32_t>(table.count < 0 ? static_cast<int64_t>(table.records.size())
                                                      : table.count);
  bytes.records = table.records;
  bytes.headerLength = table.headerLength;
  std::vector<uint8_t> file = harness::Bytes(bytes);
  file[29] = table.languageDriver;
  return std::string(file.begin(), file.end());
}

void ExpectPeersReadTheTarget(const std::string& sourcePath, const std::string& targetPath) {
  std::string out;
  // Joining stderr to the output lets the loop below see a Python traceback.
  harness::RunCommand(std::string("/usr/bin/python3 ") + FLDCOPY_PEER_SCRIPT + " " +
                          harness::ShellQuoted(sourcePath) + " " +
                          harness::ShellQuoted(targetPath) + " 2>&1",
                      out);
  size_t lines = 0;
  for (size_t at = 0; at < out.size(); ++lines) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    EXPECT_EQ(line.find("not the target"), std::string::npos) << line;
    EXPECT_EQ(line.find("Traceback"), std::string::npos) << out;
    at = end == std::string::npos ? out.size() : end + 1;
  }
  // Empty output skips the loop and its checks; only this count fails it.
  EXPECT_EQ(lines, 4u) << out;
}

}  // namespace copier_testing
