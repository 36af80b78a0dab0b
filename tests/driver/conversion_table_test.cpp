// Every change of a field's type or width, in every dialect, through the copy plan: the
// value it writes, and what the note counts when the value could not be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "dbase/code_pages.h"
#include "dbase/table_kit.h"
#include "dbase/table_traits.h"
#include "driver/copy_notice.h"
#include "driver/copy_plan.h"
#include "driver/run_data.h"
#include "driver/text_recoder.h"
#include "tests/driver/copier_fixture.h"
#include "tests/harness/scripted_pc.h"
#include "tests/harness/temp_dir.h"

namespace {

using copier_testing::LittleEndian;
using dbase::Dialect;
using driver::Change;

struct FieldOf {
  char type;
  int16_t width;
  int16_t places = 0;
  bool nullable = false;
  bool binary = false;  // marked binary (Visual FoxPro's NOCPTRANS)
};

uint8_t VersionOf(Dialect dialect) {
  switch (dialect) {
    case Dialect::DBase4: return 0x8B;
    case Dialect::FoxPro2: return 0xF5;
    case Dialect::VisualFoxPro: return 0x30;
    case Dialect::DBase7: return 0x04;
    default: return 0x03;
  }
}

// A table of one field F in a dialect, and a target table of the same dialect.
int16_t MakeTable(dbase::TableKit& kit, const std::string& name, Dialect dialect,
                  const FieldOf& field) {
  int16_t handle = 0, status = 0, version = 3, position = 0;
  dbase::OpenTable(kit, handle, status, name, version, 2);
  dbase::TableTraits traits;
  traits.versionByte = VersionOf(dialect);
  dbase::SetTableTraits(kit, handle, status, traits);
  dbase::AddField(kit, handle, status, position, "F", std::string(1, field.type), field.width,
                  field.places);
  if (field.nullable || field.binary) {
    dbase::FieldTraits flags;
    flags.flags = static_cast<uint8_t>((field.nullable ? dbase::kFieldNullable : 0) |
                                       (field.binary ? dbase::kFieldBinary : 0));
    dbase::SetFieldTraits(kit, handle, status, position, flags);
  }
  dbase::FinishCreate(kit, handle, status);
  EXPECT_EQ(status, 0) << name << " " << field.type;
  return handle;
}

// One value of a one-field table through the copy plan into a one-field table of the
// same dialect: the target field's bytes, the counts, and whether the value is null there.
struct Converted {
  std::string field;
  driver::ChangedValues changed;
  bool null = false;
};

// With `recoder`, a save that carries the text into another code page.
Converted ThroughThePlan(driver::RunData& run, Dialect dialect, const FieldOf& from,
                         const FieldOf& to, const std::string& value, bool null,
                         driver::TextRecoder* recoder = nullptr) {
  Converted result;
  const int16_t source = MakeTable(run.kit, "FROM.DBF", dialect, from);
  const int16_t target = MakeTable(run.kit, "TO.DBF", dialect, to);
  driver::CopyPlan plan;
  const int16_t sourceOfField[] = {0, 1};  // target field 1 from source field 1
  EXPECT_EQ(driver::PlanCopy(run.kit, source, target, sourceOfField, plan,
                             {.recoding = recoder != nullptr}),
            0);
  int16_t status = 0;
  dbase::TableTraits fromTraits, toTraits;
  dbase::GetTableTraits(run.kit, source, status, fromTraits);
  dbase::GetTableTraits(run.kit, target, status, toTraits);
  std::string record(fromTraits.recordLength, ' ');
  record.replace(1, value.size(), value);
  // F's bits are the first: its null bit, and a varchar's length bit.
  if (fromTraits.nullFlagsField != 0) record.back() = null ? '\x03' : '\0';
  std::string out(toTraits.recordLength, '?');
  driver::CountChangesOf(plan, result.changed);
  driver::BuildRecord(plan, record, out, false, result.changed, nullptr, recoder);
  result.field = out.substr(1, static_cast<size_t>(to.width));
  result.null = to.nullable && (out.back() & 1) != 0;
  for (int16_t handle : {source, target}) dbase::CloseTable(run.kit, handle, status, 1);
  return result;
}

struct Case {
  Dialect dialect;
  FieldOf from;
  FieldOf to;
  std::string value;
  std::string out;
  std::optional<Change> counted;  // none: kept, or blank as it was
  bool null = false;              // the value is a null (Visual FoxPro)
};

std::string Named(const Case& c) {
  return std::string(dbase::RulesOf(c.dialect).name) + " " + c.from.type +
         std::to_string(c.from.width) + " to " + c.to.type + std::to_string(c.to.width) + " \"" +
         c.value + "\"";
}

const std::string kNoBlock(4, '\0');

TEST(ConversionTable, EveryChangeKeepsTheMeaningOrIsCounted) {
  using D = Dialect;
  const std::string leapDay = LittleEndian(2460370, 4) + std::string(4, '\0');
  // clang-format off
  const Case cases[] = {
      // Narrower text: blanks dropped by the cut are no loss.
      {D::DBase3, {'C', 10}, {'C', 4}, "ABCDEFGH  ", "ABCD", Change::Cut},
      {D::DBase3, {'C', 10}, {'C', 4}, "ABCD      ", "ABCD", {}},
      {D::DBase3, {'C', 4}, {'C', 6}, "ABCD", "ABCD  ", {}},
      {D::VisualFoxPro, {'C', 6}, {'C', 2}, "\xE9t\xE9   ", "\xE9t", Change::Cut},
      // Visual FoxPro's varchar and C, laid by the value's length.
      {D::VisualFoxPro, {'V', 10}, {'C', 5}, "abcdefghij", "abcde", Change::Cut},
      {D::VisualFoxPro, {'V', 10}, {'C', 12}, "abc       ", "abc         ", {}},
      {D::VisualFoxPro, {'C', 10}, {'V', 12}, "abc       ", "abc        \x03", {}},
      {D::VisualFoxPro, {'C', 10}, {'V', 3}, "abcdef    ", "abc", Change::Cut},
      {D::VisualFoxPro, {'V', 4, 0, true}, {'C', 4}, "    ", "    ", Change::NullBlanked, true},
      // A varchar in a header without _NullFlags (dBase III's, as other programs write one):
      // a text as long as its field, its blanks at the end padding.
      {D::DBase3, {'V', 10}, {'C', 5}, "abc       ", "abc  ", {}},
      {D::DBase3, {'V', 10}, {'C', 5}, "abcdefghij", "abcde", Change::Cut},
      {D::DBase3, {'C', 4}, {'V', 6}, "abcd", "abcd  ", {}},
      // Binary numbers among themselves, by their number.
      {D::VisualFoxPro, {'I', 4}, {'Y', 8}, LittleEndian(7, 4), LittleEndian(70000, 8), {}},
      {D::VisualFoxPro, {'Y', 8}, {'I', 4}, LittleEndian(21474836480000LL, 8), std::string(4, '\0'),
       Change::TooWide},
      {D::VisualFoxPro, {'Y', 8}, {'B', 8}, LittleEndian(9223372036854775807ULL, 8),
       LittleEndian(0x430A36E2EB1C432DULL, 8), Change::Rounded},
      // Numbers into text: their text without the padding, whole or blank.
      {D::DBase3, {'N', 11}, {'C', 3}, "        168", "168", {}},
      {D::DBase3, {'N', 9, 2}, {'C', 9}, "-99999.99", "-99999.99", {}},
      {D::DBase3, {'N', 10, 2}, {'C', 8}, " -99999.99", "        ", Change::TooWide},
      {D::DBase3, {'N', 5}, {'C', 3}, "*****", "***", {}},
      {D::DBase4, {'F', 8, 3}, {'C', 8}, "   1.500", "1.500   ", {}},
      {D::FoxPro2, {'N', 6}, {'C', 6}, "      ", "      ", {}},
      {D::VisualFoxPro, {'I', 4}, {'C', 3}, LittleEndian(1234, 4), "   ", Change::TooWide},
      {D::VisualFoxPro, {'Y', 8}, {'C', 9}, LittleEndian(12345, 8), "1.2345   ", {}},
      // A double as the fewest digits that are still the same double.
      {D::VisualFoxPro, {'B', 8}, {'C', 5}, LittleEndian(0x3FB999999999999Aull, 8), "0.1  ", {}},
      {D::VisualFoxPro, {'B', 8}, {'C', 19}, LittleEndian(0x3FD3333333333334ull, 8),
       "0.30000000000000004", {}},
      {D::VisualFoxPro, {'B', 8}, {'C', 18}, LittleEndian(0x3FD3333333333334ull, 8),
       std::string(18, ' '), Change::TooWide},
      {D::VisualFoxPro, {'B', 8}, {'C', 6}, LittleEndian(1, 8), "5e-324", {}},
      {D::VisualFoxPro, {'B', 8}, {'N', 20, 18}, LittleEndian(0x3FB999999999999Aull, 8),
       "0.100000000000000000", {}},
      {D::DBase7, {'I', 4}, {'C', 4}, std::string("\x80\0\0\x07", 4), "7   ", {}},
      // Dates and logicals into text.
      {D::DBase3, {'D', 8}, {'C', 10}, "20240229", "20240229  ", {}},
      {D::DBase3, {'D', 8}, {'C', 6}, "20240229", "      ", Change::TooWide},
      {D::DBase3, {'L', 1}, {'C', 2}, "T", "T ", {}},
      {D::VisualFoxPro, {'T', 8}, {'C', 19}, leapDay, "2024-02-29 00:00:00", {}},
      {D::VisualFoxPro, {'T', 8}, {'C', 10}, leapDay, "          ", Change::TooWide},
      // Text into dates: real days only, in the forms dates are written in.
      {D::DBase3, {'C', 10}, {'D', 8}, "1990-01-01", "19900101", {}},
      {D::DBase3, {'C', 10}, {'D', 8}, "19900101  ", "19900101", {}},
      {D::DBase3, {'C', 10}, {'D', 8}, "02/29/1996", "19960229", {}},
      {D::DBase3, {'C', 10}, {'D', 8}, "12/31/99  ", "19991231", {}},
      {D::DBase3, {'C', 10}, {'D', 8}, "abc       ", "        ", Change::NotConverted},
      {D::DBase3, {'C', 10}, {'D', 8}, "1990-02-29", "        ", Change::NotConverted},
      {D::DBase3, {'C', 10}, {'D', 8}, "          ", "        ", {}},
      {D::DBase4, {'C', 8}, {'D', 8}, "20000229", "20000229", {}},
      {D::FoxPro2, {'C', 8}, {'D', 8}, "19000229", "        ", Change::NotConverted},
      {D::VisualFoxPro, {'C', 8}, {'D', 8}, "20230231", "        ", Change::NotConverted},
      {D::DBase7, {'C', 10}, {'D', 8}, "2023-12-31", "20231231", {}},
      // Text into logicals: T F Y N ?, either case, or a word beginning so.
      {D::DBase3, {'C', 3}, {'L', 1}, "abc", " ", Change::NotConverted},
      {D::DBase3, {'C', 3}, {'L', 1}, "yes", "Y", {}},
      {D::DBase3, {'C', 5}, {'L', 1}, "False", "F", {}},
      {D::DBase3, {'C', 3}, {'L', 1}, " t ", "T", {}},
      {D::DBase3, {'C', 3}, {'L', 1}, "?  ", "?", {}},
      {D::DBase3, {'C', 3}, {'L', 1}, "N/A", " ", Change::NotConverted},
      {D::DBase4, {'C', 3}, {'L', 1}, "   ", " ", {}},
      {D::VisualFoxPro, {'C', 3}, {'L', 1}, "1  ", " ", Change::NotConverted},
      // Text and numbers into numbers.
      {D::DBase3, {'C', 5}, {'N', 5, 1}, " 12.5", " 12.5", {}},
      {D::DBase3, {'C', 5}, {'N', 5}, "abc  ", "     ", Change::NotNumber},
      // Asterisks are a numeric field's sign of a number too wide; a text of them is no number.
      {D::DBase3, {'C', 4}, {'N', 5}, "****", "     ", Change::NotNumber},
      {D::DBase4, {'C', 6}, {'F', 6, 1}, " ** * ", "      ", Change::NotNumber},
      {D::VisualFoxPro, {'C', 4}, {'Y', 8}, "****", std::string(8, '\0'), Change::NotNumber},
      {D::DBase3, {'N', 6, 2}, {'N', 3}, "123.45", "123", Change::FewerPlaces},
      {D::DBase3, {'N', 6}, {'N', 3}, "  1234", "***", Change::TooWide},
      {D::DBase3, {'N', 6, 2}, {'N', 3, 2}, "  1.25", "1.3", Change::Rounded},
      {D::DBase3, {'N', 4}, {'N', 6}, "****", "******", {}},
      {D::VisualFoxPro, {'N', 6}, {'I', 4}, "   -42", LittleEndian(static_cast<uint32_t>(-42), 4), {}},
      {D::VisualFoxPro, {'N', 6}, {'I', 4}, "******", kNoBlock, Change::NotNumber},
      {D::DBase7, {'C', 4}, {'I', 4}, "  -1", std::string("\x7F\xFF\xFF\xFF", 4), {}},
      {D::VisualFoxPro, {'N', 8, 2}, {'B', 8, 2}, " 5620.25", LittleEndian(0x40B5F44000000000ull, 8), {}},
      {D::VisualFoxPro, {'C', 6}, {'B', 8}, "-655.5", LittleEndian(0xC0847C0000000000ull, 8), {}},
      {D::DBase3, {'F', 10, 1}, {'B', 8}, "    5620.2", LittleEndian(0x40B5F43333333333ull, 8), {}},
      {D::DBase7, {'N', 6}, {'O', 8}, "    42", std::string("\xC0\x45\0\0\0\0\0\0", 8), {}},
      {D::VisualFoxPro, {'N', 5}, {'B', 8}, "*****", std::string(8, '\0'), Change::NotNumber},
      // Currency's bounds, each way.
      {D::VisualFoxPro, {'N', 16}, {'Y', 8}, " 922337203685477", LittleEndian(9223372036854770000ull, 8), {}},
      {D::VisualFoxPro, {'C', 16}, {'Y', 8}, "-922337203685477",
       LittleEndian(static_cast<uint64_t>(-9223372036854770000LL), 8), {}},
      {D::VisualFoxPro, {'N', 16}, {'Y', 8}, " 922337203685478", std::string(8, '\0'), Change::TooWide},
      // Pairs without a meaning in common: blank, counted unless the value was empty.
      {D::DBase3, {'D', 8}, {'N', 8}, "20240229", "        ", Change::NotConverted},
      {D::DBase3, {'D', 8}, {'N', 8}, "        ", "        ", {}},
      {D::DBase3, {'L', 1}, {'N', 1}, "T", " ", Change::NotConverted},
      // "?" is a logical that holds no value: nothing is lost.
      {D::DBase3, {'L', 1}, {'N', 1}, "?", " ", {}},
      {D::VisualFoxPro, {'L', 1}, {'I', 4}, "?", kNoBlock, {}},
      {D::DBase3, {'N', 8}, {'D', 8}, "20240229", "        ", Change::NotConverted},
      {D::DBase3, {'N', 1}, {'L', 1}, "1", " ", Change::NotConverted},
      {D::DBase3, {'D', 8}, {'L', 1}, "20240229", " ", Change::NotConverted},
      {D::VisualFoxPro, {'D', 8}, {'I', 4}, "20240229", kNoBlock, Change::NotConverted},
      {D::VisualFoxPro, {'I', 4}, {'D', 8}, LittleEndian(5, 4), "        ", Change::NotConverted},
      {D::VisualFoxPro, {'D', 8}, {'T', 8}, "20240229", leapDay, {}},
      {D::VisualFoxPro, {'T', 8}, {'D', 8}, leapDay, "20240229", {}},
      // A memo's block number is no value of another type; no memo at all is blank.
      {D::DBase3, {'M', 10}, {'N', 5}, "         3", "     ", Change::NotConverted},
      {D::DBase3, {'M', 10}, {'N', 5}, "          ", "     ", {}},
      {D::VisualFoxPro, {'M', 4}, {'L', 1}, kNoBlock, " ", {}},
      {D::DBase4, {'C', 5}, {'G', 10}, "abcde", "          ", Change::NotConverted},
      // Nulls stay null where the target holds them, else they are blank and counted.
      {D::VisualFoxPro, {'I', 4, 0, true}, {'N', 5, 0, true}, kNoBlock, "     ", {}, true},
      {D::VisualFoxPro, {'I', 4, 0, true}, {'N', 5}, kNoBlock, "     ", Change::NullBlanked, true},
      {D::VisualFoxPro, {'C', 4, 0, true}, {'C', 2}, "    ", "  ", Change::NullBlanked, true},
      {D::VisualFoxPro, {'Y', 8, 0, true}, {'C', 8, 0, true}, std::string(8, '\0'), "        ", {},
       true},
      {D::VisualFoxPro, {'I', 4, 0, true}, {'N', 5}, kNoBlock, "    0", {}},
  };
  // clang-format on
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};
  for (const Case& c : cases) {
    SCOPED_TRACE(Named(c));
    const Converted converted = ThroughThePlan(run, c.dialect, c.from, c.to, c.value, c.null);
    EXPECT_EQ(converted.field, c.out);
    for (size_t kind = 0; kind < driver::kChangeKinds; ++kind) {
      const bool counted = c.counted && static_cast<size_t>(*c.counted) == kind;
      EXPECT_EQ(converted.changed.total[kind], counted ? 1u : 0u) << "kind " << kind;
      EXPECT_EQ(converted.changed.byField.at(0)[kind], counted ? 1u : 0u) << "kind " << kind;
    }
    EXPECT_EQ(converted.null, c.null && c.to.nullable) << "still null";
  }
}

