#include "pages/WindowView.h"

#include <QWidget>
#include <vector>

#include "runtime/proc/Threads.h"
#include "runtime/ui/MessageBox.h"
#include "runtime/ui/Window.h"
#include "runtime/ui/WindowLayer.h"

namespace pagereading {

void WindowView::tell(std::string_view text, std::string_view caption) {
  rt::ShowMessageBox(text, caption);
}

void WindowView::draw(bool force) {
  const auto t = std::chrono::steady_clock::now();
  // Often enough to follow; a reading of many pages paints less, its window being most of
  // its cost otherwise.
  const auto spacing = std::chrono::milliseconds(manyPages_ ? 80 : 40);
  if (!force && t - last_ < spacing) return;
  last_ = t;
  const std::vector<rt::Window*> windows = rt::threadWindows(rt::currentThread());
  if (windows.empty()) return;
  rt::Window* w = windows.back();
  w->displayControls();
  if (QWidget* top = w->topLevel()) top->repaint();
}

}  // namespace pagereading
