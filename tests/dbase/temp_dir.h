#pragma once
// A folder of the test's own in the working directory (the build tree, a real file
// system), removed with everything in it when the test ends.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace dbase::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::current_path() / "dbase_test.XXXXXX").string();
    path_ = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool Made() const { return !path_.empty(); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace dbase::testing
