// The files beside a table that a save leaves as they are: its index files, found by their
// names or their keys and told in one line, and a shapefile's.
#include "driver/sidecar_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/field_load.h"
#include "pc/keys.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/table_bytes.h"
#include "tests/harness/table_fixture.h"
#include "tests/harness/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

// An index file's first bytes with its key expression where its kind keeps it.
std::string IndexWithKey(size_t keyAt, const std::string& key) {
  std::string bytes(512, '\0');
  bytes.replace(keyAt, key.size(), key);
  return bytes;
}

TEST(SidecarFiles, TheOriginalsIndexFilesByTheirNameOrTheirKey) {
  harness::TempDir dir;
  const std::vector<uint8_t> table = harness::Bytes(harness::SmallTable());  // NAME, QTY
  dir.Write("Stock.dbf", std::string(table.begin(), table.end()));
  // Production indexes go by the table's base name alone, in any case.
  dir.Write("STOCK.MDX", "");
  dir.Write("stock.cdx", "");
  dir.Write("OTHER.MDX", IndexWithKey(24, "NAME"));
  // Single indexes by their base name, or by a key that names a field of the table.
  dir.Write("stock.ntx", "");
  dir.Write("byname.ndx", IndexWithKey(24, "UPPER(NAME)+STR(QTY,5)"));
  dir.Write("BYQTY.NTX", IndexWithKey(22, "STOCK->QTY"));
  dir.Write("qty.idx", IndexWithKey(16, "qty"));
  dir.Write("names.ndx", IndexWithKey(24, "NAMES"));  // another table's field
  dir.Write("short.ndx", "UPPER(NAME)");              // no key where one is kept
  dir.Write("stock.dbt", "");
  harness::ScriptedPc pc;
  driver::RunData run(pc.machine);
  int16_t status = -1;
  driver::LoadFieldTable(run, "STOCK", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(driver::OriginalIndexFiles(run, "STOCK"),
            (Names{"BYQTY.NTX", "STOCK.MDX", "byname.ndx", "qty.idx", "stock.cdx", "stock.ntx"}));
}

// Every index file is named, as many as the width lets the line name, the rest counted.
TEST(SidecarFiles, TheLineNamesEachIndexFileNotRebuilt) {
  const struct {
    Names files;
    size_t width;
    const char* line;
  } cases[] = {
      {{}, 0, ""},
      {{"PEOPLE.MDX"}, 70, "Note:  PEOPLE.MDX not rebuilt: rebuild it before use."},
      {{"PEOPLE.MDX", "BYNAME.NDX"},
       0,
       "Note:  PEOPLE.MDX, BYNAME.NDX not rebuilt: rebuild them before use."},
      {{"PEOPLE.MDX", "BYNAME.NDX", "BYCITY.NDX"},
       70,
       "Note:  PEOPLE.MDX and 2 more not rebuilt: rebuild them before use."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(driver::IndexNotRebuilt(c.files, c.width), c.line);
  }
}

// A save that wrote its table says the line after its note, on the message line with a beep,
// and keeps it whole for the run without the editor; a save that wrote nothing says none.
TEST(SidecarFiles, ASaveTellsTheOriginalsIndexFilesItDidNotRebuild) {
  harness::TempDir dir;
  const std::vector<uint8_t> table = harness::Bytes(harness::SmallTable());
  dir.Write("OLD.DBF", std::string(table.begin(), table.end()));
  dir.Write("OLD.MDX", "");
  dir.Write("by_name.ndx", IndexWithKey(24, "NAME"));
  const struct {
    driver::SaveCommit commit;
    const char* line;
  } cases[] = {
      {driver::SaveCommit::Always,
       "Note:  OLD.MDX, by_name.ndx not rebuilt: rebuild them before use."},
      {driver::SaveCommit::Never, ""},
  };
  for (const auto& c : cases) {
    harness::ScriptedPc pc;
    driver::RunData run(pc.machine);
    run.Commit = c.commit;
    harness::SetRows(run, {{"NAME", 'C', 10, 0}, {"QTY", 'N', 5, 0}});
    if (*c.line != '\0') pc.Type(pc::kKeyEnter);
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
    EXPECT_FALSE(run.LastSave.Failed());
    EXPECT_EQ(run.IndexNote, c.line);
    EXPECT_EQ(driver::Trim(run.MessageLine), c.line);
    EXPECT_EQ(pc.Beeps(), *c.line != '\0' ? 1 : 0);
    EXPECT_EQ(pc.KeysLeft(), 0u);
  }
  EXPECT_EQ(dir.Read("OLD.MDX"), "");
}

// Beside many other files, a save reads the directory once: its checks, its lock and
// temporary files, the commit and the line of index files all find their names in it.
TEST(SidecarFiles, ASaveBesideManyFilesReadsTheirDirectoryOnce) {
  harness::TempDir dir;
  const std::vector<uint8_t> table = harness::Bytes(harness::SmallTable());
  dir.Write("OLD.DBF", std::string(table.begin(), table.end()));
  dir.Write("old.mdx", "");
  for (int i = 0; i < 2000; ++i) dir.Write("F" + std::to_string(i) + ".TXT", "");
  harness::ScriptedPc pc;
  driver::RunData run(pc.machine);
  harness::SetRows(run, {{"NAME", 'C', 12, 0}, {"QTY", 'N', 5, 0}});
  pc.Type(pc::kKeyEnter);
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
  EXPECT_FALSE(run.LastSave.Failed());
  EXPECT_EQ(run.IndexNote, "Note:  old.mdx not rebuilt: rebuild it before use.");
  EXPECT_TRUE(dir.Exists("NEW.DBF"));
  EXPECT_EQ(pc.machine.dos.listings.readings, 1u);
}

TEST(SidecarFiles, AShapefileBesideTheTableOfItsBaseName) {
  harness::TempDir dir;
  dir.Write("roads.dbf", "");
  dir.Write("Roads.Shp", "");
  dir.Write("rivers.dbf", "");
  dir.Write("rivers.shx", "");
  harness::ScriptedPc pc;
  driver::RunData run(pc.machine);
  EXPECT_TRUE(driver::BesideAShapefile(run, "ROADS"));
  EXPECT_TRUE(driver::BesideAShapefile(run, "ROADS.DBF"));
  EXPECT_FALSE(driver::BesideAShapefile(run, "RIVERS.DBF"));
}

}  // namespace