// A value of each storage kind, not empty, in the width of its type.
std::string SampleOf(const dbase::TypeRule& rule, size_t width) {
  using dbase::Storage;
  switch (rule.storage) {
    case Storage::Number: return std::string(width - 1, ' ') + "7";
    case Storage::Logical: return "T";
    case Storage::Date: return "20240229";
    case Storage::Memo:
    case Storage::BinaryMemo: return width == 4 ? LittleEndian(1, 4) : "         1";
    case Storage::Int32: return LittleEndian(42, 4);
    case Storage::Int32Seven: return std::string("\x80\0\0\x2A", 4);
    case Storage::Currency: return LittleEndian(420000, 8);
    case Storage::Double: return LittleEndian(0x4045000000000000ull, 8);       // 42.0
    case Storage::DoubleSeven: return std::string("\xC0\x45\0\0\0\0\0\0", 8);  // 42.0
    case Storage::DateTime:
    case Storage::Timestamp: return LittleEndian(2460370, 4) + std::string(4, '\0');
    default: return std::string("abc") + std::string(width > 3 ? width - 3 : 0, ' ');
  }
}

bool Empty(const std::string& bytes) {
  return bytes.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
}

// Whatever the pair of types, in whatever dialect, a value that was not empty is either
// still a value after the save or counted in the note: nothing goes without a word.
TEST(ConversionTable, NoValueIsLostWithoutBeingCounted) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};
  for (const Dialect dialect : {Dialect::DBase3, Dialect::DBase4, Dialect::FoxPro2,
                                Dialect::VisualFoxPro, Dialect::DBase7}) {
    const dbase::DialectRules& rules = dbase::RulesOf(dialect);
    for (const dbase::TypeRule& fromRule : rules.types) {
      if ((fromRule.flags & dbase::kTypeHidden) != 0) continue;
      for (const dbase::TypeRule& toRule : rules.types) {
        if ((toRule.flags & dbase::kTypeHidden) != 0) continue;
        const auto widthOf = [](const dbase::TypeRule& rule) {
          return static_cast<int16_t>(rule.fixedWidth != 0 ? rule.fixedWidth : 10);
        };
        const FieldOf from{fromRule.letter, widthOf(fromRule)};
        const FieldOf to{toRule.letter, widthOf(toRule)};
        SCOPED_TRACE(std::string(rules.name) + " " + from.type + " to " + to.type);
        const Converted converted = ThroughThePlan(
            run, dialect, from, to, SampleOf(fromRule, static_cast<size_t>(from.width)), false);
        uint32_t counted = 0;
        for (const uint32_t count : converted.changed.total) counted += count;
        EXPECT_TRUE(counted == 1 || (counted == 0 && !Empty(converted.field)))
            << "counted " << counted << ", kept \"" << converted.field << "\"";
      }
    }
  }
}

