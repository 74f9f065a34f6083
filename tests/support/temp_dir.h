// A folder of a test's own: made new and empty under /tmp, and removed with all it holds
// when the test is done with it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace glx::test {

class TempDir {
 public:
  // /tmp/glx-NAME-XXXXXX; made() is false when no folder could be made.
  explicit TempDir(std::string_view name) {
    std::string pattern = "/tmp/glx-" + std::string(name) + "-XXXXXX";
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    if (!path_.empty()) std::filesystem::remove_all(path_);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool made() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // A name in the folder.
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

}  // namespace glx::test
