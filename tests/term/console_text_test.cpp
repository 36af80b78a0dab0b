// Console lines written to a file or a pipe: LF line ends, blanks in names as blanks.
#include "term/console_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ConsoleText, LinesEndWithLfAndNamesKeepTheirBlanks) {
  struct {
    std::vector<std::string> writes;
    std::string out;
  } cases[] = {
      {{"Ending....", "\r\n"}, "Ending....\n"},
      {{"\r\n\r\n"}, "\n\n"},
      {{"a\r", "\nb\r\n"}, "a\nb\n"},  // a CR LF split between two writes
      {{"a\rb"}, "a\rb"},              // a CR alone stays
      {{"Press --> "}, "Press --> "},  // a prompt has no line end
      {{"a\r"}, "a\r"},                // a CR at the very end is written at the end
      {{"I can't find file: MY\xFFOLD.DBF\r\n"}, "I can't find file: MY OLD.DBF\n"},
  };
  for (const auto& c : cases) {
    term::ConsoleText text;
    std::string out;
    for (const std::string& w : c.writes) text.Add(w.data(), w.size(), out);
    text.Finish(out);
    EXPECT_EQ(out, c.out) << c.writes.front();
  }
}

}  // namespace