// A save into another code page: C and V values through its conversion, cut on a
// character's boundary where they grow past their field; numbers, dates and binary values
// as they were, and without the conversion every text as it was.
TEST(ConversionTable, TextGoesIntoAnotherCodePageAndNothingElseDoes) {
  harness::TempDir dir;
  harness::ScriptedPc pc;
  driver::RunData run{pc.machine};
  driver::TextRecoder intoUtf8, intoUs;
  ASSERT_TRUE(intoUtf8.Open(*dbase::CodePageNumbered(866), *dbase::CodePageNumbered(65001)));
  ASSERT_TRUE(intoUs.Open(*dbase::CodePageNumbered(866), *dbase::CodePageNumbered(437)));
  const std::string privet = "\x8F\xE0\xA8\xA2\xA5\xE2";  // "Привет" in code page 866
  using D = Dialect;
  const struct {
    driver::TextRecoder* recoder;
    Dialect dialect;
    FieldOf from, to;
    std::string value, out;
    std::vector<Change> counted;
  } cases[] = {
      {&intoUtf8, D::DBase3, {'C', 8}, {'C', 8}, privet + "  ", "Прив", {Change::Cut}},
      {&intoUtf8, D::DBase3, {'C', 8}, {'C', 12}, privet + "  ", "Привет", {}},
      {&intoUtf8, D::FoxPro2, {'C', 8}, {'C', 4}, "abc     ", "abc ", {}},
      {&intoUs,
       D::DBase4,
       {'C', 8},
       {'C', 8},
       "ok " + privet.substr(0, 2) + "   ",
       "ok ??   ",
       {Change::NoEquivalent}},
      {&intoUs, D::DBase3, {'C', 6}, {'C', 2}, privet, "??", {Change::NoEquivalent, Change::Cut}},
      // Visual FoxPro's varchar, laid anew by the new text's length.
      {&intoUtf8,
       D::VisualFoxPro,
       {'V', 8},
       {'V', 8},
       privet.substr(0, 3) + "abcde",
       "Приab",
       {Change::Cut}},
      {&intoUtf8, D::VisualFoxPro, {'C', 6}, {'V', 6}, privet, "При", {Change::Cut}},
      // Numbers, dates, binary values and texts kept as they were.
      {&intoUtf8, D::DBase3, {'N', 5, 1}, {'N', 5, 1}, " 12.5", " 12.5", {}},
      {&intoUtf8, D::DBase3, {'D', 8}, {'D', 8}, "20240229", "20240229", {}},
      {&intoUtf8, D::VisualFoxPro, {'Q', 4}, {'Q', 4}, "\xE2\xA8\xFF\x01", "\xE2\xA8\xFF\x01", {}},
      // A C marked binary holds bytes, no text.
      {&intoUtf8,
       D::VisualFoxPro,
       {'C', 6, 0, false, true},
       {'C', 6, 0, false, true},
       privet,
       privet,
       {}},
      {&intoUs,
       D::VisualFoxPro,
       {'C', 6, 0, false, true},
       {'C', 4, 0, false, true},
       privet,
       privet.substr(0, 4),
       {Change::Cut}},
      {nullptr, D::DBase3, {'C', 6}, {'C', 6}, privet, privet, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(dbase::RulesOf(c.dialect).name) + " " + c.from.type +
                 std::to_string(c.from.width) + " to " + c.to.type + std::to_string(c.to.width));
    const Converted converted =
        ThroughThePlan(run, c.dialect, c.from, c.to, c.value, false, c.recoder);
    EXPECT_EQ(converted.field.substr(0, c.out.size()), c.out);
    for (size_t kind = 0; kind < driver::kChangeKinds; ++kind) {
      const bool counted = std::find(c.counted.begin(), c.counted.end(),
                                     static_cast<Change>(kind)) != c.counted.end();
      EXPECT_EQ(converted.changed.total[kind], counted ? 1u : 0u) << driver::ChangeName(kind);
    }
  }
}

