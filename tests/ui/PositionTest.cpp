// Window positions kept per procedure in the program's INI file, and what a window does
// with the room it is given.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "UiFixture.h"
#include "runtime/ui/IniAccess.h"

namespace uitest {
namespace {

// Each test gets a fresh temporary directory and points the program's INI file into it. Kept
// positions therefore start empty and do not carry over from earlier tests.
class Positions : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(dir.isValid());
    rt::setProgramIniFile(dir.filePath("tarnwick.INI").toStdString());
  }
  // Returns the whole INI text, or an empty string while the file has not been written.
  std::string iniText() const {
    QFile f(dir.filePath("tarnwick.INI"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
  }
  // Runs a Recorder on a new procedure thread, so its positions are kept under [notice]. d is
  // captured by value because the thread runs on after this call returns.
  rt::Window* openNotice(rt::WindowDesc d = simpleWindow("Reminder")) {
    driver.start([d] {
      Recorder w(d, "notice");
      w.Run();
    });
    return driver.waitForWindow("notice");
  }
  // Uses the primary screen's available geometry, which leaves out areas the window system
  // reserves, such as task bars.
  static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // Closes the windows one at a time and waits, by procedure name, for each one to be gone before
  // closing the next.
  void closeAll(std::initializer_list<rt::Window*> windows) {
    for (rt::Window* w : windows) {
      const std::string name = w->procedure();
      driver.close(w);
      ASSERT_TRUE(driver.waitForClose(name));
    }
  }

  QTemporaryDir dir;
};

TEST_F(Positions, SavedOnCloseAndRestoredOnOpen) {
  rt::Window* w = openNotice();
  ASSERT_NE(w, nullptr);
  // After these steps the window is closed, and the place and size must be found under [notice]
  // with Maximize=No, then restored on reopening.
  w->topLevel()->move(120, 80);
  w->topLevel()->resize(320, 210);
  driver.close(w);
  ASSERT_TRUE(driver.waitForClose("notice"));
  const std::string ini = iniText();
  for (const char* line :
       {"[notice]", "XPos=120", "YPos=80", "Width=320", "Height=210", "Maximize=No"})
    EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;

  w = openNotice();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->topLevel()->pos(), QPoint(120, 80));
  EXPECT_EQ(w->topLevel()->size(), QSize(320, 210));
}

// A window that is moved after it is shown lands off its place under a window manager,
// which frames it meanwhile: the kept place must be the one it is shown at.
class ShownAt : public QObject {
 public:
  // Holds the position the "Reminder" widget had at its last Show event.
  QPoint at;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show && o->isWidgetType() &&
        static_cast<QWidget*>(o)->windowTitle() == "Reminder")
      at = static_cast<QWidget*>(o)->pos();
    // Returning false lets every event go on to its target unchanged.
    return false;
  }
};

// The place is set once and the window is then closed and reopened five times. Any drift between
// the place read and the place written would add up round by round, so both the shown position and
// the final position are checked each round.
TEST_F(Positions, KeptPlaceHoldsOverFiveReopenings) {
  ShownAt shown;
  // Installed on the whole application, so the filter sees the Show event of every widget.
  qApp->installEventFilter(&shown);
  for (rt::WindowKind kind : {rt::WindowKind::Dialog, rt::WindowKind::Plain}) {
    rt::Window* w = openNotice(simpleWindow("Reminder", kind));
    ASSERT_NE(w, nullptr);
    const QPoint place = screen().topLeft() + QPoint(137, 91);
    w->topLevel()->move(place);
    w->topLevel()->resize(333, 222);
    for (int round = 1; round <= 5; ++round) {
      driver.close(w);
      ASSERT_TRUE(driver.waitForClose("notice"));
      w = openNotice(simpleWindow("Reminder", kind));
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(shown.at, place) << "round " << round;
      EXPECT_EQ(w->topLevel()->pos(), place) << "round " << round;
      EXPECT_EQ(w->topLevel()->size(), QSize(333, 222)) << "round " << round;
    }
    driver.close(w);
    ASSERT_TRUE(driver.waitForClose("notice"));
  }
  qApp->removeEventFilter(&shown);
}

