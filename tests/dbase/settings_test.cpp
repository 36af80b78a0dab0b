// DBPOOL, DBHEAP and DBFILES: the open-table limit and the pool that holds each table's
// pages, with values that are not numbers or out of range.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "dbase/memory_table_files.h"
#include "dbase/table_kit.h"
#include "dbase/table_status.h"
#include "tests/harness/table_bytes.h"

namespace dbase {
namespace {

using harness::Bytes;
using harness::FieldBytes;
using harness::ThreeTable;

// A table of R = 4096: every table of it needs 4096 bytes, eight pages, of the pool.
std::vector<uint8_t> WideTable() {
  ThreeTable table;
  for (int i = 0; i < 16; ++i) table.fields.push_back({"F" + std::to_string(i), 'C', 255, 0});
  table.fields.push_back({"LAST", 'C', 15, 0});
  return Bytes(table);
}

// How many tables open at once before a status other than 0, and that status.
std::pair<int, int16_t> OpenUntilRefused(const std::map<std::string, std::string>& environment,
                                         const std::vector<uint8_t>& bytes) {
  MemoryTableFiles files;
  files.environment = environment;
  files.files["T.DBF"] = bytes;
  TableKit kit(files);
  for (int opened = 0; opened < 300; ++opened) {
    int16_t handle = 0, status = -1, version = 0;
    OpenTable(kit, handle, status, "T", version, 0);
    if (status != kStatusOk) return {opened, status};
  }
  return {300, kStatusOk};
}

// A table read or appended to in order takes a window beside the pool and gives its
// pages back: the pool then holds as many other tables as if it were not open, and its
// close gives back nothing it did not hold.
TEST(Settings, AStreamedTableGivesItsPagesBackToThePool) {
  MemoryTableFiles files;
  files.environment = {{"DBPOOL", "8"}};
  files.files["T.DBF"] = WideTable();
  TableKit kit(files);
  int16_t streamed = 0, status = -1, version = 0;
  OpenTable(kit, streamed, status, "T", version, 0);
  StreamRecords(kit, streamed, status, 10);
  ASSERT_EQ(status, kStatusOk);
  std::vector<int16_t> others;
  for (int16_t handle = 0; others.size() < 10; others.push_back(handle)) {
    OpenTable(kit, handle, status, "T", version, 0);
    if (status != kStatusOk) break;
  }
  EXPECT_EQ(status, kPoolFull);
  EXPECT_EQ(others.size(), 2u);
  CloseTable(kit, streamed, status, 1);
  int16_t handle = 0;
  OpenTable(kit, handle, status, "T", version, 0);
  EXPECT_EQ(status, kPoolFull);
  CloseTable(kit, others[0], status, 1);
  OpenTable(kit, handle, status, "T", version, 0);
  EXPECT_EQ(status, kStatusOk);
}

struct SettingCase {
  std::map<std::string, std::string> environment;
  int tables;
  int16_t status;
};

TEST(Settings, DbFilesLessFiveTablesOpenAtOnce) {
  const SettingCase cases[] = {
      {{}, 15, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "20"}}, 15, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "7"}}, 2, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", " 12 "}}, 7, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "6"}}, 2, dos_codes::kTooManyOpenFiles},  // at least 7: a save's two
      {{{"DBFILES", "3"}}, 2, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "-40"}}, 2, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "255"}, {"DBPOOL", "560"}}, 250, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "99999999999999999999"}, {"DBPOOL", "560"}}, 250, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "255"}}, 128, kPoolFull},  // a page each fills 64 KB
      {{{"DBFILES", "lots"}}, 15, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "12x"}}, 15, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", ""}}, 15, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "-"}}, 15, dos_codes::kTooManyOpenFiles},
      {{{"DBFILES", "255"}, {"DBPOOL", "x"}}, 128, kPoolFull},
  };
  const std::vector<uint8_t> small = Bytes(harness::SmallTable());
  for (const SettingCase& c : cases) {
    std::string trace;
    for (const auto& [name, value] : c.environment) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(OpenUntilRefused(c.environment, small), std::make_pair(c.tables, c.status));
  }
}

// A table of R = 4096 takes eight pages whatever the pool, so a small pool holds a known
// number of them; a value out of range must act as its bound, one that is not a number
// as the default.
TEST(Settings, PoolHoldsThePagesOfEveryOpenTable) {
  const std::vector<uint8_t> wide = WideTable();
  EXPECT_EQ(OpenUntilRefused({{"DBPOOL", "8"}}, wide), std::make_pair(2, kPoolFull));
  EXPECT_EQ(OpenUntilRefused({{"DBPOOL", "12"}}, wide), std::make_pair(3, kPoolFull));
  // DBHEAP is held to 552, leaving the pool its 8 KB at least.
  EXPECT_EQ(OpenUntilRefused({{"DBHEAP", "9999"}}, wide), std::make_pair(2, kPoolFull));

  const std::pair<std::map<std::string, std::string>, std::map<std::string, std::string>> same[] = {
      {{{"DBPOOL", "0"}}, {{"DBPOOL", "8"}}},
      {{{"DBPOOL", "-1"}}, {{"DBPOOL", "8"}}},
      {{{"DBPOOL", "junk"}}, {}},
      {{{"DBPOOL", "64"}}, {}},
      {{{"DBHEAP", "junk"}}, {}},
      {{{"DBPOOL", "100000"}, {"DBFILES", "255"}}, {{"DBPOOL", "560"}, {"DBFILES", "255"}}},
      {{{"DBPOOL", "560"}, {"DBHEAP", "60"}, {"DBFILES", "255"}},
       {{"DBPOOL", "500"}, {"DBFILES", "255"}}},
  };
  for (const auto& [given, meant] : same) {
    std::string trace;
    for (const auto& [name, value] : given) trace += name + "=" + value + " ";
    SCOPED_TRACE(trace);
    EXPECT_EQ(OpenUntilRefused(given, wide), OpenUntilRefused(meant, wide));
  }
}

TEST(Settings, PagesComeBackAtClose) {
  MemoryTableFiles files;
  files.environment["DBPOOL"] = "8";
  files.files["T.DBF"] = WideTable();
  TableKit kit(files);
  for (int round = 0; round < 10; ++round) {
    int16_t first = 0, second = 0, status = -1, version = 0;
    OpenTable(kit, first, status, "T", version, 0);
    OpenTable(kit, second, status, "T", version, 0);
    ASSERT_EQ(status, kStatusOk) << round;
    CloseTable(kit, first, status, 1);
    CloseTable(kit, second, status, 1);
  }
}

TEST(Settings, AreReadOnceAtTheFirstOperation) {
  MemoryTableFiles files;
  files.files["T.DBF"] = Bytes(harness::SmallTable());
  files.environment["DBFILES"] = "7";
  TableKit kit(files);
  int16_t handle = 0, second = 0, other = 0, status = -1, version = 0;
  OpenTable(kit, handle, status, "T", version, 0);
  ASSERT_EQ(status, kStatusOk);
  OpenTable(kit, second, status, "T", version, 0);
  ASSERT_EQ(status, kStatusOk);
  files.environment["DBFILES"] = "255";
  OpenTable(kit, other, status, "T", version, 0);
  EXPECT_EQ(status, dos_codes::kTooManyOpenFiles);
}

}  // namespace
}  // namespace dbase
