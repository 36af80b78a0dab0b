#pragma once
// A fresh directory for one test, made the current directory while it lives, removed after.
#include <string>

namespace harness {

// A file's bytes, by its path; a file that cannot be read reads as empty.
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

class TempDir {
 public:
  TempDir();
  // Made in another directory (the usual temporary directory where it is empty).
  explicit TempDir(const std::string& parent);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of a file in the directory.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // Writes a file of these bytes under the directory (name relative to it).
  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;
  bool Exists(const std::string& name) const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace harness
