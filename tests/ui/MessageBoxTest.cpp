// Message boxes, StopProgram and the file dialog as runtime windows a test can answer.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QWidget>

#include "UiFixture.h"
#include "runtime/proc/ProgramLife.h"
#include "tests/support/ExpectMessage.h"

using rt::testing::expectMessage;
using ::testing::_;
using ::testing::StartsWith;

namespace uitest {
namespace {

using rt::button::Cancel;
using rt::button::No;
using rt::button::Ok;
using rt::button::Yes;

// Adds nothing to UiTest. Each test starts a procedure thread through the inherited driver, and
// the test thread then waits for the box or dialog that thread opens and answers it.
class MessageBoxes : public UiTest {};

TEST_F(MessageBoxes, ButtonPressedIsReturned) {
  struct Case {
    int buttons, press, want;
  };
  // Each row gives the buttons offered, the button pressed and the value ShowMessageBox must
  // return. In the last row no buttons are given, so the box must show exactly one button and
  // still return Ok.
  const Case cases[] = {
      {Yes | No, No, No},
      {Yes | No, Yes, Yes},
      {Ok | Cancel, Cancel, Cancel},
      {0, Ok, Ok},  // no buttons given: OK alone
  };
  for (const Case& c : cases) {
    int got = -1;
    // got is written on the procedure thread. It is read only after waitForThreadsToEnd, so the
    // assignment has happened by the time the expectation runs.
    driver.start([&] {
      got =
          rt::ShowMessageBox("Line one|Line two", "Question", rt::MessageIcon::Question, c.buttons);
    });
    QMessageBox* box = driver.waitForMessageBox();
    ASSERT_NE(box, nullptr);
    // The runtime keeps the text with its '|' separators, while the QMessageBox shows each '|' as
    // a line break.
    EXPECT_EQ(driver.messageText(box), "Line one|Line two");
    EXPECT_EQ(box->text().toStdString(), "Line one\nLine two");
    EXPECT_EQ(driver.messageCaption(box), "Question");
    if (c.buttons == 0) {
      EXPECT_EQ(box->buttons().size(), 1);
    }
    EXPECT_TRUE(driver.answer(c.press));
    driver.waitForThreadsToEnd();
    EXPECT_EQ(got, c.want) << c.buttons;
  }
}

TEST_F(MessageBoxes, BoxIsWideEnoughForItsCaption) {
  const std::string caption = "Parse HTML File of a rather long name";
  driver.start([&] { rt::ShowMessageBox("Done.", caption); });
  QMessageBox* box = driver.waitForMessageBox();
  ASSERT_NE(box, nullptr);
  // The caption's width is measured in the box's own font. The box must be more than 100 pixels
  // wider than that caption.
  const int captionWidth =
      QFontMetrics(box->font()).horizontalAdvance(QString::fromStdString(caption));
  EXPECT_GT(box->width(), captionWidth + 100);
  EXPECT_TRUE(driver.answer(Ok));
  driver.waitForThreadsToEnd();
}

TEST_F(MessageBoxes, TextButtonsReturnTheirNumber) {
  int got = -1;
  // Text buttons are given as '|'-separated labels, and the one pressed returns its position
  // counted from 1. "&No" is second, so got is 2. The driver finds the button by its label without
  // the '&'.
  driver.start(
      [&] { got = rt::ShowMessageBox("Delete it?", "", rt::MessageIcon::None, "&Yes|&No|Maybe"); });
  ASSERT_NE(driver.waitForMessageBox(), nullptr);
  EXPECT_TRUE(driver.answer("No"));
  driver.waitForThreadsToEnd();
  EXPECT_EQ(got, 2);
}

TEST_F(MessageBoxes, ClosingTheBoxCountsAsCancelOrNo) {
  // Rejecting the box, as closing it does, returns Cancel when Cancel is offered and No when it is
  // not. buttons is copied into b for the lambda.
  for (auto [buttons, want] : {std::pair{Yes | No | Cancel, Cancel}, std::pair{Yes | No, No}}) {
    int got = -1;
    driver.start([&, b = buttons] {
      got = rt::ShowMessageBox("Sure?", "Confirm", rt::MessageIcon::Question, b);
    });
    QMessageBox* box = driver.waitForMessageBox();
    ASSERT_NE(box, nullptr);
    box->reject();
    driver.waitForThreadsToEnd();
    EXPECT_EQ(got, want);
  }
}

TEST_F(MessageBoxes, BoxIsModalOnlyOnItsThread) {
  int got = 0;
  driver.start([&] {
    // The box is opened from the form's Accepted handler, so it runs on the form's procedure
    // thread.
    Recorder w(simpleWindow("Form"), "UpdateThings");
    w.onAccepted = [&](Recorder&) {
      got = rt::ShowMessageBox("Save?", "Form", rt::MessageIcon::Question, Yes | No);
      return rt::Flow::Cycle;
    };
    w.Run();
  });
  // startOther opens a window titled "Other" on a thread of its own and returns that window's
  // event log.
  const auto otherLog = startOther();
  rt::Window* form = driver.waitForWindow("UpdateThings");
  rt::Window* other = driver.waitForWindow("Other");
  ASSERT_TRUE(form && other);
  driver.press(form, 3);
  ASSERT_NE(driver.waitForMessageBox(), nullptr);
  // While the box is up, only the form on the box's thread is disabled.
  EXPECT_FALSE(form->widget()->isEnabled());
  driver.press(other, 3);
  // The window on the other thread still takes the press and logs exactly one Accepted for control
  // 3.
  EXPECT_EQ(countOf(*otherLog, rt::EventKind::Accepted, 3), 1);
  EXPECT_TRUE(driver.answer(Yes));
  EXPECT_EQ(got, Yes);
  EXPECT_TRUE(form->widget()->isEnabled());
}

TEST_F(MessageBoxes, StopProgramNoReturnsYesEndsTheProgram) {
  int ended = -1;
  bool tasksRan = false;
  // The program-end hook records the exit code instead of ending the process. It is cleared at the
  // end of the test so later tests get the normal end again.
  rt::setProgramEnd([&](int code) { ended = code; });
  rt::addShutdownTask([&] { tasksRan = true; });
  bool returned = false;
  driver.start([&] {
    rt::StopProgram("The data files are damaged.");
    returned = true;
    Recorder w(simpleWindow("Still here"), "Still");
    w.onAccepted = [](Recorder&) {
      rt::StopProgram("Again");
      return rt::Flow::Cycle;
    };
    w.Run();
  });
  // The first box is titled "Stop" and starts with the given text and a '|'. Answering No makes
  // StopProgram return, so returned becomes true and ended stays -1.
  EXPECT_TRUE(expectMessage(driver, "Stop", StartsWith("The data files are damaged.|"), No));
  EXPECT_TRUE(returned);
  EXPECT_EQ(ended, -1);
  rt::Window* w = driver.waitForWindow("Still");
  ASSERT_NE(w, nullptr);
  // The press runs the window's Accepted handler, which calls StopProgram a second time. Answering
  // Yes there runs the shutdown tasks, ends with code 0 and leaves no window open.
  driver.press(w, 3);
  ASSERT_NE(driver.waitForMessageBox(), nullptr);
  EXPECT_TRUE(driver.answer(Yes));
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(tasksRan);
  EXPECT_TRUE(rt::openWindows().empty());
  rt::setProgramEnd(nullptr);
}

// Each "label|masks" pair becomes "label (masks)" with ';' turned into spaces, and pairs are
// joined by ";;". "*.*" becomes "*", trailing blanks are dropped, and an empty mask gives an empty
// filter.
TEST(FileFilter, MasksBecomeQtFilters) {
  EXPECT_EQ(rt::qtFileFilter("HTML files|*.htm;*.html|All files|*.*"),
            "HTML files (*.htm *.html);;All files (*)");
  EXPECT_EQ(rt::qtFileFilter("Pictures|*.jpg   "), "Pictures (*.jpg)");
  EXPECT_EQ(rt::qtFileFilter(""), "");
}

TEST_F(MessageBoxes, FileDialogReturnsTheChosenFileOrNothing) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile f(dir.filePath("page.htm"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // chosen starts with one entry so that the test sees FileDialog replace it.
  std::vector<std::string> chosen{"unset"};
  rt::FileDialogRequest req;
  req.title = "Pick a Page";
  req.masks = "HTML|*.htm|All files|*.*";
  // The directory is padded with trailing blanks. The dialog must still open in that directory,
  // compared by canonical path.
  req.directory = dir.path().toStdString() + "   ";
  driver.start([&] { chosen = rt::FileDialog(req); });
  QFileDialog* d = driver.waitForFileDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), "Pick a Page");
  EXPECT_EQ(QDir(d->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
  EXPECT_TRUE(driver.chooseFiles({dir.filePath("page.htm").toStdString()}));
  driver.waitForThreadsToEnd();
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(chosen[0])).fileName(), "page.htm");