TEST_F(Positions, TitleBarOffTheScreenIsPulledBack) {
  const QRect s = screen();
  const struct {
    // Each case gives a kept top-left corner and where a 300x200 window must open. A top 60 above
    // the screen is pulled down to s.top(). x = left-290 leaves 10 pixels on screen and is pulled
    // to left-200, so 100 show. x = right-20 is pulled to right+1-100. y = bottom-5 is pulled to
    // bottom+1-24, leaving 24 rows. The last case is already on screen and stays as it is.
    QPoint saved, opened;
  } cases[] = {
      {{s.left() + 40, s.top() - 60}, {s.left() + 40, s.top()}},
      {{s.left() - 290, s.top() + 30}, {s.left() - 200, s.top() + 30}},
      {{s.right() - 20, s.top() + 30}, {s.right() + 1 - 100, s.top() + 30}},
      {{s.left() + 40, s.bottom() - 5}, {s.left() + 40, s.bottom() + 1 - 24}},
      {{s.left() + 40, s.top() + 30}, {s.left() + 40, s.top() + 30}},
  };
  for (const auto& c : cases) {
    rt::iniPut("notice", {{"XPos", std::to_string(c.saved.x())},
                          {"YPos", std::to_string(c.saved.y())},
                          {"Width", "300"},
                          {"Height", "200"}});
    rt::Window* w = openNotice();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->topLevel()->pos(), c.opened) << c.saved.x() << "," << c.saved.y();
    driver.close(w);
    ASSERT_TRUE(driver.waitForClose("notice"));
  }
}

TEST_F(Positions, FirstOpenFitsTheScreen) {
  rt::WindowDesc d = simpleWindow("Reminder");
  d.width = 5000;
  d.height = 4000;
  rt::Window* w = openNotice(d);
  ASSERT_NE(w, nullptr);
  // With no kept place, a designed size of 5000x4000 is cut to at most nine tenths of the
  // available screen in each direction.
  EXPECT_LE(w->topLevel()->width(), screen().width() * 9 / 10);
  EXPECT_LE(w->topLevel()->height(), screen().height() * 9 / 10);
}

TEST_F(Positions, FormTallerThanTheFramesClientAreaFitsIt) {
  driver.start([] {
    rt::WindowDesc d;
    d.kind = rt::WindowKind::MdiFrame;
    d.title = "Frame";
    d.width = 600;
    d.height = 400;
    Recorder frame(d, "Frame");
    // The empty section keeps the frame's own size out of the INI file.
    frame.setPositionSection({});
    frame.Run();
  });
  rt::Window* frame = driver.waitForWindow("Frame");
  ASSERT_NE(frame, nullptr);
  rt::WindowDesc d = simpleWindow("Reminder");
  d.add(rt::ControlKind::Sheet, 10);
  d.add(rt::ControlKind::Tab, 11, "First", 10);
  // A field at y = 1500 on the tab makes the form taller than the 600x400 frame. It must still fit
  // the frame's MDI area.
  rt::ControlDesc& far = d.entry(12, "@s20", 11);
  far.x = 10;
  far.y = 1500;
  far.width = 100;
  far.height = 20;
  rt::Window* w = openNotice(d);
  ASSERT_NE(w, nullptr);
  const QSize room = frame->mdiArea()->size();
  EXPECT_LE(w->topLevel()->height(), room.height());
  EXPECT_LE(w->topLevel()->width(), room.width());
  driver.close(w);
  ASSERT_TRUE(driver.waitForClose("notice"));
  driver.close(frame);
  ASSERT_TRUE(driver.waitForClose("Frame"));
}

