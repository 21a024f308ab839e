// The MDI frame: menus, toolbar, children inside it, arrangement and the background.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QWindow>
#include <cstdio>
#include <optional>

extern "C" {
#include <jpeglib.h>
}

#include "UiFixture.h"
#include "runtime/ui/Jpeg.h"
#include "runtime/ui/Printing.h"
#include "runtime/ui/WindowLayer.h"

namespace uitest {
namespace {

using rt::ControlKind;
using rt::EventKind;

// A small JPEG made with libjpeg itself: the left half red, the right half blue.
bool writeJpeg(const QString& path, int w, int h) {
  // Opens the file in binary mode and returns false only when it cannot be opened; with
  // jpeg_std_error's default handler, a libjpeg error ends the process instead of returning.
  FILE* f = std::fopen(path.toLocal8Bit().constData(), "wb");
  if (!f) return false;
  jpeg_compress_struct info;
  jpeg_error_mgr err;
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = static_cast<JDIMENSION>(w);
  info.image_height = static_cast<JDIMENSION>(h);
  // Three bytes per pixel in RGB order, which the row buffer below matches.
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  // One row is built and then written for every scanline: for w = 64, columns 0 to 31 are red
  // (255, 0, 0) and 32 to 63 are blue (0, 0, 255).
  std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
  for (int x = 0; x < w; ++x) {
    const bool left = x < w / 2;
    row[x * 3] = left ? 255 : 0;
    row[x * 3 + 1] = 0;
    row[x * 3 + 2] = left ? 0 : 255;
  }
  // Each jpeg_write_scanlines call writes one row and advances next_scanline, so the loop ends
  // after h calls.
  while (info.next_scanline < info.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&info, &r, 1);
  }
  // Compression is finished before the compressor is destroyed and before the file is closed, so
  // all written data reaches the file.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(f);
  return true;
}

TEST(JpegTest, DecodesWithLibjpegAndRefusesGarbage) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The name contains a space, which the loadPicture call below also passes through.
  const QString path = dir.filePath("newtarn 2.jpg");
  ASSERT_TRUE(writeJpeg(path, 64, 32));
  // The checked pixels sit well inside each half, and the thresholds of 200 leave room for JPEG's
  // loss around the pure colours.
  const QImage img = rt::decodeJpeg(path.toStdString());
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), QSize(64, 32));
  EXPECT_GT(qRed(img.pixel(4, 16)), 200);
  EXPECT_GT(qBlue(img.pixel(60, 16)), 200);
  // loadPicture clips the name and accepts "\" separators.
  EXPECT_EQ(rt::loadPicture((dir.path() + "\\newtarn 2.jpg   ").toStdString()).size(),
            QSize(64, 32));
  // A file on disk is read afresh each time; only the program's own resources are kept.
  ASSERT_TRUE(writeJpeg(path, 16, 8));
  // The file was rewritten at 16 by 8, so getting that size back shows the picture on disk was
  // decoded again rather than reused.
  EXPECT_EQ(rt::loadPicture(path.toStdString()).size(), QSize(16, 8));

  QFile bad(dir.filePath("bad.jpg"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("\xFF\xD8\xFF\xE0 this is not really a jpeg at all");
  bad.close();
  // A file that is not a valid JPEG, a missing file and a null buffer of length zero each give a
  // null image rather than an error.
  EXPECT_TRUE(rt::decodeJpeg(bad.fileName().toStdString()).isNull());
  EXPECT_TRUE(rt::decodeJpeg(dir.filePath("missing.jpg").toStdString()).isNull());
  EXPECT_TRUE(rt::decodeJpeg(nullptr, 0).isNull());
}

// Builds the frame used by every Frame test: a checkable launcher item that starts unchecked, a
// disabled reader item, an item with the F5 shortcut and a status tip, and one item inside a
// nested submenu.
rt::WindowDesc frameDesc(const std::string& background) {
  rt::WindowDesc d;
  d.kind = rt::WindowKind::MdiFrame;
  d.title = "Tarnwick Main Menu";
  d.background = background;
  using M = rt::MenuDesc;
  M launcher = M::item(-2, "&Launcher");
  launcher.check = true;
  M reader = M::item(-41, "Reader Program");
  reader.disabled = true;
  d.menus = {
      M::menu("&File", {launcher, M::line(), M::item(-4, "E&xit", "Exit this application")}),
      M::menu("&Main Data Files", {M::item(-10, "&By Domain", "Browse the main file", "F5")}),
      M::menu("Utilities", {reader, M::menu("Rebuild Indexes",
                                            {M::item(-35, "&Domains File", "Rebuild Index")})}),
  };
  // Both tool ids fall inside the 2000 to 2012 range that the frame's handler forwards to the
  // active child.
  d.tools = {{2000, "First", "Go to the First Page"}, {2004, "Next", "Go to the Next Record"}};
  return d;
}

class Frame : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(dir.isValid());
  }
  rt::Window* openFrame() {
    // Writes a fresh 40 by 40 picture on every call and gives its path to the frame as the
    // background.
    const QString bg = dir.filePath("newtarn 2.jpg");
    writeJpeg(bg, 40, 40);
    driver.start([this, bg] {
      Recorder frame(frameDesc(bg.toStdString()), "Main");
      frame.setPositionSection({});
      // Shares the frame's event log with the fixture so tests can count what the frame received
      // after its window appears.
      frameLog = frame.log;
      frame.onAccepted = [](Recorder& r) {
        // Toolbar buttons go on to the active child's thread.
        if (r.control() >= 2000 && r.control() <= 2012) {
          // When no child is active the toolbar press goes nowhere; for every toolbar id the
          // handler returns Cycle.
          if (rt::Window* child = r.window()->activeChild())
            rt::PostEvent(EventKind::Accepted, r.control(), child->thread());
          return rt::Flow::Cycle;
        }
        if (r.control() == -10) {
          // Each pick of -10 starts the browse on a new procedure thread, so two picks give two
          // children on different threads.
          rt::START([] {
            Recorder browse(simpleWindow("Browse Domains", rt::WindowKind::MdiChild),
                            "BrowseDomains");
            browse.setPositionSection({});
            browse.Run();
          });
        }
        return rt::Flow::Continue;
      };
      frame.Run();
    });
    return driver.waitForWindow("Main");
  }

  QTemporaryDir dir;
  std::shared_ptr<std::vector<rt::Event>> frameLog = std::make_shared<std::vector<rt::Event>>();
};

