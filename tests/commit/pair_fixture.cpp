#include "tests/commit/pair_fixture.h"

#include <fstream>
#include <sstream>

#include "tests/harness/table_bytes.h"

namespace pair_testing {

void WritePairs(const MemoDialect& dialect) {
  harness::ThreeTable table;
  table.version = dialect.version;
  table.fields = {{"NOTES", 'M', 10, 0}};
  table.count = 1;
  table.records = {"          1"};
  const std::vector<uint8_t> bytes = harness::Bytes(table);
  WriteFile("OLD.DBF", std::string(bytes.begin(), bytes.end()));
  // The copy takes the memo file whole and does not read its blocks: a header's first
  // bytes and a text are enough to tell one file from another.
  std::string memo(300 * 512, 'm');
  memo.replace(0, 4, std::string("\0\0\1\x2C", 4));
  memo.replace(512, 12, "Hello memo\x1A\x1A");
  WriteFile(std::string("OLD") + dialect.extension, memo);
  WriteFile("NEW.DBF", kOldTable);
  WriteFile(std::string("NEW") + dialect.extension, kOldMemo);
}

}  // namespace pair_testing
