// The frame: first run, settings kept between runs, menu availability, the launcher's check
// item, toolbar forwarding, key rebuilds and the way out.
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>

#include "admin/Domains.h"
#include "admin/ProgramIni.h"
#include "common/TabColorer.h"
#include "runtime/ini/IniFile.h"
#include "runtime/ui/Help.h"
#include "runtime/ui/Printing.h"
#include "runtime/ui/WindowLayer.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/HelpMenuChecks.h"
#include "tests/support/ProgramFixture.h"

using rt::testing::expectMessage;
using ::testing::_;
using ::testing::AllOf;
using ::testing::HasSubstr;

namespace admintest {
namespace {

// Reads one key from tarnwick.INI, giving "<missing>" when the key is absent, so a failed check
// prints a readable value instead of an empty string.
std::string ini(const char* section, const char* key) {
  return rt::IniFile("tarnwick.INI").getString(section, key, "<missing>");
}

// The ASSERT_TRUE here returns only from this helper, not from the calling test, so a failed open
// lets the test go on without the file. The executable flag adds the owner's execute bit so the
// file can stand in for a program the frame may look for or launch.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

using FrameTest = ProgramTest;

// With no settings file, every global starts at its default, and exiting writes the Preserved
// section for the next run.
TEST_F(FrameTest, FirstRunInEmptyDirectoryWritesPreservedSettings) {
  ASSERT_NE(startProgram(), nullptr);
  EXPECT_EQ(frame->title(), "Tarnwick Main Menu");
  EXPECT_EQ(cptog, 0);
  EXPECT_FALSE(frame->menuChecked(frameitem::Launcher));
  EXPECT_EQ(ubut1.str(), "User 1");
  EXPECT_EQ(ubut2.str(), "User 2");
  EXPECT_EQ(ubut3.str(), "User 3");
  EXPECT_EQ(ubut4.str(), "User 4");
  EXPECT_TRUE(html.blank());
  EXPECT_EQ(mypath.str(), rt::currentDirectory());
  exitProgram();
  // These checks come after exitProgram because they read the file, which only holds the values
  // once the program has written them on its way out.
  EXPECT_EQ(ini("Preserved", "mypath"), rt::currentDirectory());
  EXPECT_EQ(ini("Preserved", "cptog"), "0");
  // The launcher was never asked for, so nothing opened besides the splash.
  EXPECT_TRUE(calls().empty());
}

// Only html, ubut1 and ubut4 are set in the file, so ubut2 shows whether a key left out keeps its
// default.
TEST_F(FrameTest, ControlPanelKeysAreReadAndCutToTheirGlobals) {
  writeFile(dir.filePath("TARNWICK.ini"),
            "[cpanel]\nhtml=edit --new \"my page\"\nubut1=A caption far too long\n"
            "ubut4=Fourth\n");
  ASSERT_NE(startProgram(), nullptr);
  // The value is taken whole after the '=', inner quotes included.
  EXPECT_EQ(html.str(), "edit --new \"my page\"");
  // Cutting "A caption far too long" to ten characters gives "A caption " with its blank; the
  // expected nine characters show that trailing blank is then dropped.
  EXPECT_EQ(ubut1.str(), "A caption");  // ten characters, the last a blank
  EXPECT_EQ(ubut2.str(), "User 2");
  EXPECT_EQ(ubut4.str(), "Fourth");
  exitProgram();
}

// The size and place set here must come back unchanged at the next start, so they are evidently
// saved in the Main section at exit.
TEST_F(FrameTest, FramePositionIsRestoredAtTheNextRun) {
  ASSERT_NE(startProgram(), nullptr);
  QWidget* top = frame->topLevel();
  top->resize(640, 420);
  top->move(37, 41);
  exitProgram();
  // Only XPos and Width are read from the file; the second run checks all four values through the
  // window itself.
  EXPECT_EQ(ini("Main", "XPos"), "37");
  EXPECT_EQ(ini("Main", "Width"), "640");

  ASSERT_NE(startProgram(), nullptr);
  EXPECT_EQ(frame->topLevel()->pos(), QPoint(37, 41));
  EXPECT_EQ(frame->topLevel()->size(), QSize(640, 420));
  exitProgram();
}

// With no sondrel in the working directory the item is disabled; an executable one makes it
// enabled, and picking it launches that path with no arguments.
TEST_F(FrameTest, PageReaderItemFollowsThePresenceOfThePageReader) {
  ASSERT_NE(startProgram(), nullptr);
  EXPECT_FALSE(frame->menuEnabled(frameitem::PageReader));
  exitProgram();

  writeFile(dir.filePath("sondrel"), "#!/bin/sh\n", true);
  ASSERT_NE(startProgram(), nullptr);
  ASSERT_TRUE(frame->menuEnabled(frameitem::PageReader));
  driver.pickMenu(frame, frameitem::PageReader);
  // The launch is waited for rather than checked at once, so it may be recorded after pickMenu
  // returns.
  ASSERT_TRUE(driver.waitUntil([this] { return !launches.empty(); }));
  EXPECT_EQ(launches.front().program, dir.filePath("sondrel").toStdString());
  EXPECT_TRUE(launches.front().arguments.empty());
  exitProgram();
}

// A sondrel in the program's own directory enables the item just as one in the working directory
// does.
TEST_F(FrameTest, PageReaderBesideTheProgramCountsToo) {
  writeFile(programDir.filePath("sondrel"), "#!/bin/sh\n", true);
  ASSERT_NE(startProgram(), nullptr);
  EXPECT_TRUE(frame->menuEnabled(frameitem::PageReader));
  exitProgram();
}

// Each pick flips both the check mark and cptog, and the saved value decides the mark at the next
// start.
TEST_F(FrameTest, LauncherCheckItemTogglesAndSurvivesRestart) {
  ASSERT_NE(startProgram(), nullptr);
  driver.pickMenu(frame, frameitem::Launcher);
  EXPECT_TRUE(frame->menuChecked(frameitem::Launcher));
  EXPECT_EQ(cptog, 1);
  exitProgram();
  EXPECT_EQ(ini("Preserved", "cptog"), "1");

  // Globals are reset before the second start, so a cptog of 1 there can only have come from the
  // ini file.
  resetGlobals();
  ASSERT_NE(startProgram(), nullptr);
  EXPECT_EQ(cptog, 1);
  EXPECT_TRUE(frame->menuChecked(frameitem::Launcher));
  driver.pickMenu(frame, frameitem::Launcher);
  EXPECT_FALSE(frame->menuChecked(frameitem::Launcher));
  EXPECT_EQ(cptog, 0);
  exitProgram();
  EXPECT_EQ(ini("Preserved", "cptog"), "0");
}

TEST_F(FrameTest, LauncherPickOpensTheLauncherWhenTheProgramHasIt) {
  SetProcedure("cpanel2", &standIn<kLauncher>);
  ASSERT_NE(startProgram(), nullptr);
  driver.pickMenu(frame, frameitem::Launcher);
  rt::Window* launcher = driver.waitForWindow("cpanel2");
  ASSERT_NE(launcher, nullptr);
  EXPECT_EQ(rt::requestedStack(launcher->thread()), 25000);
  exitProgram();
}

// Takes a procedure out of the program for a test's lifetime.
class WithoutProcedure {
 public:
  // SetProcedure hands back the entry it replaces; that entry is kept in entry_ (initialised after
  // name_, in declaration order) so it can be put back.
  explicit WithoutProcedure(const char* name) : name_(name), entry_(SetProcedure(name, nullptr)) {}
  // Restores the saved entry when the test's scope ends, so later tests see the full program
  // again.
  ~WithoutProcedure() { SetProcedure(name_, entry_); }
  // Copying is deleted because two copies would each restore the same entry.
  WithoutProcedure(const WithoutProcedure&) = delete;
  WithoutProcedure& operator=(const WithoutProcedure&) = delete;

