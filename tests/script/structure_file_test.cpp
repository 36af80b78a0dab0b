// The structure file's words and lines: every name reads back as it was written, and
// each line that is no field line is told with what is wrong.
#include "script/structure_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using script::FieldLine;
using script::LineError;

TEST(StructureFile, EveryNameReadsBackAsItWasWritten) {
  const std::string names[] = {
      "NAME",        "lower_case", std::string("A B"), "X\"Y",
      "BACK\\SLASH", "#FIRST",     "CAF\xC9",          std::string("\0ZERO", 5),
      "TAB\tIN",     " LEADING",   "A-B.C(D)",         "LONG_DBASE_SEVEN_NAME_OF_31_CHS"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    FieldLine field{0, name, "C", 65535, 255, name};
    const std::string line = script::FieldLineText(field);
    // A word holds no blank, so awk's fields are the columns.
    std::vector<FieldLine> fields;
    std::vector<LineError> errors;
    script::ReadStructure(line + "\n", fields, errors);
    ASSERT_TRUE(errors.empty()) << line << ": " << errors[0].what;
    ASSERT_EQ(fields.size(), 1u) << line;
    EXPECT_EQ(fields[0].name, name);
    EXPECT_EQ(fields[0].from, name);
    EXPECT_EQ(fields[0].width, 65535u);
    EXPECT_EQ(fields[0].places, 255u);
    EXPECT_EQ(fields[0].lineNumber, 1);
  }
}

TEST(StructureFile, PlainNamesStandAsTheyAreAndOthersAreQuoted) {
  EXPECT_EQ(script::QuoteWord("NAME"), "NAME");
  EXPECT_EQ(script::QuoteWord("A-B.C"), "A-B.C");
  EXPECT_EQ(script::QuoteWord("A B"), "\"A\\x20B\"");
  EXPECT_EQ(script::QuoteWord("CAF\xC9"), "\"CAF\\xC9\"");
  EXPECT_EQ(script::QuoteWord(""), "\"\"");
  EXPECT_EQ(script::FieldLineText({0, "NAME", "C", 20, 0, "NAME"}),
            "NAME        C        20       0  NAME");
  EXPECT_EQ(script::ColumnsComment(), "# name      type  width  places  from");
}

TEST(StructureFile, CommentsBlankLinesQuotesDosLineEndsAndAByteOrderMark) {
  std::vector<FieldLine> fields;
  std::vector<LineError> errors;
  script::ReadStructure(
      "\xEF\xBB\xBF# a comment\n"
      "\n"
      "  NAME C 20 0   # after a field\r\n"
      "\"FULL NAME\"\tC\t30\t0\tNAME\n"
      "QTY n 5 2",
      fields, errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(fields[0].lineNumber, 3);
  EXPECT_EQ(fields[0].name, "NAME");
  EXPECT_FALSE(fields[0].from.has_value());
  EXPECT_EQ(fields[1].name, "FULL NAME");
  EXPECT_EQ(fields[1].from, "NAME");
  EXPECT_EQ(fields[2].type, "n");
  EXPECT_EQ(fields[2].width, 5u);
  EXPECT_EQ(fields[2].places, 2u);
}

TEST(StructureFile, EachLineThatIsNoFieldLineIsToldWithWhatIsWrong) {
  const struct {
    const char* line;
    const char* what;
  } cases[] = {
      {"NAME C 20", "a field line is: name type width places [from]; this one has 3 words"},
      {"NAME C 20 0 NAME EXTRA",
       "a field line is: name type width places [from]; this one has 6 words"},
      {"NAME C 2x 0", "the width 2x is not a number from 0 to 65535"},
      {"NAME C 65536 0", "the width 65536 is not a number from 0 to 65535"},
      {"NAME C -1 0", "the width -1 is not a number from 0 to 65535"},
      {"NAME C 20 256", "the places 256 are not a number from 0 to 255"},
      {"\"NAME C 20 0", "a quoted word has no closing \""},
      {"\"NA\\qME\" C 20 0", "a \\ in quotes is followed by \\, \" or x and two hex digits"},
      {"\"NA\\x4\" C 20 0", "a \\ in quotes is followed by \\, \" or x and two hex digits"},
      {"\"NAME\"X C 20 0", "a quoted word is followed by more than a blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<FieldLine> fields;
    std::vector<LineError> errors;
    script::ReadStructure(std::string("OK C 1 0\n") + c.line + "\n", fields, errors);
    EXPECT_EQ(fields.size(), 1u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].lineNumber, 2);
    EXPECT_EQ(errors[0].what, c.what);
  }
}

}  // namespace
