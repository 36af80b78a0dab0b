// A Visual FoxPro table saved in its own dialect: unchanged byte for byte, then with its
// binary fields converted by meaning; read back by python3-dbfread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "driver/field_load.h"
#include "driver/record_copier.h"
#include "pc/keys.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::LittleEndian;
using copier_testing::ReadFile;
using copier_testing::RecordBytes;

struct VisualFoxProCopy : ::testing::Test {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};

  // NAME C 6 (nullable), QTY I, PRICE Y, WHEN T, AMOUNT N 8,2, and the kit's _NullFlags.
  void WriteSource() {
    dbase::TableKit& kit = run.kit;
    int16_t handle = 0, status = 0, version = 3, position = 0;
    dbase::OpenTable(kit, handle, status, "OLD.DBF", version, 1);
    dbase::TableTraits traits;
    traits.versionByte = 0x30;
    traits.languageDriver = 0x03;
    dbase::SetTableTraits(kit, handle, status, traits);
    const struct {
      const char* name;
      const char* type;
      int16_t width, places;
    } fields[] = {{"NAME", "C", 6, 0},
                  {"QTY", "I", 4, 0},
                  {"PRICE", "Y", 8, 0},
                  {"WHEN", "T", 8, 0},
                  {"AMOUNT", "N", 8, 2}};
    for (const auto& f : fields) {
      position = 0;
      dbase::AddField(kit, handle, status, position, f.name, f.type, f.width, f.places);
      ASSERT_EQ(status, 0) << f.name;
    }
    dbase::FieldTraits nullable;
    nullable.flags = dbase::kFieldNullable;
    dbase::SetFieldTraits(kit, handle, status, 1, nullable);
    dbase::FinishCreate(kit, handle, status);
    ASSERT_EQ(status, 0);
    // Julian day 2460370 is 2024-02-29.
    const std::string when = LittleEndian(2460370, 4) + LittleEndian(49530000, 4);
    const std::string records[] = {
        " Ann   " + LittleEndian(42, 4) + LittleEndian(12345678, 8) + when + " 1234.50" + '\0',
        "*      " + LittleEndian(static_cast<uint32_t>(-7), 4) + LittleEndian(5000, 8) +
            std::string(8, '\0') + "   -0.25" + '\1',
    };
    for (const std::string& record : records) {
      int32_t number = 0;
      dbase::WriteRecord(kit, handle, status, number, record);
      ASSERT_EQ(status, 0);
    }
    dbase::CloseTable(kit, handle, status, 1);
    ASSERT_EQ(status, 0);
  }
};

