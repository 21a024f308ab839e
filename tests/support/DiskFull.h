// A full disk for the tests of several folders, made with the process's file size limit.
#pragma once

#include <sys/resource.h>

#include <algorithm>
#include <csignal>

namespace rt::testing {

// No file of this process may grow past `bytes` while this lives; a write that would fails
// with EFBIG rather than raising SIGXFSZ.
class DiskFull {
 public:
  explicit DiskFull(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    const rlimit full{std::min(bytes, old_.rlim_max), old_.rlim_max};
    on_ = ::setrlimit(RLIMIT_FSIZE, &full) == 0;
  }
  ~DiskFull() {
    if (on_) ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }
  DiskFull(const DiskFull&) = delete;
  DiskFull& operator=(const DiskFull&) = delete;
  bool on() const { return on_; }

 private:
  void (*handler_)(int);
  rlimit old_{};
  bool on_ = false;
};

}  // namespace rt::testing