  // The same request run again and cancelled must give an empty vector.
  driver.start([&] { chosen = rt::FileDialog(req); });
  ASSERT_NE(driver.waitForFileDialog(), nullptr);
  EXPECT_TRUE(driver.cancelFileDialog());
  driver.waitForThreadsToEnd();
  EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(MessageBoxes, FileDialogCanChooseSeveralFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"a.htm", "b.htm", "c.htm"}) {
    // Each QFile is closed when it goes out of scope, leaving an empty file behind.
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  std::vector<std::string> chosen;
  rt::FileDialogRequest req;
  req.title = "Pick Pages";
  req.directory = dir.path().toStdString();
  req.multiple = true;
  driver.start([&] { chosen = rt::FileDialog(req); });
  QFileDialog* d = driver.waitForFileDialog();
  ASSERT_NE(d, nullptr);
  // With multiple set, the dialog must be in the mode that accepts several existing files.
  EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_TRUE(driver.chooseFiles(
      {dir.filePath("a.htm").toStdString(), dir.filePath("c.htm").toStdString()}));
  driver.waitForThreadsToEnd();
  std::vector<std::string> names;
  for (const auto& c : chosen)
    names.push_back(QFileInfo(QString::fromStdString(c)).fileName().toStdString());
  // The names are sorted so the comparison does not depend on the order FileDialog returns them
  // in.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.htm", "c.htm"}));
}

}  // namespace
}  // namespace uitest

