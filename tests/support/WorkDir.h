// A fresh temporary directory (for tests and benchmarks), removed with everything in it at the end;
// by default the working directory for its lifetime, as the programs keep their data files in
// theirs.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace rt::testing {

class WorkDir {
 public:
  enum Mode { Enter, Stay };
  explicit WorkDir(Mode mode = Enter) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "twtestXXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), tmpl);
    dir_ = tmpl;
    if (mode == Enter) {
      old_ = std::filesystem::current_path();
      std::filesystem::current_path(dir_);
    }
  }
  ~WorkDir() {
    std::error_code ec;
    if (!old_.empty()) std::filesystem::current_path(old_, ec);
    // A test may have taken the write permission away.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  WorkDir(const WorkDir&) = delete;
  WorkDir& operator=(const WorkDir&) = delete;

  const std::string& path() const { return dir_; }
  std::string at(std::string_view name) const { return dir_ + "/" + std::string(name); }

 private:
  std::string dir_;
  std::filesystem::path old_;
};

}  // namespace rt::testing