// Across a maximised frame the picture is there once, not as tiles of its own size.
TEST_F(Frame, BackgroundIsDrawnOnceOverTheWholeArea) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  f->topLevel()->showMaximized();
  QWidget* area = f->mdiArea()->viewport();
  // Waits for the maximised size to reach the viewport before grabbing it.
  ASSERT_TRUE(driver.waitUntil([&] { return area->width() > 200; }));
  driver.pump();
  const QImage shown = area->grab().toImage();
  int changes = 0;  // from red to blue or back, along the middle line
  std::optional<bool> wasRed;
  // A 40-pixel picture tiled across a row wider than 200 pixels would switch colour many times: at
  // 240 pixels, six tiles give eleven switches, while a single stretched picture gives exactly
  // one.
  for (int x = 0, y = shown.height() / 2; x < shown.width(); ++x) {
    const QRgb p = shown.pixel(x, y);
    // A pixel counts as red or blue only when one channel is high and the other low, leaving
    // blended pixels as neither.
    const bool red = qRed(p) > 150 && qBlue(p)<100, blue = qBlue(p)> 150 && qRed(p) < 100;
    if (!red && !blue) continue;  // the seam between the halves
    if (wasRed && *wasRed != red) ++changes;
    wasRed = red;
  }
  EXPECT_EQ(changes, 1) << "width " << shown.width();
}

