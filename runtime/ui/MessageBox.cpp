/*
 * Shows message boxes and file dialogs that block the calling runtime thread until answered, and
 * lets other code find and press the ones that are open. Both ShowMessageBox forms build a
 * QMessageBox, map each added button to the value the caller gets back, and pick the value that
 * closing or Escape gives. They hand all three to runBox, which waits on the thread until a click,
 * a rejection or a posted close sets a non-zero result. While they wait, boxes and file dialogs
 * are listed in two registries, which openMessageBoxes and openFileDialogs copy and
 * pressMessageBoxButton clicks into.
 */
#include "runtime/ui/MessageBox.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <map>
#include <memory>

#include "runtime/proc/Events.h"
#include "runtime/proc/ProgramLife.h"
#include "runtime/proc/Threads.h"
#include "runtime/ui/QtText.h"
#include "runtime/ui/Window.h"
#include "runtime/ui/WindowLayer.h"

namespace rt {
namespace {

// Drops trailing spaces only, so "Hi  " becomes "Hi" and a text of only spaces becomes empty;
// leading spaces stay.
std::string_view clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Each '|' starts a new line, so "a||b" shows a, then a blank line, then b.
QString lines(std::string_view text) {
  return qtText(clipped(text)).replace('|', '\n');
}

// Pairs a runtime button flag with its Qt button; the array's order is the order in which buttons
// are added to a box.
struct StandardButton {
  int value;
  QMessageBox::StandardButton qt;
};
constexpr StandardButton kButtons[] = {
    {button::Ok, QMessageBox::Ok},         {button::Yes, QMessageBox::Yes},
    {button::No, QMessageBox::No},         {button::Cancel, QMessageBox::Cancel},
    {button::Abort, QMessageBox::Abort},   {button::Retry, QMessageBox::Retry},
    {button::Ignore, QMessageBox::Ignore},
};

// Exclamation and Hand map to Qt's Warning and Critical; None and any value not listed give no
// icon.
QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information:
      return QMessageBox::Information;
    case MessageIcon::Question:
      return QMessageBox::Question;
    case MessageIcon::Exclamation:
      return QMessageBox::Warning;
    case MessageIcon::Hand:
      return QMessageBox::Critical;
    case MessageIcon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

// Boxes currently waiting in runBox, newest last; returned by reference so runBox can add and
// erase entries.
std::vector<QMessageBox*>& boxes() {
  static std::vector<QMessageBox*> b;
  return b;
}

// File dialogs currently running in FileDialog, kept the same way as boxes().
std::vector<QFileDialog*>& fileDialogs() {
  static std::vector<QFileDialog*> d;
  return d;
}

// A box is as wide as its text needs, which can cut its caption in the title bar ("Par...
// File"); a spacer as wide as the caption plus the title bar's buttons keeps it whole.
void fitCaption(QMessageBox* box) {
  auto* grid = qobject_cast<QGridLayout*>(box->layout());
  if (!grid || box->windowTitle().isEmpty()) return;
  constexpr int kTitleBarButtons = 140;
  // Worked: a caption 200 pixels wide gives a spacer of 200 * 5 / 4 + 140 = 390 pixels.
  const int width =
      QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) * 5 / 4 + kTitleBarButtons;
  // The spacer takes a new last row spanning every column and has no height, so it widens the grid
  // without moving the other items.
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Shows box, blocks the caller's windows on this thread, and waits for a button.
// results maps each button to what the caller returns.
int runBox(QMessageBox* box, const std::map<QAbstractButton*, int>& results, int onClose) {
  const int thread = currentThread();
  // Takes ownership: the box is deleted on every return from runBox, after it has been hidden and
  // unregistered.
  std::unique_ptr<QMessageBox> owner(box);
  int result = 0;
  // A click gives the button's value, or onClose for a button not in results; 0 is kept to mean no
  // answer yet, which relies on every button value being non-zero.
  QObject::connect(box, &QMessageBox::buttonClicked, box, [&, thread](QAbstractButton* b) {
    auto it = results.find(b);
    result = it == results.end() ? onClose : it->second;
    wake(thread);
  });
  // Closing by the title bar or Escape rejects the dialog; the test keeps a value that a click has
  // already set.
  QObject::connect(box, &QDialog::rejected, box, [&, thread] {
    if (result == 0) result = onClose;
    wake(thread);
  });
  standInFrontOfOwner(box);
  ModalScope scope;
  fitCaption(box);
  // The box is shown non-modal, so Qt blocks no windows itself; the ModalScope is held for the
  // whole wait.
  box->setWindowModality(Qt::NonModal);
  box->show();
  registerRuntimeDialog(box, thread);
  boxes().push_back(box);
  // A close posted to the thread closes the box, the window on top of it.
  waitUntil([&] {
    // A posted close counts only while no button has answered, and taking it removes it from the
    // queue so it is not handled again.
    if (result == 0 && takeUntargeted(EventKind::CloseWindow)) result = onClose;
    return result != 0;
  });
  std::erase(boxes(), box);
  unregisterRuntimeDialog(box);
  box->hide();
  return result;
}

}  // namespace

int ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon, int buttons,
                   int defaultButton) {
  // A flag value holding none of the seven button flags falls back to a lone Ok button.
  if ((buttons & (button::Ok | button::Yes | button::No | button::Cancel | button::Abort |
                  button::Retry | button::Ignore)) == 0)
    buttons = button::Ok;
  auto* box = new QMessageBox(qtIcon(icon), qtText(clipped(caption)), lines(text));
  std::map<QAbstractButton*, int> results;
  int onClose = 0;
  // Buttons are added in kButtons order, whatever the order of the flags; a defaultButton that is
  // not among them leaves Qt's own default.
  for (const StandardButton& b : kButtons) {
    if (!(buttons & b.value)) continue;
    QAbstractButton* qb = box->addButton(b.qt);
    results[qb] = b.value;
    if (b.value == defaultButton) box->setDefaultButton(static_cast<QPushButton*>(qb));
  }
  // Escape and closing give the first of Cancel, No, Ok and Abort that is present: Yes|No gives
  // No, and Retry|Cancel gives Cancel.
  for (int escape : {button::Cancel, button::No, button::Ok, button::Abort})
    if (!onClose && (buttons & escape)) onClose = escape;
  // Only Yes, Retry or Ignore can remain here; the map is ordered by button address, so this is
  // whichever of them sorts first there.
  if (!onClose) onClose = results.begin()->second;
  for (const auto& [qb, value] : results)
    if (value == onClose) box->setEscapeButton(qb);
  return runBox(box, results, onClose);
}

