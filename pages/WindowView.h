// The window's side of a run over the pages: redraws of the window of this thread that asked
// for the work, and the run's messages as boxes.
#pragma once

#include <chrono>
#include <string_view>

#include "pages/PageReading.h"

namespace pagereading {

// Per-line redraws are spaced out; a reading of many pages spaces out its per-page redraws
// as well.
class WindowView final : public RunView {
 public:
  explicit WindowView(bool manyPages = false) : manyPages_(manyPages) {}
  void now() override { draw(true); }
  void page() override { draw(!manyPages_); }
  void line() override { draw(false); }
  void tell(std::string_view text, std::string_view caption) override;

 private:
  void draw(bool force);
  bool manyPages_;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace pagereading