TEST_F(Positions, UnkeptWindowOpensCentredOnTheFrameWhollyOnTheScreen) {
  const QRect s = screen();
  const struct {
    const char* what;
    QRect frame;  // empty: no frame open
    QSize size;
  } cases[] = {
      {"over the frame", {s.left() + 60, s.top() + 40, 500, 400}, {300, 200}},
      {"frame low on the left", {s.left() - 150, s.bottom() - 120, 500, 400}, {300, 200}},
      {"without a frame", {}, {300, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Blanking the four keys removes the place that closing the previous case wrote, so every case
    // opens with no kept place.
    rt::iniPut("notice", {{"XPos", ""}, {"YPos", ""}, {"Width", ""}, {"Height", ""}});
    // When c.frame is empty, no frame is opened and the screen is the reference.
    rt::Window* frame = c.frame.isEmpty() ? nullptr : openFrame(c.frame);
    rt::WindowDesc d = simpleWindow("Reminder", rt::WindowKind::Plain);
    d.width = c.size.width();
    d.height = c.size.height();
    rt::Window* w = openNotice(d);
    ASSERT_NE(w, nullptr);
    const QRect at = w->topLevel()->frameGeometry();
    EXPECT_TRUE(s.contains(at)) << at.x() << "," << at.y();
    const QRect over = frame ? frame->topLevel()->frameGeometry() : s;
    // The second frame sticks out to the left and at the bottom, so centring on it would leave the
    // screen. Centring, within 2 pixels, is checked only when the frame lies wholly on the screen;
    // staying on the screen is checked every time.
    if (s.contains(over)) {  // within the window manager's borders
      EXPECT_LE(std::abs(at.center().x() - over.center().x()), 2);
      EXPECT_LE(std::abs(at.center().y() - over.center().y()), 2);
    }
    if (frame)
      closeAll({w, frame});
    else
      closeAll({w});
  }
}

// The sizes a browse keeps are pulled back into the frame (or the screen), and what is
// written back at closing is the size it had.
TEST_F(Positions, KeptSizeTooLargeIsPulledBackToFit) {
  rt::Window* frame = openFrame({screen().left() + 20, screen().top() + 20, 600, 450});
  ASSERT_NE(frame, nullptr);
  for (rt::WindowKind kind : {rt::WindowKind::MdiChild, rt::WindowKind::Dialog}) {
    // A kept size of 30000x30000 must be cut to the MDI area for a child and to the screen for a
    // dialog.
    rt::iniPut("notice", {{"XPos", "10"}, {"YPos", "10"}, {"Width", "30000"}, {"Height", "30000"}});
    rt::Window* w = openNotice(simpleWindow("Reminder", kind));
    ASSERT_NE(w, nullptr);
    const QSize room =
        kind == rt::WindowKind::MdiChild ? frame->mdiArea()->size() : screen().size();
    EXPECT_LE(w->topLevel()->width(), room.width()) << static_cast<int>(kind);
    EXPECT_LE(w->topLevel()->height(), room.height()) << static_cast<int>(kind);
    closeAll({w});
    // What is written at closing is the cut size, so 30000 must not appear in the file.
    EXPECT_EQ(iniText().find("30000"), std::string::npos) << iniText();
  }
  closeAll({frame});
}

// A child with a designed size opens at it, as far as the frame's client area has room.
TEST_F(Positions, ChildOpensAtItsDesignedSizeWithinTheFrame) {
  rt::Window* frame = openFrame({screen().left() + 20, screen().top() + 20, 600, 450});
  ASSERT_NE(frame, nullptr);
  // 450x300 fits the viewport of the 600x450 frame and must open at exactly that widget size.
  // 900x700 does not fit, so only its lying within the viewport is checked.
  for (const QSize designed : {QSize(450, 300), QSize(900, 700)}) {
    rt::WindowDesc d = simpleWindow("Reminder", rt::WindowKind::MdiChild);
    d.width = designed.width();
    d.height = designed.height();
    rt::Window* w = openNotice(d);
    ASSERT_NE(w, nullptr);
    const QRect room = frame->mdiArea()->viewport()->rect();
    EXPECT_TRUE(room.contains(w->topLevel()->geometry())) << designed.width();
    if (designed.width() < room.width() && designed.height() < room.height()) {
      EXPECT_EQ(w->widget()->size(), designed);
    }
    closeAll({w});
  }
  closeAll({frame});
}

// Kept while the frame was larger: the child comes up wholly in the frame's client area.
TEST_F(Positions, ChildKeptBeyondTheFramesAreaIsPulledIntoView) {
  rt::Window* frame = openFrame({screen().left() + 20, screen().top() + 20, 700, 500});
  ASSERT_NE(frame, nullptr);
  // The kept place 541,368 with size 300x200 reaches to 841,568, beyond the viewport of the
  // 700x500 frame. The child must be moved so it lies wholly inside.
  rt::iniPut("notice", {{"XPos", "541"}, {"YPos", "368"}, {"Width", "300"}, {"Height", "200"}});
  rt::Window* w = openNotice(simpleWindow("Reminder", rt::WindowKind::MdiChild));
  ASSERT_NE(w, nullptr);
  const QRect room = frame->mdiArea()->viewport()->rect();
  EXPECT_TRUE(room.contains(w->topLevel()->geometry()))
      << w->topLevel()->x() << "," << w->topLevel()->y() << " in " << room.width() << "x"
      << room.height();
  closeAll({w, frame});
}

// Both copies read the same kept place; the second must not hide the first.
TEST_F(Positions, SecondCopyOpensOffTheFirst) {
  rt::Window* frame = openFrame({screen().left() + 20, screen().top() + 20, 700, 500});
  ASSERT_NE(frame, nullptr);
  for (rt::WindowKind kind : {rt::WindowKind::MdiChild, rt::WindowKind::Dialog}) {
    SCOPED_TRACE(static_cast<int>(kind));
    rt::iniPut("notice", {{"XPos", "30"}, {"YPos", "30"}, {"Width", "300"}, {"Height", "200"}});
    rt::Window* first = openNotice(simpleWindow("Reminder", kind));
    ASSERT_NE(first, nullptr);
    openNotice(simpleWindow("Reminder", kind));
    // Waits until both copies and the frame are open, since the second copy's window may appear
    // only after openNotice returns. The last open window is taken as the second copy.
    ASSERT_TRUE(driver.waitUntil([] { return rt::openWindows().size() == 3; }));
    const std::vector<rt::Window*> open = rt::openWindows();
    rt::Window* second = open.back();
    ASSERT_NE(second, first);
    EXPECT_NE(second->topLevel()->pos(), first->topLevel()->pos());
    driver.close(second);
    driver.close(first);
    ASSERT_TRUE(driver.waitForClose("notice"));
  }
  closeAll({frame});
}

// A larger window gives its new room to its lists and text boxes, on a page or off it; a
// sheet with only fixed fields and the fixed fields themselves keep their size and place.
TEST_F(Positions, NewRoomGoesToListsAndTextBoxes) {
  // Copies a rectangle into a control's design coordinates.
  const auto place = [](rt::ControlDesc& c, QRect r) {
    c.x = r.x(), c.y = r.y(), c.width = r.width(), c.height = r.height();
  };
  // A browse: its list, and a sheet with a locator.
  rt::WindowDesc browse = simpleWindow("Reminder");
  browse.add(rt::ControlKind::List, 10);
  browse.add(rt::ControlKind::Sheet, 20);
  browse.add(rt::ControlKind::Tab, 21, "By Name", 20);
  place(browse.add(rt::ControlKind::Prompt, 22, "Name:", 21), {10, 10, 100, 24});
  place(browse.entry(23, "@s20", 21), {120, 10, 150, 24});
  rt::Window* w = openNotice(browse);
  ASSERT_NE(w, nullptr);
  QWidget* list = w->control(10);
  QWidget* sheet = w->control(20);
  const QRect entry = w->control(23)->geometry();
  // QSize is used here as a pair: width holds the list's height and height holds the sheet's
  // height.
  const QSize before(list->height(), sheet->height());
  w->topLevel()->resize(w->topLevel()->size() + QSize(0, 200));
  driver.pump();
  // The list takes all 200 extra rows, while the sheet, which holds only fixed fields, and its
  // entry keep their size and place.
  EXPECT_EQ(list->height(), before.width() + 200);
  EXPECT_EQ(sheet->height(), before.height());
  EXPECT_EQ(w->control(23)->geometry(), entry);
  closeAll({w});

  // A form's notes page: the text box grows, the button below it moves down along.
  rt::WindowDesc form = simpleWindow("Reminder");
  form.add(rt::ControlKind::Sheet, 20);
  form.add(rt::ControlKind::Tab, 21, "Notes", 20);
  place(form.add(rt::ControlKind::Prompt, 22, "Notes:", 21), {10, 10, 100, 24});
  place(form.add(rt::ControlKind::Text, 23, "", 21), {120, 10, 300, 150});
  place(form.add(rt::ControlKind::Button, 24, "Stamp", 21), {10, 170, 80, 26});
  w = openNotice(form);
  ASSERT_NE(w, nullptr);
  QWidget* page = w->control(23)->parentWidget();
  w->topLevel()->resize(w->topLevel()->size() + QSize(500, 150));
  driver.pump();
  // gained is how far the notes page grew beyond its minimum size. The +500,+150 resize must give
  // it at least 100 in each direction.
  const QSize gained = page->size() - page->minimumSize();
  EXPECT_GE(std::min(gained.width(), gained.height()), 100);
  EXPECT_EQ(w->control(22)->geometry(), QRect(10, 10, 100, 24));
  // The text box grows by all of gained, the prompt to its left stays where it is, and the button
  // below moves down by gained.height().
  EXPECT_EQ(w->control(23)->geometry(), QRect(QPoint(120, 10), QSize(300, 150) + gained));
  EXPECT_EQ(w->control(24)->geometry(), QRect(10, 170 + gained.height(), 80, 26));
  closeAll({w});
}

TEST_F(Positions, PositionOffEveryScreenIsIgnored) {
  // A kept place of 9000,7000 lies off every screen and is ignored, while the kept 300x200 size is
  // still used.
  rt::iniPut("notice", "XPos", "9000");
  rt::iniPut("notice", "YPos", "7000");
  rt::iniPut("notice", "Width", "300");
  rt::iniPut("notice", "Height", "200");
  rt::Window* w = openNotice();
  ASSERT_NE(w, nullptr);
  const QPoint at = w->topLevel()->pos();
  EXPECT_LT(at.x(), 9000);
  EXPECT_LT(at.y(), 7000);
  EXPECT_EQ(w->topLevel()->size(), QSize(300, 200));
}

TEST_F(Positions, MaximizedWindowIsKeptMaximized) {
  rt::Window* w = openNotice();
  ASSERT_NE(w, nullptr);
  // Closing while maximized must write Maximize=Yes, and reopening must show the window maximized
  // again.
  w->topLevel()->showMaximized();
  driver.close(w);
  ASSERT_TRUE(driver.waitForClose("notice"));
  EXPECT_NE(iniText().find("Maximize=Yes"), std::string::npos);
  w = openNotice();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->topLevel()->isMaximized());
}

TEST_F(Positions, WindowWithoutASectionKeepsNothing) {
  driver.start([] {
    Recorder w(simpleWindow("Quiet"), "quiet");
    // With an empty position section, closing writes nothing, so no [quiet] section appears.
    w.setPositionSection({});
    w.Run();
  });
  rt::Window* w = driver.waitForWindow("quiet");
  ASSERT_NE(w, nullptr);
  driver.close(w);
  ASSERT_TRUE(driver.waitForClose("quiet"));
  EXPECT_EQ(iniText().find("[quiet]"), std::string::npos);
}

}  // namespace
}  // namespace uitest
