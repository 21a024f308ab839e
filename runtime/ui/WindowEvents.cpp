// What a window does with the user's keys, clicks and focus, and with its timer.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

#include "runtime/ui/Clock.h"
#include "runtime/ui/ControlAdapter.h"
#include "runtime/ui/Help.h"
#include "runtime/ui/QtText.h"
#include "runtime/ui/Window.h"
#include "runtime/ui/WindowLayer.h"
#include "runtime/ui/WindowLayerInternal.h"

namespace rt {

namespace {

int keyCodeOf(const QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return key::F1 + (k - Qt::Key_F1);
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return key::Enter;
  if (k == Qt::Key_Escape) return key::Escape;
  if (k == Qt::Key_Insert) return key::Insert;
  if (k == Qt::Key_Delete) return key::Delete;
  const QString t = e->text();
  if (t.size() == 1 && t[0].unicode() >= 0x20 && t[0].unicode() < 0x7F) return t[0].unicode();
  return 0;
}

int mouseCodeOf(const QEvent* e) {
  const auto* m = static_cast<const QMouseEvent*>(e);
  const bool dbl = e->type() == QEvent::MouseButtonDblClick;
  switch (m->button()) {
    case Qt::LeftButton:
      return dbl ? key::MouseLeft2 : key::MouseLeft;
    case Qt::RightButton:
      return dbl ? key::MouseRight2 : key::MouseRight;
    case Qt::MiddleButton:
      return key::MouseCenter;
    default:
      return 0;
  }
}

}  // namespace

std::string Window::expectedInput(int control) const {
  const Control* c = find(control);
  if (!c) return {};
  if (const auto width = c->binding.textLimit())
    return "Enter at most " + std::to_string(*width) + " characters";
  const std::optional<double> limit = c->binding.limit();
  if (c->picture) return c->picture->expected(limit);
  if (!limit) return {};
  return Picture(std::floor(*limit) == *limit ? "@n-20" : "@n-20.2").expected(limit);
}

void Window::refuse(int control) {
  selectControl(control);
  if (QWidget* field = this->control(control)) {
    for (QWidget* p = field->parentWidget(); p; p = p->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(p)) scroll->ensureWidgetVisible(field);
  }
  tellExpected(control);
}

void Window::tellExpected(int control) {
  const std::string says = expectedInput(control);
  if (says.empty()) return;
  // A window without a status bar of its own says it in the frame's.
  Window* frame = frameWindow();
  if (!main_ && !body_->findChild<QStatusBar*>("status") && frame)
    frame->showStatus(says);
  else
    showStatus(says);
  QWidget* field = this->control(control);
  if (!field) return;
  // A tip of the window's own: a tool tip would go with the release of the click that
  // left the field.
  if (!refusalTip_) {
    refusalTip_ = new QLabel(body_);
    refusalTip_->setObjectName("refusalTip");
    refusalTip_->setPalette(QToolTip::palette());
    refusalTip_->setAutoFillBackground(true);
    refusalTip_->setFrameShape(QFrame::Box);
    refusalTip_->setMargin(2);
    refusalTip_->setAttribute(Qt::WA_TransparentForMouseEvents);  // the field below stays reachable
  }
  refusalTip_->setText(qtText(says));
  refusalTip_->adjustSize();
  QPoint at = field->mapTo(body_.data(), QPoint(0, field->height() + 2));
  at.setX(std::max(0, std::min(at.x(), body_->width() - refusalTip_->width())));
  refusalTip_->move(at);
  refusalTip_->raise();
  refusalTip_->show();
  refusalTipFor_ = control;
}

void Window::selectControl(int control) {
  Control* c = made(control);
  if (!c) return;
  if (c->page && c->sheet) {
    c->sheet->setCurrentWidget(c->page);
    return;
  }
  // Bring the control's tab forward first, so the focus can go to it.
  for (int p = c->desc.parent; p != 0;) {
    Control* pc = find(p);
    if (!pc) break;
    if (pc->page && pc->sheet) pc->sheet->setCurrentWidget(pc->page);
    p = pc->desc.parent;
  }
  const bool had = c->widget->hasFocus();
  focusStop(c->widget);
  // In a window that is not the active one yet the focus arrives only with its activation,
  // which enters no control: the selection is told of here.
  if (!had && !c->widget->hasFocus()) post(EventKind::Selected, control);
}

int Window::focusedControl() const {
  const QWidget* f = QApplication::focusWidget();
  for (; f; f = f->parentWidget()) {
    for (const auto& [n, c] : controls_)
      if (c->widget == f) return n;
  }
  return 0;
}

Window::Stops Window::stopsIn(const QWidget* within) const {
  Stops s;
  for (QWidget* w = body_->nextInFocusChain(); w && w != body_; w = w->nextInFocusChain()) {
    if (!(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() || !w->isVisibleTo(body_) ||
        !within->isAncestorOf(w))
      continue;
    const int n = controlAt(w);
    if (!n) continue;
    const Control& c = *controls_.at(n);
    switch (c.desc.kind) {
      case ControlKind::Entry:
      case ControlKind::Text:
        if (!w->property("readOnly").toBool()) s.field = w;
        break;
      case ControlKind::DropList:
      case ControlKind::List:
        s.field = w;
        break;
      case ControlKind::Sheet:
        if (!s.tabs && qobject_cast<QTabBar*>(w)) s.tabs = w;
        break;
      case ControlKind::Button:
      case ControlKind::Check:
      case ControlKind::Radio:
        if (!s.button && w == c.widget) s.button = w;
        break;
      default:
        break;
    }
    if (s.field) break;
  }
  return s;
}

void Window::focusStop(QWidget* w, Qt::FocusReason reason) {
  w->setFocus(reason);
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();  // typing replaces, as after Tab
}

void Window::focusFirstControl() {
  // A page without a field gives the tabs the focus, so that the keys can reach the others.
  // A window without any of these takes the keys itself (the splash's close keys).
  const Stops s = stopsIn(body_);
  focusStop(s.field ? s.field : s.tabs ? s.tabs : s.button ? s.button : body_.data());
}

// Ctrl+Tab, Ctrl+PgDn and back turn the page of the sheet holding the focus, else of the
// window's first sheet, wherever the focus is: on a button they would otherwise move the
// focus on, and a space typed next would press whatever it reached.
bool Window::turnPage(const QKeyEvent* e) {
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (!(mods & Qt::ControlModifier) || (mods & ~(Qt::ControlModifier | Qt::ShiftModifier)))
    return false;
  const bool shift = mods & Qt::ShiftModifier;
  int step = 0;
  switch (e->key()) {
    case Qt::Key_Tab:
      step = shift ? -1 : 1;
      break;
    case Qt::Key_Backtab:
      step = -1;
      break;
    case Qt::Key_PageDown:
      step = shift ? 0 : 1;
      break;
    case Qt::Key_PageUp:
      step = shift ? 0 : -1;
      break;
    default:
      break;
  }
  // Inside a frame, Ctrl+Tab goes on to its next window; Ctrl+PgDn still turns the page.
  if (!step || (sub_ && (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab))) return false;
  QTabWidget* sheet = nullptr;
  for (const QWidget* f = QApplication::focusWidget(); f && f != body_ && !sheet;
       f = f->parentWidget())
    if (const int n = madeControlOf(f); n && controls_.at(n)->desc.kind == ControlKind::Sheet)
      sheet = controls_.at(n)->sheet;
  for (auto it = order_.begin(); !sheet && it != order_.end(); ++it) {
    const Control& c = *controls_.at(*it);
    if (c.desc.kind == ControlKind::Sheet && c.sheet && !c.desc.wizard &&
        c.sheet->isVisibleTo(body_) && c.sheet->isEnabled())
      sheet = c.sheet;
  }
  if (!sheet || sheet->count() == 0) return false;
  const int count = sheet->count();
  int i = sheet->currentIndex();
  for (int tries = 0; tries < count; ++tries) {
    i = (i + step + count) % count;
    if (sheet->isTabEnabled(i) && sheet->isTabVisible(i)) break;
  }
  sheet->setCurrentIndex(i);  // a page left until it shows is made here
  const Stops s = stopsIn(sheet->currentWidget());
  focusStop(s.field ? s.field : sheet->tabBar());
  return true;
}

void Window::activate(QWidget* focus) {
  if (!open_) return;
  if (sub_ && sub_->mdiArea()) {
    sub_->mdiArea()->setActiveSubWindow(sub_);
    sub_->window()->activateWindow();
  } else {
    body_->raise();
    body_->activateWindow();
  }
  const bool usable = focus && controlAt(focus) && focus->isEnabled() &&
                      focus->isVisibleTo(body_) && (focus->focusPolicy() & Qt::TabFocus);
  if (usable)
    focus->setFocus(Qt::ActiveWindowFocusReason);
  else
    focusFirstControl();
}

void Window::bringForward() {
  activate(body_->focusWidget());
}

bool Window::keyPressed(const QKeyEvent* e) {
  if (blocked_ || (e->modifiers() & ~Qt::KeypadModifier)) return false;
  auto button = [this](bool ControlDesc::*role) -> QAbstractButton* {
    for (int n : order_) {
      const Control& c = *controls_[n];
      if (c.desc.kind == ControlKind::Button && c.desc.*role && c.widget && c.widget->isEnabled() &&
          c.widget->isVisibleTo(body_))
        return static_cast<QAbstractButton*>(c.widget);
    }
    return nullptr;
  };
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // From a single-line entry or the tabs only: a text takes its new line, a button or
      // list acts.
      QWidget* f = QApplication::focusWidget();
      if (!qobject_cast<QLineEdit*>(f) && !qobject_cast<QComboBox*>(f) &&
          !qobject_cast<QTabBar*>(f))
        return false;
      QAbstractButton* ok = button(&ControlDesc::okButton);
      if (!ok) ok = button(&ControlDesc::defaultButton);
      if (!ok) return false;
      ok->click();
      return true;
    }
    case Qt::Key_Escape:
      if (QAbstractButton* cancel = button(&ControlDesc::cancelButton)) {
        cancel->click();
        return true;
      }
      if (desc_.kind == WindowKind::MdiFrame) return false;
      post(EventKind::CloseWindow);
      return true;
    default:
      return false;
  }
}

