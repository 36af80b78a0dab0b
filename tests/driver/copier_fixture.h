#pragma once
// Small tables for the loader's and the copier's tests: made as bytes on the spot, laid
// into FieldTable as the editor would leave it, and read back by python3-dbfread.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_data.h"
#include "tests/harness/dialect_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace copier_testing {

using harness::DirectoryNames;
using harness::Field;
using harness::LittleEndian;
using harness::Record;
using harness::RecordBytes;
using harness::SetRows;

struct Table {
  std::vector<Field> fields;
  std::vector<std::string> records;  // the deletion flag, then the values end to end
  uint8_t version = 0x03;
  int64_t count = -1;          // -1: as many as there are records
  uint8_t languageDriver = 0;  // byte 29: the code page
  int headerLength = -1;       // -1: the descriptors and the 0x0D
};

std::string Bytes(const Table& table);
using harness::ReadFile;
using harness::WriteFile;

// What python3-dbfread makes of a table, the deleted records counted.
inline std::string DbfRead(const std::string& path, bool memoText = false) {
  return harness::DbfRead(path, harness::DeletedShown::Count, memoText);
}

// Each peer reader (python3-dbfread, python3-dbf, dbfdump, ogrinfo) that reads the source
// table reads the target too, whatever values the save changed.
void ExpectPeersReadTheTarget(const std::string& sourcePath, const std::string& targetPath);

}  // namespace copier_testing
