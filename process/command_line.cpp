#include "process/command_line.h"

namespace process {
namespace {

bool LooksLikeLongOption(std::string_view word) { return word.starts_with("--"); }

constexpr std::string_view kEndOfOptions = "--";

// The option a word is, with the value it carries after "=" in its long form; nullptr for
// a word that is no option.
const Option* OptionOf(std::string_view word, std::optional<std::string_view>& attached) {
  attached.reset();
  for (const Option& option : kOptions) {
    if (word.size() == 2 && word[0] == '-' && option.shortForm != 0 &&
        word[1] == option.shortForm) {
      return &option;
    }
    if (!word.starts_with(option.name)) continue;
    const std::string_view rest = word.substr(option.name.size());
    // An option that takes its value after "=" only, given without it, is still that
    // option: the run says what it lacks.
    if (rest.empty()) return &option;
    if (rest.starts_with('=') && option.takes != Takes::Nothing) {
      attached = rest.substr(1);
      return &option;
    }
  }
  return nullptr;
}

constexpr size_t kHelpColumn = 24;  // where an option's help begins, counted from 0
constexpr size_t kUsageIndent = 2;

}  // namespace

Run CommandLine::RunAsked() const {
  for (const GivenOption& given : options) {
    if (given.option->run == Run::Help || given.option->run == Run::Version) {
      return given.option->run;
    }
  }
  for (const GivenOption& given : options) {
    if (given.option->run == Run::WithoutEditor) return Run::WithoutEditor;
  }
  return Run::Editor;
}

bool CommandLine::Given(const Option* option) const {
  for (const GivenOption& given : options) {
    if (given.option == option) return true;
  }
  return false;
}

CommandLine ReadCommandLine(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (line.endOfOptions != 0) {
      line.names.push_back(word);
      continue;
    }
    if (word == kEndOfOptions) {
      line.endOfOptions = i;
      continue;
    }
    std::optional<std::string_view> value;
    const Option* option = OptionOf(word, value);
    if (option == nullptr) {
      if (!LooksLikeLongOption(word)) {
        line.names.push_back(word);
      } else if (line.unknown.empty()) {
        line.unknown = word;
      }
      continue;
    }
    if (option->takes == Takes::Value && !value && i + 1 < argc &&
        !LooksLikeLongOption(argv[i + 1])) {
      value = argv[++i];
    }
    line.options.push_back({option, value});
  }
  return line;
}

std::vector<char*> NameArguments(char* program, const CommandLine& line) {
  std::vector<char*> arguments{program};
  // The views point into argv, whose words end in their NUL.
  for (std::string_view name : line.names) arguments.push_back(const_cast<char*>(name.data()));
  arguments.push_back(nullptr);  // as argv ends
  return arguments;
}

std::string UsageError(std::string_view what) {
  return "fldcopy: " + std::string(what) + "\nTry 'fldcopy --help' for more information.\n";
}

std::string OptionHelp(Run run, std::span<const Option> options) {
  std::string text;
  for (const Option& option : options) {
    if (option.run != run || option.help.empty()) continue;
    text.append(kUsageIndent, ' ').append(option.usage);
    const size_t used = kUsageIndent + option.usage.size();
    // At least two blanks between an option and its help, else the help goes below it.
    if (used + 2 > kHelpColumn) {
      text.append("\n").append(kHelpColumn, ' ');
    } else {
      text.append(kHelpColumn - used, ' ');
    }
    std::string_view help = option.help;
    for (size_t end = help.find('\n'); end != std::string_view::npos; end = help.find('\n')) {
      text.append(help.substr(0, end)).append("\n").append(kHelpColumn, ' ');
      help.remove_prefix(end + 1);
    }
    text.append(help).append("\n");
  }
  return text;
}

}  // namespace process
