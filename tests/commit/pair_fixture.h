#pragma once
// A table with memo fields and its memo file in each memo dialect, as the Original, and an
// older pair under the New name that a save replaces.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "tests/harness/temp_dir.h"

namespace pair_testing {

struct MemoDialect {
  const char* name;
  uint8_t version;        // byte 0 of a table with memo fields
  const char* extension;  // the memo file's
};
inline constexpr MemoDialect kMemoDialects[] = {
    {"DbaseThree", 0x83, ".DBT"},
    {"DbaseFour", 0x8B, ".DBT"},
    {"FoxPro", 0xF5, ".FPT"},
};
inline std::string DialectName(const testing::TestParamInfo<MemoDialect>& info) {
  return info.param.name;
}

// The pair under the New name before the save.
inline const std::string kOldTable = "the old table, which belongs with the old memo file";
inline const std::string kOldMemo = "the old memo file, which belongs with the old table";

// OLD.DBF with one memo field NOTES and one record, its memo file of 150 KB (three pieces
// of the copy), and the old pair NEW.DBF with its memo file, in the current directory.
void WritePairs(const MemoDialect& dialect);
using harness::ReadFile;
using harness::WriteFile;

}  // namespace pair_testing