// The note: the old words while only numbers changed; the fields by name, most affected
// first, as many as the message line holds, once other values changed.
TEST(ConversionTable, TheNoteNamesTheFieldsAsFarAsTheLineAllows) {
  driver::CopyPlan plan;
  plan.fields = {{"NAME", false},       {"CITY", false},       {"BORN", false},
                 {"QTY", true},         {"A_LONG_ONE", false}, {"B_LONG_ONE", false},
                 {"C_LONG_ONE", false}, {"PRICE", true, true}};
  const auto notice = [&plan](std::vector<std::tuple<size_t, Change, uint32_t>> counts) {
    driver::ChangedValues changed;
    driver::CountChangesOf(plan, changed);
    for (const auto& [slot, change, count] : counts) {
      for (uint32_t i = 0; i < count; ++i) changed.Count(change, static_cast<uint16_t>(slot));
    }
    return driver::ChangedValuesNotice(changed, plan);
  };
  EXPECT_EQ(notice({}), "");
  EXPECT_EQ(notice({{3, Change::TooWide, 2}, {3, Change::NotNumber, 1}}),
            "Note:  3 values too wide (now ***) or not numbers (now blank).");
  EXPECT_EQ(notice({{3, Change::Rounded, 2}, {3, Change::NotConverted, 1}}),
            "Note:  2 rounded to fit, 1 not converted (blank).");
  // A binary field holds its blank, zero bytes, where a numeric one shows asterisks.
  EXPECT_EQ(notice({{7, Change::TooWide, 2}, {3, Change::NotNumber, 1}}),
            "Note:  3 values too wide or not numbers (now blank).");
  EXPECT_EQ(notice({{7, Change::TooWide, 2}, {7, Change::Rounded, 1}}),
            "Note:  2 too wide (blank), 1 rounded to fit.");
  EXPECT_EQ(notice({{7, Change::TooWide, 2}, {3, Change::TooWide, 1}}),
            "Note:  3 too wide (*** or blank).");
  EXPECT_EQ(notice({{0, Change::Cut, 8}, {1, Change::Cut, 30}, {2, Change::NotConverted, 2}}),
            "Note:  38 cut to fit (CITY 30, NAME 8), 2 not converted (BORN).");
  EXPECT_EQ(notice({{0, Change::TooWide, 1}, {3, Change::TooWide, 4}}),
            "Note:  5 too wide (QTY 4, NAME 1).");
  EXPECT_EQ(notice({{3, Change::NullBlanked, 1}}), "Note:  1 nulls blanked (QTY).");
  // Too many names for the line: each kind keeps its count, the first names of each go in.
  const std::string crowded = notice({{4, Change::Cut, 9},
                                      {5, Change::Cut, 8},
                                      {6, Change::Cut, 7},
                                      {0, Change::Cut, 6},
                                      {1, Change::NotConverted, 12345},
                                      {2, Change::NotConverted, 1}});
  EXPECT_EQ(crowded, "Note:  30 cut to fit (A_LONG_ONE 9), 12346 not converted (CITY 12345).");
  EXPECT_LE(crowded.size(), driver::kMessageLineLength + 0);
}

}  // namespace