// A disabled item cannot be picked and sends nothing until it is enabled; a check item flips its
// state on each pick and still sends Accepted each time; submenu items are reached too.
TEST_F(Frame, MenusCarryTheirStates) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->hasBackground());
  ASSERT_NE(f->action(-10), nullptr);
  EXPECT_EQ(f->action(-10)->shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(f->action(-10)->statusTip(), "Browse the main file");
  EXPECT_FALSE(f->menuEnabled(-41));
  EXPECT_FALSE(f->menuChecked(-2));

  EXPECT_FALSE(driver.pickMenu(f, -41));  // unavailable: nothing happens
  EXPECT_EQ(countOf(*frameLog, EventKind::Accepted, -41), 0);
  f->setMenuEnabled(-41, true);
  driver.pickMenu(f, -41);
  EXPECT_EQ(countOf(*frameLog, EventKind::Accepted, -41), 1);

  driver.pickMenu(f, -2);  // a check item toggles as it is picked
  EXPECT_TRUE(f->menuChecked(-2));
  driver.pickMenu(f, -2);
  EXPECT_FALSE(f->menuChecked(-2));
  EXPECT_EQ(countOf(*frameLog, EventKind::Accepted, -2), 2);

  driver.pickMenu(f, -35);  // items of submenus too
  EXPECT_EQ(countOf(*frameLog, EventKind::Accepted, -35), 1);
}

TEST_F(Frame, ChildrenOpenInsideTheFrameOnTheirOwnThreads) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  driver.pickMenu(f, -10);
  driver.pickMenu(f, -10);
  // Three windows once both browses are open: the frame and the two children.
  ASSERT_TRUE(driver.waitUntil([] { return rt::openWindows().size() == 3; }));
  const auto wins = rt::openWindows();
  rt::Window* a = wins[1];
  rt::Window* b = wins[2];
  EXPECT_NE(a->thread(), b->thread());
  EXPECT_NE(a->thread(), f->thread());
  ASSERT_NE(qobject_cast<QMdiSubWindow*>(b->topLevel()), nullptr);
  EXPECT_EQ(f->mdiArea()->subWindowList().size(), 2);

  f->tile();
  // After tiling, the two children do not overlap; after cascading, they start at different
  // points.
  const QRect ra = a->topLevel()->geometry(), rb = b->topLevel()->geometry();
  EXPECT_FALSE(ra.intersects(rb));
  f->cascade();
  EXPECT_NE(a->topLevel()->pos(), b->topLevel()->pos());

  // A toolbar button reaches the active child's thread.
  driver.activate(a);
  ASSERT_EQ(f->activeChild(), a);
  // The toolbar id shows in the frame's log, and the frame's handler then posts it on to the
  // active child a.
  driver.pickMenu(f, 2004);
  EXPECT_EQ(countOf(*frameLog, EventKind::Accepted, 2004), 1);

  driver.close(a);
  // Closing one child leaves a single sub-window in the area.
  EXPECT_TRUE(driver.waitUntil([&] { return f->mdiArea()->subWindowList().size() == 1; }));
}

TEST_F(Frame, ModalOnTheFrameThreadLeavesChildrenLive) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  driver.pickMenu(f, -10);
  rt::Window* browse = driver.waitForWindow("BrowseDomains");
  ASSERT_NE(browse, nullptr);
  // Blocking the frame disables its menu bar, so menu picks fail, while the MDI area stays enabled
  // and its children remain usable.
  f->setBlocked(true);
  auto* main = static_cast<QMainWindow*>(f->widget());
  EXPECT_FALSE(main->menuBar()->isEnabled());
  EXPECT_FALSE(driver.pickMenu(f, -10));
  EXPECT_TRUE(f->mdiArea()->isEnabled());
  EXPECT_TRUE(browse->widget()->isEnabledTo(nullptr) || browse->widget()->isEnabled());
  f->setBlocked(false);
  EXPECT_TRUE(main->menuBar()->isEnabled());
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Closing the frame must close its browse child too and let every procedure thread end.
TEST_F(Frame, ClosingTheFrameClosesItsChildren) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  driver.pickMenu(f, -10);
  ASSERT_NE(driver.waitForWindow("BrowseDomains"), nullptr);
  driver.close(f);
  EXPECT_TRUE(driver.waitForClose("Main"));
  EXPECT_TRUE(driver.waitForClose("BrowseDomains"));
  driver.waitForThreadsToEnd();
  EXPECT_EQ(rt::procedureThreadCount(), 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Activating the second child sends exactly one LoseFocus to the first, counted from its total
// before the switch.
TEST_F(Frame, ChildLosingTheFocusIsTold) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  auto first = std::make_shared<std::vector<rt::Event>>();
  driver.start([&] {
    Recorder w(simpleWindow("One", rt::WindowKind::MdiChild), "One");
    w.setPositionSection({});
    // Copies the child's log out to the test's local, which the lambda captures by reference, so
    // its events can be counted.
    first = w.log;
    w.Run();
  });
  driver.start([] {
    Recorder w(simpleWindow("Two", rt::WindowKind::MdiChild), "Two");
    w.setPositionSection({});
    w.Run();
  });
  rt::Window* one = driver.waitForWindow("One");
  rt::Window* two = driver.waitForWindow("Two");
  ASSERT_TRUE(one && two);
  driver.activate(one);
  const int before = countOf(*first, EventKind::LoseFocus);
  driver.activate(two);
  EXPECT_EQ(countOf(*first, EventKind::LoseFocus), before + 1);
}

