#pragma once
// The command line's options, in one table: what tells an option from a mistake, which run
// an option asks for, and what --help says of it. A new option is one row of kOptions; the
// run it asks for reads it from the CommandLine by its name (OptionNamed).
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace process {

// The runs of the program. Help and Version answer at once, wherever their option stands;
// a run without the editor is asked for by any of its options; else the editor runs on the
// terminal. An option of Either asks for neither: it goes with the run the others ask for.
enum class Run : unsigned char { Help, Version, WithoutEditor, Editor, Either };

// What an option takes: nothing (the word alone), a value after "=" or as the next word
// (a next word that begins with "--" is an option, never a value), or a value after "="
// only.
enum class Takes : unsigned char { Nothing, Value, ValueAfterEquals };

struct Option {
  std::string_view name;  // the long form, "--" and a word
  char shortForm;         // the letter of its "-x" form, or 0 for none
  Takes takes;
  Run run;                 // the run it asks for
  std::string_view usage;  // as --help shows it, with what it goes with
  std::string_view help;   // --help's lines for it ("\n" between them); empty: not listed
};

// No DOS name begins with "--": every such word is one of these, or a mistake, but "--"
// alone, which ends the options: every word after it is a name. A short form, "-h", is a
// word of its own.
inline constexpr Option kOptions[] = {
    {"--help", 'h', Takes::Nothing, Run::Help, "--help", ""},
    {"--version", 'V', Takes::Nothing, Run::Version, "--version", ""},
    {"--list", 0, Takes::Nothing, Run::WithoutEditor, "--list ORIGINAL.DBF",
     "print the structure of ORIGINAL.DBF, one field a line"},
    {"--structure", 0, Takes::Value, Run::WithoutEditor, "--structure FILE",
     "make NEW.DBF with the structure in FILE (- is standard\n"
     "input) and copy the records into it as F2 does"},
    {"--check", 0, Takes::Nothing, Run::WithoutEditor, "--check",
     "with --structure: read every record, print the fields\n"
     "left out, the new fields that start blank and the values\n"
     "a save would change (exit status 3 if any value would be\n"
     "lost or changed), write nothing"},
    {"--strict", 0, Takes::Nothing, Run::WithoutEditor, "--strict",
     "with --structure: save only if no value would be lost or\n"
     "changed, else write nothing (exit status 3)"},
    {"--deleted", 0, Takes::ValueAfterEquals, Run::WithoutEditor, "--deleted=keep|undelete|pack",
     "keep (the default) deleted records as deleted, undelete\n"
     "them (they become ordinary records), or pack: leave them\n"
     "out of NEW.DBF"},
    {"--replace", 0, Takes::Nothing, Run::WithoutEditor, "--replace",
     "replace an existing NEW.DBF (else the run refuses)"},
    {"--json", 0, Takes::Nothing, Run::WithoutEditor, "--json",
     "with --list or --check: print the structure or the\n"
     "report as one JSON document"},
    {"--in-place", 0, Takes::Nothing, Run::Either, "--in-place TABLE.DBF",
     "restructure TABLE.DBF under its own name; the old\n"
     "table, memo and .CPG files are kept as TABLE.BAK,\n"
     "TABLE.TBK and TABLE.CBK"},
    {"--no-backup", 0, Takes::Nothing, Run::Either, "--no-backup",
     "with --in-place: keep no TABLE.BAK, TABLE.TBK and\n"
     "TABLE.CBK"},
    {"--code-page", 0, Takes::ValueAfterEquals, Run::WithoutEditor, "--code-page=CP",
     "with --structure: write the text in code page CP (a\n"
     "number such as 1251, or a name such as UTF-8)"},
    {"--source-code-page", 0, Takes::ValueAfterEquals, Run::WithoutEditor, "--source-code-page=CP",
     "with --code-page=CP: ORIGINAL.DBF's code page, where\n"
     "neither its header nor its .CPG file names one"},
};

// The row of the option of that name, found when the program is compiled: a name that is
// not in the table does not compile.
consteval const Option* OptionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  throw "no option of that name";
}

// One option as given, in the order of the command line.
struct GivenOption {
  const Option* option;
  std::optional<std::string_view> value;  // none: not given (or no next word to take)
};

struct CommandLine {
  std::vector<GivenOption> options;
  std::vector<std::string_view> names;  // the words that are neither options nor values
  // The first word that looks like an option and is none; empty when there is none.
  std::string_view unknown;
  // The place in argv of the "--" that ended the options; 0 when none did.
  int endOfOptions = 0;

  // The run the options ask for: the first of Help and Version given, else the run without
  // the editor when an option asks for it, else the editor's.
  Run RunAsked() const;
  bool Given(const Option* option) const;
};

// The words after the program's name, read against kOptions. The views point into argv.
CommandLine ReadCommandLine(int argc, char** argv);

// The arguments as the runs take them: the program's name, then the names alone, as the DOS
// command tail is made of them (no option, no option's value, no "--"), ending in nullptr.
std::vector<char*> NameArguments(char* program, const CommandLine& line);

// A usage error as standard error tells it: "fldcopy: " and what is wrong, then a line
// that points to --help.
std::string UsageError(std::string_view what);

// --help's lines for the options of one run: each option's usage, then its help beside it
// from the 25th column, its further lines below.
std::string OptionHelp(Run run, std::span<const Option> options = kOptions);

}  // namespace process
