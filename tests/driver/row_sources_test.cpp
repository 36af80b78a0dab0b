// Which source field each row of a save takes its values from: its own field while its
// name is as the load laid it, else the field of the name it holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/field_load.h"
#include "driver/row_sources.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::Field;
using copier_testing::Record;
using copier_testing::Table;

struct RowSources : ::testing::Test {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};

  void Load(const Table& table) {
    copier_testing::WriteFile("OLD.DBF", copier_testing::Bytes(table));
    int16_t status = -1;
    driver::LoadFieldTable(run, "OLD.DBF", status);
    ASSERT_EQ(status, 0);
  }
  void Rename(int row, const std::string& name) {
    driver::SetRowName(run.FieldTable[static_cast<size_t>(row)], name);
  }
  std::vector<int> Sources() {
    driver::ResolveRowSources(run);
    std::vector<int> sources;
    for (int r = 2; r <= run.FieldCount; ++r) sources.push_back(run.RowSource[r]);
    return sources;
  }
};

const Table kFour{
    {{"CODE", 'C', 4, 0}, {"qty", 'N', 5, 0}, {"NOTE", 'C', 6, 0}, {"Qty", 'N', 5, 0}}, {}};

TEST_F(RowSources, TheLoadGivesEachRowItsField) {
  Load(kFour);
  EXPECT_EQ(run.RowOrigin[1], 0);
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(run.RowOrigin[r], r - 1) << r;
  EXPECT_EQ(run.RowOrigin[6], 0);
  EXPECT_EQ(Sources(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RowSources, ATypedNameTakesTheFieldOfThatName) {
  struct Case {
    const char* what;
    int row;
    const char* name;
    int source;
  };
  const Case cases[] = {
      {"another field's name", 2, "NOTE", 3},
      {"a field's stored spelling before one in another case", 4, "Qty", 4},
      {"a name of no field", 3, "PRICE", 0},
      {"in any case, the first such field", 4, "QTY", 2},
      {"the row's own name typed back in another case", 2, "code", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(kFour);
    Rename(c.row, c.name);
    std::vector<int> expected{1, 2, 3, 4};
    expected[static_cast<size_t>(c.row - 2)] = c.source;
    EXPECT_EQ(Sources(), expected);
  }
}

TEST_F(RowSources, TwoFieldsOfOneNameEachKeepTheirOwn) {
  Load({{{"CODE", 'C', 4, 0}, {"CODE", 'C', 4, 0}}, {}});
  EXPECT_EQ(Sources(), (std::vector<int>{1, 2}));
  // Typed into a new row, the name is the first field's.
  run.RowOrigin[3] = 0;
  EXPECT_EQ(Sources(), (std::vector<int>{1, 1}));
}

TEST_F(RowSources, ARowWithoutOriginGoesByItsName) {
  copier_testing::SetRows(run, {{"NOTE", 'C', 6, 0}, {"NEW", 'C', 3, 0}});
  copier_testing::WriteFile("OLD.DBF", copier_testing::Bytes(kFour));
  harness::LoadSourceFields(run, "OLD.DBF");
  EXPECT_EQ(Sources(), (std::vector<int>{3, 0}));
}

// Swapped names swap the values: each row takes the field of the name it now holds.
TEST_F(RowSources, ASaveOfSwappedNamesSwapsTheValues) {
  const std::vector<Field> fields{{"LEFT", 'C', 3, 0}, {"RIGHT", 'C', 3, 0}};
  Load({fields, {Record(fields, {"abc", "xyz"})}});
  Rename(2, "RIGHT");
  Rename(3, "LEFT");
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
  EXPECT_EQ(copier_testing::DbfRead(dir.path() + "/NEW.DBF"),
            "RIGHT:C:3:0 LEFT:C:3:0\nxyz|abc\ndeleted 0\n");
}

}  // namespace