TEST_F(VisualFoxProCopy, AnUnchangedSaveKeepsTheDialectAndTheRecords) {
  WriteSource();
  int16_t status = -1;
  driver::LoadFieldTable(run, "OLD.DBF", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(run.FieldCount, 6) << "the hidden _NullFlags is no row";
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
  EXPECT_EQ(run.MessageLine, std::string(70, ' '));
  const std::string source = ReadFile("OLD.DBF");
  const std::string target = ReadFile("NEW.DBF");
  EXPECT_EQ(RecordBytes(target), RecordBytes(source));
  EXPECT_EQ(target.substr(0, 1), source.substr(0, 1));
  EXPECT_EQ(target.at(29), 0x03);
  EXPECT_EQ(target.substr(32, 32 * 6 + 1 + 263), source.substr(32, 32 * 6 + 1 + 263))
      << "the same descriptors, flags and _NullFlags, and a zeroed backlink";
}

TEST_F(VisualFoxProCopy, BinaryFieldsConvertByMeaning) {
  WriteSource();
  int16_t status = -1;
  driver::LoadFieldTable(run, "OLD.DBF", status);
  ASSERT_EQ(status, 0);
  copier_testing::SetRows(run, {{"NAME", 'C', 8, 0},
                                {"QTY", 'N', 5, 0},
                                {"PRICE", 'N', 9, 2},
                                {"WHEN", 'D', 8, 0},
                                {"AMOUNT", 'I', 4, 0},
                                {"ADDED", 'I', 4, 0}});
  pc.Type(pc::kKeyEnter);  // the note's key
  harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
  // A date holds no time of day: the datetime that had one is told as cut.
  std::string note = "Note:  1 cut to fit (WHEN).";
  note.resize(70, ' ');
  EXPECT_EQ(run.MessageLine, note);
  // NAME keeps its null flag, so the target has _NullFlags too.
  using namespace std::string_literals;
  EXPECT_EQ(
      copier_testing::DbfRead(dir.path() + "/NEW.DBF", true),
      "NAME:C:8:0 QTY:N:5:0 PRICE:N:9:2 WHEN:D:8:0 AMOUNT:I:4:0 ADDED:I:4:0 _NullFlags:0:1:0\n"
      "Ann|42|1234.57|2024-02-29|1235|0|\0\n"
      "deleted 1\n"s);
  const std::string target = ReadFile("NEW.DBF");
  EXPECT_EQ(static_cast<uint8_t>(target.at(0)), 0x30);
}

// A Visual FoxPro varchar shorter than its field holds its length in the field's last
// byte, marked by its bit in _NullFlags. A V field whose width changes keeps its value:
// the length moves to the new last byte (its bit set while the value is shorter than the
// field), and a value cut to a narrower field fills it, without the bit.
TEST(VisualFoxProVarchar, AWidthChangeKeepsTheValueAndItsLength) {
  struct {
    int16_t width;
    const char* shortValue;  // "abc", three characters with their length byte
    const char* fullValue;   // "abcdefghij", the whole source field
    const char* note;        // the values cut
  } cases[] = {{20, "abc", "abcdefghij", ""},
               {5, "abc", "abcde", "Note:  1 cut to fit (NOTE)."},
               {3, "abc", "abc", "Note:  1 cut to fit (NOTE)."},
               {2, "ab", "ab", "Note:  2 cut to fit (NOTE)."}};
  for (const auto& c : cases) {
    harness::TempDir dir;
    harness::ScriptedPc pc;
    driver::RunData run{pc.machine};
    dbase::TableKit& kit = run.kit;
    int16_t handle = 0, status = 0, version = 3, position = 0;
    dbase::OpenTable(kit, handle, status, "OLD.DBF", version, 1);
    dbase::TableTraits traits;
    traits.versionByte = 0x30;
    dbase::SetTableTraits(kit, handle, status, traits);
    dbase::AddField(kit, handle, status, position, "NOTE", "V", 10, 0);
    dbase::FinishCreate(kit, handle, status);
    ASSERT_EQ(status, 0);
    for (const std::string& record :
         {" abc" + std::string(6, '\0') + '\3' + '\1', " abcdefghij" + std::string(1, '\0')}) {
      int32_t number = 0;
      dbase::WriteRecord(kit, handle, status, number, record);
      ASSERT_EQ(status, 0);
    }
    dbase::CloseTable(kit, handle, status, 1);
    ASSERT_EQ(status, 0);

    driver::LoadFieldTable(run, "OLD.DBF", status);
    ASSERT_EQ(status, 0);
    copier_testing::SetRows(run, {{"NOTE", 'V', c.width, 0}});
    if (*c.note != '\0') pc.Type(pc::kKeyEnter);
    harness::Save(run, "OLD.DBF", "NEW.DBF", driver::kTrue);
    std::string note = c.note;
    note.resize(70, ' ');
    EXPECT_EQ(run.MessageLine, note) << c.width;

    const std::string records = RecordBytes(ReadFile("NEW.DBF"));
    const size_t length = 1 + static_cast<size_t>(c.width) + 1;  // flag, NOTE, _NullFlags
    ASSERT_EQ(records.size(), 2 * length) << c.width;
    for (size_t r = 0; r < 2; ++r) {
      const std::string field = records.substr(r * length + 1, static_cast<size_t>(c.width));
      const bool shorter = (records[r * length + length - 1] & 1) != 0;
      const std::string value =
          shorter ? field.substr(0, static_cast<uint8_t>(field.back())) : field;
      EXPECT_EQ(value, r == 0 ? c.shortValue : c.fullValue) << c.width << " record " << r + 1;
    }
  }
}

}  // namespace
