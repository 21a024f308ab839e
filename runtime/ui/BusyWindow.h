// A window whose own thread works through a long run takes no events until the run ends;
// while this lives, its fields and buttons show that, and afterwards they and the focus are
// as they were.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

namespace rt {

class Window;

class BusyWindow {
 public:
  explicit BusyWindow(Window& window);
  ~BusyWindow();
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  // How far the run is, in the status bar: painted at once, as the run takes the events that
  // would paint it, though not more often than the eye follows.
  void progress(std::string_view text);

 private:
  Window& window_;
  const int focused_;
  std::vector<int> disabled_;  // what was enabled before
  bool told_ = false;
  std::chrono::steady_clock::time_point lastPainted_;
};

}  // namespace rt