// The child's "&Find By" and "&Main" come before the frame's "&File" and "&Main Data Files".
TEST_F(Frame, TheActiveChildsOwnMnemonicsComeBeforeTheFramesMenus) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  auto log = std::make_shared<std::vector<rt::Event>>();
  driver.start([&] {
    rt::WindowDesc d = simpleWindow("Finder", rt::WindowKind::MdiChild);
    d.add(ControlKind::Button, 4, "&Find By");
    d.add(ControlKind::Prompt, 5, "&Main:");
    d.entry(6, "@s10");
    Recorder w(d, "Finder");
    w.setPositionSection({});
    log = w.log;
    w.Run();
  });
  rt::Window* w = driver.waitForWindow("Finder");
  ASSERT_TRUE(w);
  driver.activate(w);
  // Alt+F reaches the child's "&Find By" button, which sends Accepted, rather than dropping the
  // frame's "&File" menu.
  ASSERT_TRUE(driver.hitKey(Qt::Key_F, Qt::AltModifier));
  EXPECT_EQ(countOf(*log, EventKind::Accepted, 4), 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);  // no menu dropped down
  // Alt+M goes to the "&Main:" prompt, which moves the focus to entry 6 after it, rather than
  // opening "&Main Data Files".
  ASSERT_TRUE(driver.hitKey(Qt::Key_M, Qt::AltModifier));
  EXPECT_EQ(driver.focusWindow(), w);
  EXPECT_EQ(driver.focusedControl(), 6);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(Frame, ActiveChildIsToldWhenTheFrameGetsTheFocusBack) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  auto log = std::make_shared<std::vector<rt::Event>>();
  driver.start([&] {
    Recorder w(simpleWindow("One", rt::WindowKind::MdiChild), "One");
    w.setPositionSection({});
    log = w.log;
    w.Run();
  });
  ASSERT_TRUE(driver.waitForWindow("One"));
  const int before = countOf(*log, EventKind::GainFocus);
  // A box of its own had the keys and has closed: the frame is activated again.
  QEvent activate(QEvent::WindowActivate);
  // Sending WindowActivate straight to the frame imitates that return of activation without any
  // real change of window.
  QCoreApplication::sendEvent(f->widget(), &activate);
  driver.pump();
  // The active child hears of it as exactly one GainFocus.
  EXPECT_EQ(countOf(*log, EventKind::GainFocus), before + 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(Frame, ArrangeIconsLinesUpMinimizedChildrenAlongTheBottom) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  f->topLevel()->resize(800, 600);
  driver.pickMenu(f, -10);
  driver.pickMenu(f, -10);
  ASSERT_TRUE(driver.waitUntil([] { return rt::openWindows().size() == 3; }));
  const auto wins = rt::openWindows();
  for (int i : {1, 2}) wins[i]->topLevel()->showMinimized();
  driver.pump();
  f->arrangeIcons();
  const QRect a = wins[1]->topLevel()->geometry(), b = wins[2]->topLevel()->geometry();
  const int bottom = f->mdiArea()->viewport()->height();
  // Both minimised children sit with their bottom edge on the viewport's bottom; QRect::bottom()
  // is one less than top plus height, hence the + 1.
  EXPECT_EQ(a.bottom() + 1, bottom);
  EXPECT_EQ(b.bottom() + 1, bottom);
  EXPECT_FALSE(a.intersects(b));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(Frame, ButtonsAndImagesShowTheirPictures) {
  const QString small = dir.filePath("small.jpg"), large = dir.filePath("large.jpg");
  ASSERT_TRUE(writeJpeg(small, 30, 20));
  ASSERT_TRUE(writeJpeg(large, 120, 90));
  driver.start([small, large] {
    rt::WindowDesc d = simpleWindow("Pictures");
    d.add(rt::ControlKind::Button, 7, "Go").icon = small.toStdString();
    for (auto [number, pic] : {std::pair{8, small}, {9, large}}) {
      rt::ControlDesc& img = d.add(rt::ControlKind::Image, number);
      img.icon = pic.toStdString();
      img.width = 60;
      img.height = 60;
    }
    Recorder w(d, "Pictures");
    w.Run();
  });
  rt::Window* w = driver.waitForWindow("Pictures");
  ASSERT_NE(w, nullptr);
  // A button given a picture shows it as its icon.
  EXPECT_FALSE(static_cast<QPushButton*>(w->control(7))->icon().isNull());
  // A picture smaller than its box keeps its size; a larger one shrinks to fit, in proportion.
  EXPECT_EQ(static_cast<QLabel*>(w->control(8))->pixmap().size(), QSize(30, 20));
  // The 120 by 90 picture in a 60 by 60 box scales by 60 / 120 = 0.5 to 60 by 45: the width sets
  // the limit and the proportion is kept.
  EXPECT_EQ(static_cast<QLabel*>(w->control(9))->pixmap().size(), QSize(60, 45));
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A box or dialog belongs to the window it covers, so the window system keeps it in front of
// that window: for a procedure without a window of its own or in the frame, the frame.
TEST_F(Frame, BoxesAndDialogsStandInFrontOfTheWindowTheUserIsIn) {
  rt::Window* f = openFrame();
  ASSERT_NE(f, nullptr);
  driver.start([] {
    Recorder w(simpleWindow("Child", rt::WindowKind::MdiChild), "Child");
    w.setPositionSection({});
    w.onAccepted = [](Recorder&) {
      rt::ShowMessageBox("From the child", "File Access Error");
      return rt::Flow::Cycle;
    };
    w.Run();
  });
  driver.start([] {
    Recorder w(simpleWindow("Dialog"), "Dialog");
    w.onAccepted = [](Recorder&) {
      rt::ShowMessageBox("From the dialog", "File Access Error");
      return rt::Flow::Cycle;
    };
    w.Run();
  });
  rt::Window* child = driver.waitForWindow("Child");
  rt::Window* dialog = driver.waitForWindow("Dialog");
  ASSERT_TRUE(child && dialog);
  // The owner is the transient parent of the shown widget's native window, or null when the widget
  // or its window handle is missing.
  const auto ownerOf = [](QWidget* shown) {
    return shown && shown->windowHandle() ? shown->windowHandle()->transientParent() : nullptr;
  };
  QWindow* frame = f->widget()->windowHandle();
  ASSERT_TRUE(frame);

  driver.activate(f);
  // A message box raised on a thread with no window of its own, and then a file dialog, are both
  // owned by the frame while the frame is active.
  driver.start([] { rt::ShowMessageBox("No HOSTS file", "File Access Error"); });
  EXPECT_EQ(ownerOf(driver.waitForMessageBox()), frame) << "a procedure without a window";
  ASSERT_TRUE(driver.answer(rt::button::Ok));
  driver.start([] { rt::FileDialog({}); });
  EXPECT_EQ(ownerOf(driver.waitForFileDialog()), frame) << "a file dialog";
  ASSERT_TRUE(driver.cancelFileDialog());

  // An MDI child has no top-level window of its own, so its box is owned by the frame as well.
  driver.activate(child);
  ASSERT_TRUE(driver.press(child, 3));
  EXPECT_EQ(ownerOf(driver.waitForMessageBox()), frame) << "a child of the frame";
  ASSERT_TRUE(driver.answer(rt::button::Ok));

  // A separate top-level window owns the box it raises.
  driver.activate(dialog);
  ASSERT_TRUE(driver.press(dialog, 3));
  EXPECT_EQ(ownerOf(driver.waitForMessageBox()), dialog->widget()->windowHandle())
      << "a window of its own";
  ASSERT_TRUE(driver.answer(rt::button::Ok));
}

// Each window opens in front of the one it is opened from, which it then blocks: a form over
// a browse in the frame stands in front of the frame, a list picked from it in front of the
// form, a dialog in front of the window asking. A click on the blocked browse brings its
// form back to the front.
class OpenedFrom : public UiTest {
 protected:
  // Runs a window whose control 3 calls then inside its accepted handler, so the window's loop
  // waits until then returns; nesting these calls opens each window from the one before.
  static rt::Flow opens(const char* title, std::function<void()> then) {
    Recorder w(simpleWindow(title), title);
    w.setPositionSection({});
    w.onAccepted = [then](Recorder& r) {
      if (r.control() != 3) return rt::Flow::Continue;
      then();
      return rt::Flow::Cycle;
    };
    w.Run();
    return rt::Flow::Cycle;
  }
  // The frame, a browse in it and the form "Form" its Other button opened; the form's Other
  // opens "List", the list's the printer's set-up.
  rt::Window* openForm() {
    // Opens the frame at 700 by 500, then a browse child whose control 3 opens Form; Form's
    // control 3 opens List, and List's opens the printer set-up.
    frame = openFrame({0, 0, 700, 500});
    if (!frame) return nullptr;
    driver.start([] {
      Recorder browse(simpleWindow("Browse", rt::WindowKind::MdiChild), "Browse");
      browse.setPositionSection({});
      browse.onAccepted = [](Recorder& r) {
        if (r.control() != 3) return rt::Flow::Continue;
        return opens("Form", [] { opens("List", [] { rt::PrinterSetup(); }); });
      };
      browse.Run();
    });
    browse = driver.waitForWindow("Browse");
    // Null when the browse never appears or the press on it fails.
    return browse && driver.press(browse, 3) ? driver.waitForWindow("Form") : nullptr;
  }
  static QWindow* ownerOf(QWidget* shown) {
    return shown && shown->windowHandle() ? shown->windowHandle()->transientParent() : nullptr;
  }
  rt::Window* frame = nullptr;
  rt::Window* browse = nullptr;
};

TEST_F(OpenedFrom, EachWindowStandsInFrontOfTheOneItIsOpenedFrom) {
  rt::Window* form = openForm();
  ASSERT_TRUE(form);
  // The browse is an MDI child, so the form it opens is owned by the frame's window.
  EXPECT_EQ(ownerOf(form->widget()), frame->widget()->windowHandle()) << "a form over a browse";
  ASSERT_TRUE(driver.press(form, 3));
  rt::Window* list = driver.waitForWindow("List");
  ASSERT_TRUE(list);
  EXPECT_EQ(ownerOf(list->widget()), form->widget()->windowHandle()) << "a list over a form";
  ASSERT_TRUE(driver.press(list, 3));
  // The printer set-up appears among the runtime's dialogs; rejecting it closes it, and the test
  // waits until none are left.
  ASSERT_TRUE(driver.waitUntil([] { return !rt::runtimeDialogs().empty(); }));
  EXPECT_EQ(ownerOf(rt::runtimeDialogs().back()), list->widget()->windowHandle())
      << "the printer's set-up";
  qobject_cast<QDialog*>(rt::runtimeDialogs().back())->reject();
  ASSERT_TRUE(driver.waitUntil([] { return rt::runtimeDialogs().empty(); }));
}

TEST_F(OpenedFrom, AClickOnTheBlockedBrowseBringsItsFormForward) {
  rt::Window* form = openForm();
  ASSERT_TRUE(form);
  // The browse is blocked while its form is open.
  ASSERT_TRUE(browse->blocked());
  // A click on the frame's background: the window system makes the frame the active window.
  frame->widget()->activateWindow();
  driver.pump();
  ASSERT_EQ(QApplication::activeWindow(), frame->widget());
  // The click lands on the blocked browse, and the form it opened becomes both the active window
  // and the focus window.
  driver.click(browse, 3, rt::key::MouseLeft);
  EXPECT_EQ(QApplication::activeWindow(), form->widget());
  EXPECT_EQ(driver.focusWindow(), form);
}
}  // namespace
}  // namespace uitest