#include <QPrintDialog>

#include "runtime/ui/Printing.h"
#include "runtime/ui/WindowLayer.h"

namespace uitest {
namespace {

TEST_F(MessageBoxes, PrinterSetupWaitsOnItsThreadOnly) {
  int result = -1;
  driver.start([&] { result = rt::PrinterSetup() ? 1 : 0; });
  // The printer dialog is neither a message box nor a file dialog, so the test polls
  // runtimeDialogs for it instead.
  ASSERT_TRUE(driver.waitUntil([] { return !rt::runtimeDialogs().empty(); }));
  auto* d = qobject_cast<QPrintDialog*>(rt::runtimeDialogs().back());
  ASSERT_NE(d, nullptr);
  // The dialog must edit the program's own printer object, not a copy of it.
  EXPECT_EQ(d->printer(), &rt::programPrinter());
  d->reject();
  driver.waitForThreadsToEnd();
  // Rejecting the dialog makes PrinterSetup return false, which gives 0.
  EXPECT_EQ(result, 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(MessageBoxes, PostedCloseClosesTheBoxOnTop) {
  int got = -1;
  // log starts as an empty vector, so the pointer is never null even before the thread stores the
  // window's log in it.
  auto log = std::make_shared<std::vector<rt::Event>>();
  // start returns the procedure thread's id, and PostEvent uses it as the target.
  const int t = driver.start([&] {
    Recorder w(simpleWindow("Under"), "Under");
    log = w.log;
    w.onWindowEvent = [&](Recorder& r) {
      // The box opens while the window handles its OpenWindow event, so the box sits on top of
      // that window.
      if (r.eventKind() == rt::EventKind::OpenWindow)
        got = rt::ShowMessageBox("Renew now?", "Reminder", rt::MessageIcon::Question, Yes | No);
      return rt::Flow::Continue;
    };
    w.Run();
  });
  ASSERT_NE(driver.waitForMessageBox(), nullptr);
  rt::PostEvent(rt::EventKind::CloseWindow, 0, t);
  driver.pump();
  // The posted close answered the box with No.
  EXPECT_EQ(got, No);
  EXPECT_EQ(driver.messageBox(), nullptr);
  // The close went to the box alone; the window under it stays.
  EXPECT_NE(driver.find("Under"), nullptr);
  EXPECT_EQ(countOf(*log, rt::EventKind::CloseWindow), 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// When control 5 is selected, two boxes are shown one after the other before the base handling
// runs.
class Entering : public Recorder {
 public:
  using Recorder::Recorder;
  rt::Flow OnSelected() override {
    if (control() == 5) {
      rt::ShowMessageBox("first");
      rt::ShowMessageBox("second");
    }
    return Recorder::OnSelected();
  }
};

// Two boxes shown as a field is entered come once each, and the keys go back to that field.
TEST_F(MessageBoxes, BoxesShownOnEnteringAFieldComeOnceAndGiveTheFieldBack) {
  std::shared_ptr<std::vector<rt::Event>> log;
  driver.start([&] {
    rt::WindowDesc d = simpleWindow("Entering");
    d.entry(4, "@s10");
    d.entry(5, "@s10");
    Entering w(d, "Entering");
    log = w.log;
    w.Run();
  });
  ASSERT_TRUE(driver.waitForWindow("Entering"));
  ASSERT_EQ(driver.focusedControl(), 4);
  // Tab moves focus from field 4 to field 5. That selects field 5 and raises both boxes, which are
  // expected and answered Ok in order.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  for (const char* text : {"first", "second"}) {
    ASSERT_TRUE(expectMessage(driver, _, text, Ok));
  }
  driver.pump();
  EXPECT_EQ(driver.messageBox(), nullptr);
  EXPECT_EQ(driver.focusedControl(), 5);
  // The boxes taking focus and handing it back must not select field 5 a second time.
  EXPECT_EQ(countOf(*log, rt::EventKind::Selected, 5), 1);
  EXPECT_GE(countOf(*log, rt::EventKind::GainFocus), 1);
}

}  // namespace
}  // namespace uitest
