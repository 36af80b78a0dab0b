// Each word of a command line is an option of the table, a value, a name or a mistake,
// and the options ask for one run.
#include "process/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using process::CommandLine;
using process::OptionNamed;
using Run = process::Run;

// A command line read from its words (after the program's name), which it keeps: the
// line's views point into them.
struct Read {
  explicit Read(std::vector<std::string> given) : words(std::move(given)) {
    argv.push_back(program.data());
    for (std::string& word : words) argv.push_back(word.data());
    line = process::ReadCommandLine(static_cast<int>(argv.size()), argv.data());
  }
  std::string program = "fldcopy";
  std::vector<std::string> words;
  std::vector<char*> argv;
  CommandLine line;
};

// The options as "name=value" (or the name alone), the names and the mistake, one text.
std::string Shown(const CommandLine& line) {
  std::string text;
  for (const process::GivenOption& given : line.options) {
    text += std::string(given.option->name);
    if (given.value) text += "=" + std::string(*given.value);
    text += " ";
  }
  text += "|";
  for (std::string_view name : line.names) text += " " + std::string(name);
  if (!line.unknown.empty()) text += " | unknown " + std::string(line.unknown);
  return text;
}

TEST(CommandLine, TellsOptionsValuesNamesAndMistakesApart) {
  const struct {
    std::vector<std::string> words;
    const char* shown;
    process::Run run;
  } cases[] = {
      {{}, "|", Run::Editor},
      {{"OLD.DBF", "NEW.DBF"}, "| OLD.DBF NEW.DBF", Run::Editor},
      // A short form is a word of its own; any other word of one "-" is a name.
      {{"-", "-x", "-hV"}, "| - -x -hV", Run::Editor},
      {{"-h"}, "--help |", Run::Help},
      {{"OLD.DBF", "-V"}, "--version | OLD.DBF", Run::Version},
      {{"--list", "OLD.DBF"}, "--list | OLD.DBF", Run::WithoutEditor},
      {{"--structure", "s.txt", "A", "B"}, "--structure=s.txt | A B", Run::WithoutEditor},
      {{"--structure=s.txt", "A"}, "--structure=s.txt | A", Run::WithoutEditor},
      {{"--structure="}, "--structure= |", Run::WithoutEditor},
      {{"--structure", "-", "A"}, "--structure=- | A", Run::WithoutEditor},
      // A word that begins with "--" is an option, never a value.
      {{"--structure", "--check", "A"}, "--structure --check | A", Run::WithoutEditor},
      {{"--structure"}, "--structure |", Run::WithoutEditor},
      {{"--deleted=drop"}, "--deleted=drop |", Run::WithoutEditor},
      // One that takes its value after "=" alone, given without it, is that option still
      // (its run tells what it lacks), and never takes the next word.
      {{"--deleted"}, "--deleted |", Run::WithoutEditor},
      {{"--deleted", "keep"}, "--deleted | keep", Run::WithoutEditor},
      {{"--check=x", "--frob"}, "| | unknown --check=x", Run::Editor},
      // "--" ends the options: the words after it are names, whatever they begin with.
      {{"--", "A"}, "| A", Run::Editor},
      {{"--list", "--", "--A", "-h", "--"}, "--list | --A -h --", Run::WithoutEditor},
      {{"--structure", "--", "A"}, "--structure | A", Run::WithoutEditor},
      {{"---"}, "| | unknown ---", Run::Editor},
      {{"--lis"}, "| | unknown --lis", Run::Editor},
      {{"--listing"}, "| | unknown --listing", Run::Editor},
      {{"--help=x"}, "| | unknown --help=x", Run::Editor},
      // --help and --version are answered wherever they stand, the first of the two.
      {{"--check", "OLD.DBF", "--version", "--help"},
       "--check --version --help | OLD.DBF",
       Run::Version},
      {{"--structure", "--help"}, "--structure --help |", Run::Help},
      // --in-place and --no-backup go with the run the other options ask for, wherever
      // they stand: the editor's when none does.
      {{"--in-place", "T.DBF"}, "--in-place | T.DBF", Run::Editor},
      {{"--no-backup", "--in-place", "T"}, "--no-backup --in-place | T", Run::Editor},
      {{"--in-place", "--structure", "s", "T"}, "--in-place --structure=s | T", Run::WithoutEditor},
      {{"--structure", "s", "--in-place", "T"}, "--structure=s --in-place | T", Run::WithoutEditor},
      {{"--in-place=x"}, "| | unknown --in-place=x", Run::Editor},
  };
  for (const auto& c : cases) {
    const Read read(c.words);
    const CommandLine& line = read.line;
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(Shown(line), c.shown);
    if (line.unknown.empty()) {
      EXPECT_EQ(line.RunAsked(), c.run);
    }
  }
}

// The runs take the names alone, as the DOS command tail is made of them: no option, no
// option's value, and no "--" but one that follows the end of the options as a name.
TEST(CommandLine, TheRunsTakeTheNamesAlone) {
  Read read({"--structure", "new.dbf", "--list", "--", "--", "A"});
  const std::vector<char*> arguments = process::NameArguments(read.argv[0], read.line);
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_STREQ(arguments[0], "fldcopy");
  EXPECT_STREQ(arguments[1], "--");
  EXPECT_STREQ(arguments[2], "A");
  EXPECT_EQ(arguments[3], nullptr);
  EXPECT_EQ(process::UsageError("unknown option --x"),
            "fldcopy: unknown option --x\nTry 'fldcopy --help' for more information.\n");
}

TEST(CommandLine, FindsAnOptionByItsName) {
  const Read read({"--replace", "A"});
  EXPECT_TRUE(read.line.Given(OptionNamed("--replace")));
  EXPECT_FALSE(read.line.Given(OptionNamed("--check")));
  static_assert(OptionNamed("--check")->takes == process::Takes::Nothing);
  static_assert(OptionNamed("--deleted")->takes == process::Takes::ValueAfterEquals);
}

// Each option's help stands from the 25th column, its further lines below it; a usage too
// long for that puts the help on the next line; an option without help is not listed.
TEST(CommandLine, HelpListsTheOptionsOfARun) {
  using process::Takes;
  constexpr process::Option kSome[] = {
      {"--one", 0, Takes::Nothing, Run::WithoutEditor, "--one", "the first\nof them"},
      {"--two", 0, Takes::Value, Run::Help, "--two X", "of another run"},
      {"--three", 0, Takes::Value, Run::WithoutEditor, "--three A-LONG-VALUE", "long"},
      {"--four", 0, Takes::Value, Run::WithoutEditor, "--four A-LONGER-VALUE", "longer"},
      {"--five", 0, Takes::Nothing, Run::WithoutEditor, "--five", ""},
  };
  EXPECT_EQ(process::OptionHelp(Run::WithoutEditor, kSome),
            "  --one                 the first\n"
            "                        of them\n"
            "  --three A-LONG-VALUE  long\n"
            "  --four A-LONGER-VALUE\n"
            "                        longer\n");
  const std::string help = process::OptionHelp(Run::WithoutEditor);
  EXPECT_EQ(help.substr(0, help.find("  --check")),
            "  --list ORIGINAL.DBF   print the structure of ORIGINAL.DBF, one field a line\n"
            "  --structure FILE      make NEW.DBF with the structure in FILE (- is standard\n"
            "                        input) and copy the records into it as F2 does\n");
}

}  // namespace