 private:
  const char* name_;
  ProcedureEntry entry_;
};

// Eight procedures are taken out and exactly eight items go unavailable; by the texts checked
// later, -13, -33 and -38 are QuickView, Currently Use and Rebuild Web Page Indexes. The second
// list shows that other items stay enabled.
TEST_F(FrameTest, ItemsOfAbsentProceduresAreUnavailable) {
  const WithoutProcedure rebuild("RebuildIndexes");
  const WithoutProcedure quickView("BrowseWebPages2");
  const WithoutProcedure configure("ConfigureControlPanel");
  const WithoutProcedure printDomains("PrintDomains");
  const WithoutProcedure images("preimgreport");
  const WithoutProcedure viewImages("viewimages");
  const WithoutProcedure viewScripts("viewscripts");
  const WithoutProcedure inUse("chgcurruse");
  ASSERT_NE(startProgram(), nullptr);
  for (int item : {-13, -15, -19, -21, -27, -29, -33, -38})
    EXPECT_FALSE(frame->menuEnabled(item)) << item;
  for (int item : {-2, -3, -4, -11, -35, -36, -37, -40, -43, -55})
    EXPECT_TRUE(frame->menuEnabled(item)) << item;
  exitProgram();
}

// The page maintenance items start their procedures on threads of their own.
TEST_F(FrameTest, PageMaintenanceItemsStartTheirProcedures) {
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  // Both items are checked first, so a failure below points at the procedure rather than the menu.
  ASSERT_TRUE(frame->menuEnabled(-30));
  ASSERT_TRUE(frame->menuEnabled(-38));

  ASSERT_TRUE(driver.pickMenu(frame, -38));
  // Rebuilding asks for confirmation and then reports "Finished"; the wait afterwards keeps the
  // next pick from landing while that box is still closing.
  ASSERT_TRUE(expectMessage(driver, _, HasSubstr("Press OK To Start"), rt::button::Ok));
  ASSERT_TRUE(expectMessage(driver, "Finished", _, rt::button::Ok));
  ASSERT_TRUE(driver.waitUntil([this] { return driver.messageBox() == nullptr; }));

  ASSERT_TRUE(driver.pickMenu(frame, -30));
  // Item -30 opens "delpages" on a thread other than the program's, with the same 25000 stack as
  // the launcher.
  rt::Window* deletion = driver.waitForWindow("delpages");
  ASSERT_NE(deletion, nullptr);
  EXPECT_NE(deletion->thread(), programThread);
  EXPECT_EQ(rt::requestedStack(deletion->thread()), 25000);
  exitProgram();
}

TEST_F(FrameTest, GlobalChangesItemsOpenTheirWindowsOnThreadsOfTheirOwn) {
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  // Each entry pairs a menu id with the procedure it opens and that window's exact title.
  const struct {
    int item;
    const char* procedure;
    const char* title;
  } items[] = {{-32, "ChgLoPaWindow", "Change Local Path Name in ALL Web Pages By Domain"},
               {-33, "chgcurruse", "Change  ALL Web Pages By Domain to Currently Use"}};
  for (const auto& i : items) {
    SCOPED_TRACE(i.procedure);
    ASSERT_TRUE(driver.pickMenu(frame, i.item));
    rt::Window* w = driver.waitForWindow(i.procedure);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->title(), i.title);
    EXPECT_NE(w->thread(), programThread);
    EXPECT_EQ(rt::requestedStack(w->thread()), 25000);
    // Each window is closed and waited for before the next item, so only one of them is open at a
    // time.
    driver.close(w);
    ASSERT_TRUE(driver.waitForClose(i.procedure));
  }
  exitProgram();
}

// pickMenu returns while the printer dialog is still open, which is what shows the frame is not
// blocked by it.
TEST_F(FrameTest, PrintSetupOpensThePrinterDialogWithoutBlockingTheFrame) {
  ASSERT_NE(startProgram(), nullptr);
  ASSERT_TRUE(driver.pickMenu(frame, -3));
  ASSERT_TRUE(driver.waitUntil([] { return !rt::runtimeDialogs().empty(); }));
  // Rejecting is the dialog's Cancel; the newest runtime dialog is taken as the one just opened.
  qobject_cast<QDialog*>(rt::runtimeDialogs().back())->reject();
  ASSERT_TRUE(driver.waitUntil([] { return rt::runtimeDialogs().empty(); }));
  // After the dialog goes, Print Setup can be picked again.
  EXPECT_TRUE(frame->menuEnabled(-3));
  exitProgram();
}

// The "&" marks each item's underlined letter, and an empty tip or key means the item has none.
TEST_F(FrameTest, MenuItemsCarryTheirTextsTipsAndKeys) {
  ASSERT_NE(startProgram(), nullptr);
  const struct {
    int item;
    const char* text;
    const char* tip;
    const char* key;
  } expected[] = {
      {-10, "&Main Work Area: By Domain", "Browse Main file to house your domain data.", "F5"},
      {-11, "&Hosts File", "Browse ISP hosts file (where the domains are hosted.)", "F6"},
      {-13, "&QuickView Web Page Data", "", "F8"},
      {-33, "Change All Pages to \"Currently Use\" (By domain)", "", ""},
      {-38, "Rebuild Web Page Indexes (ALL)",
       "Rebuilds indexes for web pages, scripts, forms, images, and links.", ""},
  };
  for (const auto& e : expected) {
    QAction* a = frame->action(e.item);
    ASSERT_NE(a, nullptr) << e.item;
    EXPECT_EQ(a->text().toStdString(), e.text);
    EXPECT_EQ(a->statusTip().toStdString(), e.tip);
    EXPECT_EQ(a->shortcut().toString().toStdString(), e.key);
  }
  exitProgram();
}

// Browse here runs as an MDI child with a requested stack of 50000, twice the 25000 of the other
// procedure windows.
TEST_F(FrameTest, BrowseStartsOnItsOwnThreadAndGetsTheToolbarButtons) {
  SetProcedure("BrowseDomains", &standIn<kBrowseDomains, false, rt::WindowKind::MdiChild>);
  ASSERT_NE(startProgram(), nullptr);
  ASSERT_TRUE(frame->menuEnabled(-10));
  driver.pickMenu(frame, -10);
  rt::Window* browse = driver.waitForWindow("BrowseDomains");
  ASSERT_NE(browse, nullptr);
  EXPECT_NE(browse->thread(), programThread);
  EXPECT_EQ(rt::requestedStack(browse->thread()), 50000);
  driver.activate(browse);
  // With the browse active, the toolbar ids 2004 and 2012 picked on the frame are forwarded to it,
  // and accepted() lists them in order.
  driver.pickMenu(frame, 2004);
  driver.pickMenu(frame, 2012);
  EXPECT_EQ(accepted(), (std::vector<int>{2004, 2012}));
  // The way out closes the browse's thread before the frame goes.
  exitProgram();
  EXPECT_EQ(rt::procedureThreadCount(), 0);
  // cptog stays 0 because the launcher item was never picked.
  EXPECT_EQ(ini("Preserved", "cptog"), "0");
}

// The program lends its table windows coloured tabs.
TEST_F(FrameTest, TableWindowsWearTheProgramsLook) {
  SetProcedure("BrowseDomains", &BrowseDomains);
  ASSERT_NE(startProgram(), nullptr);
  driver.pickMenu(frame, -10);
  rt::Window* browse = driver.waitForWindow("BrowseDomains");
  ASSERT_NE(browse, nullptr);
  EXPECT_EQ(browse->fillColor(6), TabColorer::kSelTab);
  exitProgram();
}

// A second pick of -39 does not reuse the first run: each opens its own "notice" window on a
// separate thread, and calls() records both.
TEST_F(FrameTest, PickingAnItemTwiceRunsItTwiceOnThreadsOfTheirOwn) {
  SetProcedure("notice", &standIn<kNotice>);
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.pickMenu(frame, -39);
  driver.pickMenu(frame, -39);
  std::vector<int> threads;
  for (rt::Window* w : rt::openWindows())
    if (w->procedure() == "notice") threads.push_back(w->thread());
  ASSERT_EQ(threads.size(), 2u);
  EXPECT_NE(threads[0], threads[1]);
  EXPECT_EQ(calls(), (std::vector<std::string>{"notice", "notice"}));
  exitProgram();
  // Exit ends both notice threads.
  EXPECT_EQ(rt::procedureThreadCount(), 0);
}

// The box is opened from a thread the driver starts, not from the program, and exit still leaves
// no procedure threads and no box behind.
TEST_F(FrameTest, ExitAnswersBoxesLeftOpenOnOtherThreads) {
  ASSERT_NE(startProgram(), nullptr);
  driver.start([] { rt::ShowMessageBox("Still here", "Other thread"); });
  ASSERT_NE(driver.waitForMessageBox(), nullptr);
  exitProgram();
  EXPECT_EQ(rt::procedureThreadCount(), 0);
  EXPECT_EQ(driver.messageBox(), nullptr);
}

// Closing the frame closes the forms in it: one holding what the user typed asks first. No
// goes back to the form with the typing in it; Yes closes. An unchanged form closes unasked
// (ModalKeys' round trip ends with one open).
TEST_F(FrameTest, ClosingAsksBeforeThrowingAwayWhatWasTypedIntoAForm) {
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.activate(frame);
  ASSERT_TRUE(driver.hitKey(Qt::Key_F5));
  ASSERT_TRUE(driver.waitForWindow("BrowseDomains"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_I, Qt::AltModifier));
  rt::Window* form = driver.waitForWindow("UpdateDomains");
  ASSERT_TRUE(form);
  ASSERT_TRUE(driver.typeKeys("typed.example"));
  // The focused field is remembered so the test can check that answering No returns focus to it.
  const int field = driver.focusedControl();

  driver.close(frame);  // the close button
  ASSERT_TRUE(expectMessage(driver, _, HasSubstr("not saved"), rt::button::No));
  EXPECT_TRUE(driver.isOpen(frame));
  ASSERT_TRUE(driver.isOpen(form));
  EXPECT_EQ(driver.activeWindow(), form);
  EXPECT_EQ(driver.focusedControl(), field);
  EXPECT_EQ(form->text(field), "typed.example");

  // Exit asks the same question, and Yes lets the program thread finish.
  driver.pickMenu(frame, frameitem::Exit);
  ASSERT_TRUE(driver.waitForMessageBox());
  ASSERT_TRUE(driver.answer(rt::button::Yes));
  EXPECT_TRUE(driver.waitUntil([this] { return !rt::threadRunning(programThread); }));
  // The program has already ended by this path, so exitProgram is not called and frame is cleared.
  frame = nullptr;
}

TEST_F(FrameTest, SuccessfulKeyRebuildIsSilent) {
  {
    // The KeyedFile lives only inside this block, so it is gone before the program starts and
    // opens the same file.
    DomainsRecord rec;
    rt::KeyedFile domains(DomainsDesc(), &rec);
    ASSERT_TRUE(domains.create());
  }
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.pickMenu(frame, frameitem::RebuildDomains);
  EXPECT_EQ(driver.messageBox(), nullptr);
  exitProgram();
}

TEST_F(FrameTest, FailingKeyRebuildIsReported) {
  // Thirty bytes is the literal's length without its terminating zero, so the file holds exactly
  // that text.
  writeFile(dir.filePath("DOMAINS.db"), QByteArray("this is not a data file at all", 30));
  ASSERT_NE(startProgram(), nullptr);
  driver.pickMenu(frame, frameitem::RebuildDomains);
  ASSERT_TRUE(expectMessage(driver, "File Access Error", HasSubstr("Domains"), rt::button::Ok));
  // The file is left as it was.
  QFile f(dir.filePath("DOMAINS.db"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The failed rebuild must leave the bytes untouched.
  EXPECT_EQ(f.readAll(), QByteArray("this is not a data file at all", 30));
  exitProgram();
}

TEST_F(FrameTest, ADamagedDomainsFileIsReportedOnceWhenTheBrowseOpens) {
  {
    DomainsRecord rec;
    rt::KeyedFile domains(DomainsDesc(), &rec);
    ASSERT_TRUE(domains.create());
    ASSERT_TRUE(domains.open());
    // Since 7919 shares no factor with 3000, (i * 7919) % 3000 visits each of 0..2999 once in
    // scattered order: i = 1 gives 1919, i = 2 gives 838. The names are therefore unique but not
    // appended in order.
    for (int i = 0; i < 3000; ++i) {
      rec = DomainsRecord{};
      rec.DOMAINNAME = "domain" + std::to_string((i * 7919) % 3000) + ".example.com";
      ASSERT_TRUE(domains.append());
    }
    ASSERT_TRUE(domains.close());
  }
  QFile f(dir.filePath("DOMAINS.db"));
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  // The file is treated as 4096-byte pages; more than eight are required so the overwritten middle
  // page lies well inside it.
  const qint64 pages = f.size() / 4096;
  ASSERT_GT(pages, 8);
  // pages / 2 * 4096 is the start of the middle page, 20480 for ten pages, and the whole page is
  // overwritten with one repeated byte.
  f.seek(pages / 2 * 4096);
  f.write(QByteArray(4096, '\x5A'));
  f.close();

  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.pickMenu(frame, -10);
  // Opening the browse reports the damage once, naming the file and the File Fixer Utility, before
  // the browse window is there to be waited for.
  ASSERT_TRUE(expectMessage(driver, "File Access Error",
                            AllOf(HasSubstr("Domains"), HasSubstr("File Fixer Utility")),
                            rt::button::Ok));
  rt::Window* browse = driver.waitForWindow("BrowseDomains");
  ASSERT_NE(browse, nullptr);
  driver.activate(browse);
  // Moving to the last page, the first and the next rereads the file; no further box may appear.
  for (int move : {2006, 2000, 2005}) driver.pickMenu(frame, move);  // last, first, next page
  EXPECT_EQ(driver.messageBox(), nullptr);                           // once, not once per read
  exitProgram();
}

TEST_F(FrameTest, FileFixerRunsTheRepairUtility) {
  writeFile(dir.filePath("tarnfix"), "#!/bin/sh\n", true);
  ASSERT_NE(startProgram(), nullptr);
  driver.pickMenu(frame, frameitem::FileFixer);
  // The launch is checked at once, with no wait as for the page reader, so it is recorded by the
  // time pickMenu returns.
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches.front().program, dir.filePath("tarnfix").toStdString());
  exitProgram();
}

TEST_F(FrameTest, HelpMenuOpensTheHelpBooksContents) {
  ASSERT_NE(startProgram(), nullptr);
  // No help window exists before the pick, so the one found afterwards was opened by -47.
  EXPECT_EQ(rt::helpWindow(), nullptr);
  driver.pickMenu(frame, -47);
  ASSERT_NE(rt::helpWindow(), nullptr);
  EXPECT_TRUE(rt::helpBrowser()->source().toString().contains("index.html"));
  exitProgram();
}

// Each item of the Help menu opens its own thing; Escape closes the help again.
TEST_F(FrameTest, HelpMenuItemsOpenContentsSearchAndUsingTheHelp) {
  ASSERT_NE(startProgram(), nullptr);
  // -47 and -48 both open tarnwick/index.html and differ only in the third value; -49 opens
  // usinghelp.html.
  helpchecks::pickEachHelpItem(driver, frame,
                               {{-47, "tarnwick/index.html", false},
                                {-48, "tarnwick/index.html", true},
                                {-49, "tarnwick/usinghelp.html", false}});
  exitProgram();
}

TEST(ShellOpenTest, CutsLongTargetsAndPassesBlankOnesQuietly) {
  std::vector<QUrl> opened;
  // The opener is replaced so ShellOpen's targets are collected here instead of being opened.
  rt::setUrlOpener([&](const QUrl& u) { opened.push_back(u); });
  // The target is 23 characters of host and slash plus 300 letters, 323 in all.
  const std::string longTarget = "http://www.example.com/" + std::string(300, 'a');
  ShellOpen(nullptr, longTarget);
  ShellOpen(nullptr, "   ");
  ShellOpen(nullptr, "mailto:someone@example.org     ");
  // The opener is reset before any assertion, so a failing one cannot leave it holding a reference
  // to the local vector.
  rt::setUrlOpener(nullptr);
  ASSERT_EQ(opened.size(), 3u);
  // Only the first 255 characters reach the opener, the prefix plus 232 letters.
  EXPECT_EQ(opened[0].toString().toStdString(), longTarget.substr(0, 255));
  // A target of blanks still reaches the opener, as an empty URL, without any box.
  EXPECT_TRUE(opened[1].isEmpty());
  // Trailing blanks are trimmed from the mail target.
  EXPECT_EQ(opened[2].toString().toStdString(), "mailto:someone@example.org");
}

}  // namespace
}  // namespace admintest
