/*
 * Marks a window busy for as long as the object lives. The constructor disables each enabled
 * control of a kind that takes input and records which ones it disabled. The destructor re-enables
 * exactly those, clears the status text if progress ever showed any, and returns the focus.
 * Controls that were already disabled stay disabled.
 */
#include "runtime/ui/BusyWindow.h"

#include <QWidget>

#include "runtime/ui/Window.h"

namespace rt {
namespace {

bool takesInput(ControlKind kind) {
  switch (kind) {
    case ControlKind::Entry:
    case ControlKind::Text:
    case ControlKind::Button:
    case ControlKind::Check:
    case ControlKind::Option:
    case ControlKind::Radio:
    case ControlKind::List:
    case ControlKind::DropList:
      return true;
    default:
      return false;
  }
}

}  // namespace

BusyWindow::BusyWindow(Window& window) : window_(window), focused_(window.focusedControl()) {
  for (int c : window_.controls()) {
    if (!takesInput(window_.controlKind(c)) || !window_.enabled(c)) continue;
    window_.setEnabled(c, false);
    disabled_.push_back(c);
  }
}

void BusyWindow::progress(std::string_view text) {
  const auto now = std::chrono::steady_clock::now();
  // The first call always paints. Later calls within 50 ms of the last paint are dropped, so a run
  // that reports every record repaints about twenty times a second at most.
  if (told_ && now - lastPainted_ < std::chrono::milliseconds(50)) return;
  told_ = true;
  lastPainted_ = now;
  window_.showPassing(text);
  // repaint paints at once, without waiting for the event loop, which the run is holding.
  if (QWidget* top = window_.topLevel()) top->repaint();
}

BusyWindow::~BusyWindow() {
  if (told_) window_.showPassing({});
  for (int c : disabled_) window_.setEnabled(c, true);
  // Disabling the focused control sent the focus away; it comes back where it was.
  if (focused_ && window_.enabled(focused_)) window_.selectControl(focused_);
}

}  // namespace rt
