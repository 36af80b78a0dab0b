#pragma once
// Small tables for the loader's and the copier's tests: made as bytes on the spot, laid
// into FieldTable as the editor would leave it, and read back by python3-dbfread.
#include <cstdint>
#include <string>
#include <vector>

#include "driver/run_data.h"

namespace copier_testing {

struct Field {
  std::string name;
  char type = 'C';
  int width = 1;
  int places = 0;
};

struct Table {
  std::vector<Field> fields;
  std::vector<std::string> records;  // the deletion flag, then the values end to end
  uint8_t version = 0x03;
  int64_t count = -1;  // -1: as many as there are records
};

// One record: the flag, then each value cut or blank-padded to its field's width.
std::string Record(const std::vector<Field>& fields, const std::vector<std::string>& values,
                   char flag = ' ');
std::string Bytes(const Table& table);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// Row 1 "Deleted Fl", then one row per field; FieldCount follows.
void SetRows(driver::RunData& run, const std::vector<Field>& fields);

// What python3-dbfread makes of a table: "NAME:C:10:0 ..." on the first line, then every
// record that is not deleted with its raw values joined by "|", then "deleted N".
// With memo text, memo fields are read from the memo file instead of raw.
std::string DbfRead(const std::string& path, bool memoText = false);

// The names in a directory, sorted: for checking that nothing else was left behind.
std::vector<std::string> DirectoryNames(const std::string& path);

}  // namespace copier_testing