int ShowMessageBox(std::string_view text, std::string_view caption, MessageIcon icon,
                   std::string_view buttonTexts, int defaultButton) {
  // Buttons are numbered from 1 in the order of their '|'-separated texts, and that number is
  // returned: "Save|Discard|Cancel" gives 1, 2 and 3, and closing the box returns 3, the last.
  auto* box = new QMessageBox(qtIcon(icon), qtText(clipped(caption)), lines(text));
  std::map<QAbstractButton*, int> results;
  int n = 0;
  QAbstractButton* last = nullptr;
  // An empty text still yields one button with no label, since split returns one empty part, so
  // last is never null below.
  for (const QString& t : qtText(buttonTexts).split('|')) {
    QPushButton* b = box->addButton(t, QMessageBox::ActionRole);
    results[b] = ++n;
    last = b;
    if (n == defaultButton) box->setDefaultButton(b);
  }
  box->setEscapeButton(last);
  return runBox(box, results, n);
}

// Asks whether to exit after showing the message; any answer but Yes returns to the caller, and
// Yes closes every open window and ends the program with code 0.
void StopProgram(std::string_view text) {
  std::string message(clipped(text));
  // The two bars become a blank line between the message and the question.
  message += "||Exit the program?";
  if (ShowMessageBox(message, "Stop", MessageIcon::Hand, button::Yes | button::No, button::No) !=
      button::Yes)
    return;
  for (Window* w : openWindows()) w->close();
  endProgram(0);
}

// A copy, so the caller can keep iterating while boxes close and leave the list.
std::vector<QMessageBox*> openMessageBoxes() {
  return boxes();
}

// Clicks the standard button for a flag value if the box has it, which runs runBox's handler just
// as a user's click would. Returns false when the value is no known flag or the box lacks that
// button.
bool pressMessageBoxButton(QMessageBox* box, int buttonValue) {
  for (const StandardButton& b : kButtons) {
    if (b.value != buttonValue) continue;
    if (QAbstractButton* qb = box->button(b.qt)) {
      qb->click();
      return true;
    }
  }
  return false;
}

bool pressMessageBoxButton(QMessageBox* box, std::string_view text) {
  // The '&' mnemonic markers are dropped on both sides and case is ignored, so "yes" matches
  // "&Yes"; the first match is clicked.
  const QString want = qtText(text).remove('&');
  for (QAbstractButton* b : box->buttons()) {
    if (QString(b->text()).remove('&').compare(want, Qt::CaseInsensitive) == 0) {
      b->click();
      return true;
    }
  }
  return false;
}

// Turns "Text|*.txt;*.doc|All|*.*" into "Text (*.txt *.doc);;All (*)": parts pair up as a name and
// its patterns, a last name without patterns is dropped, and "*.*" becomes "*".
std::string qtFileFilter(std::string_view masks) {
  const QStringList parts = qtText(clipped(masks)).split('|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == "*.*") p = "*";
    }
    filters << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
  }
  return storedText(filters.join(";;"));
}

std::vector<std::string> FileDialog(const FileDialogRequest& r) {
  std::string dir(clipped(r.directory));
  // Backslash separators become '/'; an empty directory opens the dialog at the current directory.
  for (char& c : dir)
    if (c == '\\') c = '/';
  auto dialog = std::make_unique<QFileDialog>(nullptr, qtText(r.title),
                                              dir.empty() ? QDir::currentPath() : qtText(dir));
  QFileDialog* d = dialog.get();
  d->setOption(QFileDialog::DontUseNativeDialog);
  d->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // A directory request wins over save and multiple; otherwise save allows a new name, while open
  // requires existing files.
  if (r.directoryOnly)
    d->setFileMode(QFileDialog::Directory);
  else if (r.save)
    d->setFileMode(QFileDialog::AnyFile);
  else
    d->setFileMode(r.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!clipped(r.masks).empty()) d->setNameFilter(qtText(qtFileFilter(r.masks)));
  if (!clipped(r.file).empty()) d->selectFile(qtText(clipped(r.file)));
  // Listed for openFileDialogs only while runDialog runs.
  fileDialogs().push_back(d);
  const bool accepted = runDialog(d);
  std::erase(fileDialogs(), d);
  std::vector<std::string> out;
  // A cancelled dialog returns no paths; the dialog is still alive here and is deleted when the
  // function returns.
  if (accepted)
    for (const QString& f : d->selectedFiles()) out.push_back(storedText(f));
  return out;
}

std::vector<QFileDialog*> openFileDialogs() {
  return fileDialogs();
}

}  // namespace rt