// A child's own Alt+letter comes before the frame's menu of that letter, as its caption shows
// it underlined; 0 when no shown, enabled button or labelled field has it.
int Window::mnemonicOf(const QKeyEvent* e) const {
  if (!sub_ || (e->modifiers() & ~Qt::KeypadModifier) != Qt::AltModifier) return 0;
  const QKeyCombination key(Qt::AltModifier, Qt::Key(e->key()));
  for (int n : order_) {
    const Control& c = *controls_.at(n);
    if (!c.widget || !c.widget->isEnabled() || !c.widget->isVisibleTo(body_)) continue;
    QString caption;
    if (auto* b = qobject_cast<QAbstractButton*>(c.widget))
      caption = b->text();
    else if (auto* l = qobject_cast<QLabel*>(c.widget); l && l->buddy())
      caption = l->text();
    const QKeySequence m = QKeySequence::mnemonic(caption);
    if (!m.isEmpty() && m[0] == key) return n;
  }
  return 0;
}

void Window::actOnMnemonic(int control) {
  QWidget* w = controls_.at(control)->widget;
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    if (b->focusPolicy() & Qt::TabFocus) b->setFocus(Qt::ShortcutFocusReason);
    b->click();
  } else if (QWidget* field = static_cast<QLabel*>(w)->buddy()) {
    focusStop(field, Qt::ShortcutFocusReason);
  }
}

