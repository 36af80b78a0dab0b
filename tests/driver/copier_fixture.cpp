#include "tests/driver/copier_fixture.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/field_table.h"

namespace copier_testing {
namespace {

void Put(std::string& bytes, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

std::string Record(const std::vector<Field>& fields, const std::vector<std::string>& values,
                   char flag) {
  std::string record(1, flag);
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string value = i < values.size() ? values[i] : "";
    value.resize(static_cast<size_t>(fields[i].width), ' ');
    record += value;
  }
  return record;
}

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

void SetRows(driver::RunData& run, const std::vector<Field>& fields) {
  run.FieldTable = {};
  driver::SetRowName(run.FieldTable[1], "Deleted Fl");
  driver::SetRowType(run.FieldTable[1], 'C');
  driver::SetRowWidth(run.FieldTable[1], 1);
  for (size_t i = 0; i < fields.size(); ++i) {
    driver::FieldRow& row = run.FieldTable[i + 2];
    driver::SetRowName(row, fields[i].name);
    driver::SetRowType(row, static_cast<uint8_t>(fields[i].type));
    driver::SetRowWidth(row, static_cast<uint8_t>(fields[i].width));
    driver::SetRowPlaces(row, static_cast<uint8_t>(fields[i].places));
  }
  run.FieldCount = static_cast<int16_t>(fields.size() + 1);
}

std::string DbfRead(const std::string& path, bool memoText) {
  // Passed with -c in single quotes, so the script itself uses double quotes only.
  static const char kScript[] =
      "import sys, dbfread\n"
      "memo = sys.argv[2] == \"1\"\n"
      "t = dbfread.DBF(sys.argv[1], raw=not memo, ignore_missing_memofile=not memo)\n"
      "show = lambda v: v.decode(\"latin-1\") if isinstance(v, bytes) else str(v)\n"
      "print(\" \".join(\"%s:%s:%d:%d\" % (f.name, f.type, f.length, f.decimal_count) for f in t.fields))\n"
      "for r in t: print(\"|\".join(show(v) for v in r.values()))\n"
      "print(\"deleted\", len(list(t.deleted)))\n";
  const std::string command = std::string("/usr/bin/python3 -c '") + kScript + "' '" + path +
                              "' " + (memoText ? "1" : "0") + " 2>&1";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

std::vector<std::string> DirectoryNames(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace copier_testing