// ---- timer and keys ----------------------------------------------------------------

void Window::setTimer(long hundredths) {
  timer_ = std::max(0L, hundredths);
  if (open_) startTimer();
}

void Window::startTimer() {
  qtTimer_.reset();
  detail::forgetTimer(this);
  if (timer_ <= 0) return;
  if (TimerClock* c = timerClock()) {
    c->start(this, timer_);
    return;
  }
  auto* t = new QTimer;
  t->setInterval(static_cast<int>(timer_ * 10));
  connect(t, &QTimer::timeout, this, [this] { post(EventKind::Timer); });
  t->start();
  qtTimer_.reset(t);
}

void Window::addAlertKey(int code) {
  alerts_.insert(code);
}

int Window::controlAt(const QObject* o) const {
  for (; o; o = o->parent())
    if (const int n = madeControlOf(o)) return n;
  return 0;
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      pageShown(watched);
      break;
    case QEvent::Close:
      return closeAsked(watched, event);
    case QEvent::WindowDeactivate:
    case QEvent::WindowActivate:
      activationChanged(watched, event->type() == QEvent::WindowActivate);
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      mousePressed(watched, event);
      break;
    case QEvent::ShortcutOverride:
      // Taken as a key press of the window's own instead of the frame's shortcut.
      if (!blocked_ && mnemonicOf(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
      }
      break;
    case QEvent::KeyPress:
      return keyArrived(watched, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
      focusEntered(watched, static_cast<QFocusEvent*>(event));
      break;
    case QEvent::FocusOut:
      focusLeft(watched);
      break;
    default:
      break;
  }
  return false;
}

// A tab's page is made when it first shows.
void Window::pageShown(const QObject* watched) {
  for (auto& [n, c] : controls_)
    if (c->deferred && c->page == watched) {
      makePage(*c);
      return;
    }
}

// The close box asks the procedure, which closes the window through its own event.
bool Window::closeAsked(const QObject* watched, QEvent* event) {
  if (closing_ || (watched != body_.data() && watched != sub_.data())) return false;
  event->ignore();
  post(EventKind::CloseWindow);
  return true;
}

void Window::activationChanged(const QObject* watched, bool active) {
  if (watched != body_.data() || sub_) return;
  if (!active) {
    post(EventKind::LoseFocus);
    return;
  }
  if (!open_) return;
  post(EventKind::GainFocus);
  // The active child stays active inside the frame while a window of its own (a box, a
  // dialog) has the keys, so it is told here that the focus came back to it.
  if (Window* child = activeChild()) child->post(EventKind::GainFocus);
}

void Window::mousePressed(const QObject* watched, QEvent* event) {
  const int code = mouseCodeOf(event);
  const int n = controlAt(watched);
  if (code && isAlertKey(code) && !blocked_) post(EventKind::AlertKey, n, code);
  // An entry that looks like a link acts on a plain click.
  if (code == key::MouseLeft && n && controls_[n]->desc.link && !blocked_)
    post(EventKind::Accepted, n);
}

bool Window::keyArrived(const QObject* watched, const QKeyEvent* event) {
  if (!blocked_ && turnPage(event)) return true;
  if (const int n = blocked_ ? 0 : mnemonicOf(event)) {
    actOnMnemonic(n);
    return true;
  }
  const int code = keyCodeOf(event);
  if (code && isAlertKey(code) && !blocked_) {
    post(EventKind::AlertKey, controlAt(watched), code);
    return true;
  }
  if (code == key::F1) {
    showHelp(procedure_);
    return true;
  }
  // Keys the controls leave alone arrive here last.
  return watched == body_.data() && keyPressed(event);
}

void Window::focusEntered(const QObject* watched, const QFocusEvent* event) {
  const int n = controlAt(watched);
  if (!n || controls_[n]->widget != watched) return;
  const std::string& own = controls_[n]->desc.status;
  if (controls_[n]->refused)
    tellExpected(n);
  else
    showStatus(own.empty() ? statusText_ : own);
  // The window getting the focus back is no entering of the control: a box that a
  // control's entering shows would otherwise come again as it closes.
  if (event->reason() != Qt::ActiveWindowFocusReason) post(EventKind::Selected, n);
}

// A text box gives its value when the focus leaves it, as an entry does at Enter.
void Window::focusLeft(const QObject* watched) {
  const int n = controlAt(watched);
  if (n && n == refusalTipFor_ && refusalTip_) refusalTip_->hide();
  if (n && controls_[n]->widget == watched && controls_[n]->desc.kind == ControlKind::Text &&
      controls_[n]->edited) {
    controls_[n]->edited = false;
    post(EventKind::Accepted, n);
  }
}

}  // namespace rt
