// tarnwick's page browse and page form over real files: the two orders, the names derived
// from a local file, the file lookup, the page's reading and the view buttons it makes
// available, and the programs started on the page's file.
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QStatusBar>
#include <algorithm>

#include "common/Procedures.h"
#include "pages/PageDetails.h"
#include "pages/WebPages.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TableControls.h"

using rt::testing::expectMessage;
using ::testing::_;

namespace domaintest {
namespace {

// Controls of the page browse and of the page form, looked up by procedure name; the admin test
// below uses them too.
const tabletest::Controls pageBrowse{"BrowseWebPages"}, pageForm{"updatewebpages1"};

// The five view procedures that the form's view buttons start; SetUp swaps each for a stub that
// records the page path instead of opening a browse.
constexpr const char* kViewProcedures[] = {"BrowseLinks", "BrowseImages", "BrowseMeta",
                                           "browsescripts", "browseforms"};
// A function-local static, because the stubs are captureless lambdas and cannot reach the fixture;
// SetUp clears it for each test.
std::vector<std::string>& viewed() {
  static std::vector<std::string> v;
  return v;
}

// Reads a cell from the list whose id pageBrowse gives, on whatever window is passed, with
// trailing spaces dropped; rows count from 1.
std::string cellText(rt::TestDriver& d, rt::Window* w, int row, int column) {
  std::string s = d.cell(w, pageBrowse.list(), row, column);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Creates any missing parent directories first; the QFile closes the file, and so flushes it, when
// it goes out of scope.
void writeFile(const QString& path, const std::string& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.data(), static_cast<qint64>(text.size()));
}

class WebPagesTest : public WindowsTest {
 protected:
  // Program launches are caught in launches instead of being run. The five view procedures are
  // replaced by recording stubs, with their old entries kept in views, and html and txted are
  // cleared so no earlier test's editor settings carry over.
  void SetUp() override {
    WindowsTest::SetUp();
    rt::setLauncher([this](const rt::Launch& l) { launches.push_back(l); });
    viewed().clear();
    for (std::size_t i = 0; i < std::size(kViewProcedures); ++i)
      views[i] = SetProcedure(kViewProcedures[i], [] { viewed().push_back(WEB.PAGEPATH.str()); });
    html.clear();
    txted.clear();
  }
  // Puts the view procedures back before the base TearDown runs, and removes the launcher only
  // after it.
  void TearDown() override {
    for (std::size_t i = 0; i < std::size(kViewProcedures); ++i)
      SetProcedure(kViewProcedures[i], views[i]);
    WindowsTest::TearDown();
    rt::setLauncher(nullptr);
  }

  // The domain the domain browse hands over, with the defaults the form derives from.
  void chooseDomain(const char* name, std::string localDir, const char* webPath) {
    DOM = DomainsBuffer{};
    DOM.DOMAINNAME = name;
    DOM.DEFAULTLOCALDIR = localDir;
    DOM.DEFAULTWEBPATH = webPath;
    addRecords<DomainsRecord>(DomainsDesc(), {[&](DomainsRecord& r) { r = DOM; }});
  }

  // The form is opened for an insert on a cleared WEB buffer, so no earlier page's fields carry
  // over.
  rt::Window* newPage() {
    WEB = WebPagesBuffer{};
    return open(&pages::updatewebpages1, "updatewebpages1", rt::Request::Insert);
  }

  std::string site() const { return dir.filePath("site").toStdString(); }

  // Each launch the program asked for, in order, with its program and arguments kept apart.
  std::vector<rt::Launch> launches;
  // The procedure entries the stubs replaced, put back by TearDown.
  ProcedureEntry views[std::size(kViewProcedures)] = {};
};

// The first tab shows only the pages of DOM.DOMAINNAME, ordered by page name, and none for c.com;
// the second tab shows all three pages in name order whatever the domain is set to.
TEST_F(WebPagesTest, FirstTabListsTheDomainsPagesSecondEveryPage) {
  addRecords<WebPagesRecord>(WebPagesDesc(), {[](WebPagesRecord& r) {
                                                r.DOMAINNAME = "b.com";
                                                r.PAGENAME = "a.htm";
                                              },
                                              [](WebPagesRecord& r) {
                                                r.DOMAINNAME = "a.com";
                                                r.PAGENAME = "z.htm";
                                                r.FILEDATETIME = "03/07/26 5:30PM";
                                              },
                                              [](WebPagesRecord& r) {
                                                r.DOMAINNAME = "a.com";
                                                r.PAGENAME = "m.htm";
                                              }});
  const struct {
    const char* domain;
    std::vector<std::string> firstTab;
  } cases[] = {{"a.com", {"m.htm", "z.htm"}}, {"b.com", {"a.htm"}}, {"c.com", {}}};
  const std::vector<std::string> all = {"a.htm", "m.htm", "z.htm"};
  for (const auto& c : cases) {
    // The current domain is set before each opening, and the browse reads it then.
    DOM.DOMAINNAME = c.domain;
    rt::Window* w = open(&pages::BrowseWebPages, "BrowseWebPages");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Browse the Web Pages File");
    // Asserted first, so the loop below never reads a row the list does not have.
    ASSERT_EQ(driver.rowCount(w, pageBrowse.list()), static_cast<int>(c.firstTab.size()))
        << c.domain;
    for (std::size_t r = 0; r < c.firstTab.size(); ++r) {
      EXPECT_EQ(cellText(driver, w, static_cast<int>(r) + 1, 1), c.firstTab[r]);
      EXPECT_EQ(cellText(driver, w, static_cast<int>(r) + 1, 0), c.domain);
    }
    ASSERT_TRUE(driver.selectTab(w, pageBrowse.sheet(), 2));
    driver.pump();
    ASSERT_EQ(driver.rowCount(w, pageBrowse.list()), 3);
    for (std::size_t r = 0; r < all.size(); ++r)
      EXPECT_EQ(cellText(driver, w, static_cast<int>(r) + 1, 1), all[r]);
    // The reader's date and time text shows as it was written.
    EXPECT_EQ(cellText(driver, w, 3, 8), "03/07/26 5:30PM");
    ASSERT_TRUE(driver.press(w, pageBrowse("Close")));
    ASSERT_TRUE(driver.waitForClose("BrowseWebPages"));
    // Both layouts are kept for F9, the date and time text column among them.
    for (const char* key : {"?Browse:1:ORIG", "?Browse:1:USER"})
      EXPECT_TRUE(ini("BrowseWebPages", key).ends_with("~Update Date~C(0)@s20@")) << key;
  }
}

// A page of another domain, changed from the second tab, derives from its own domain's
// defaults; the browse goes on with its own domain.
TEST_F(WebPagesTest, APageOfAnotherDomainDerivesFromItsOwnDomain) {
  chooseDomain("b.com", "/sites/b", "http://www.b.com");
  chooseDomain("a.com", "/sites/a", "http://www.a.com");
  addRecords<WebPagesRecord>(WebPagesDesc(), {[](WebPagesRecord& r) {
                               r.DOMAINNAME = "b.com";
                               r.PAGENAME = "b.htm";
                             }});
  rt::Window* w = open(&pages::BrowseWebPages, "BrowseWebPages");
  ASSERT_TRUE(w);
  EXPECT_EQ(driver.rowCount(w, pageBrowse.list()), 0);
  ASSERT_TRUE(driver.selectTab(w, pageBrowse.sheet(), 2));
  driver.pump();
  ASSERT_EQ(driver.rowCount(w, pageBrowse.list()), 1);
  ASSERT_TRUE(driver.press(w, pageBrowse("&Change")));
  rt::Window* f = driver.waitForWindow("updatewebpages1");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title(), "Update the WebPages File  (b.htm)");
  EXPECT_EQ(driver.text(f, pageForm.dropList("DOM:DOMAINNAME")), "b.com");
  ASSERT_TRUE(driver.type(f, pageForm("WEB:LOCALPATH"), "/sites/b/new/b.htm"));
  driver.pump();
  EXPECT_EQ(driver.text(f, pageForm.nth("WEB:PAGEPATH", 0)), "http://www.b.com/new/b.htm");
  ASSERT_TRUE(driver.press(f, pageForm("Cancel")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  EXPECT_EQ(DOM.DOMAINNAME.str(), "a.com");
  ASSERT_TRUE(driver.selectTab(w, pageBrowse.sheet(), 1));
  driver.pump();
  EXPECT_EQ(driver.rowCount(w, pageBrowse.list()), 0);
}

// Typed into "Local Path:" as a user does, from the domain list that has the focus.
TEST_F(WebPagesTest, LocalPathGivesPageNameAndPathBelowTheDomainsDirectory) {
  // A file below /sites/a.com keeps its whole relative path as its page name, for example
  // tours/fells/day.htm. Backslashes come out as slashes, and a file outside the directory keeps
  // only its own name, page.htm. In every case the page path is the web path, a slash and the page
  // name, and both page-path controls show it.
  chooseDomain("a.com", "/sites/a.com", "http://www.a.com");
  const struct {
    const char* local;
    const char* name;
    const char* path;
  } cases[] = {
      {"/sites/a.com/index.htm", "index.htm", "http://www.a.com/index.htm"},
      {"/sites/a.com/tours/fells/day.htm", "tours/fells/day.htm",
       "http://www.a.com/tours/fells/day.htm"},
      {"\\sites\\a.com\\tours\\walk.htm", "tours/walk.htm", "http://www.a.com/tours/walk.htm"},
      {"/elsewhere/page.htm", "page.htm", "http://www.a.com/page.htm"},
  };
  for (const auto& c : cases) {
    rt::Window* w = newPage();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->title(), "Update the WebPages File  (New)");
    // The new form starts on the domain list, so one Tab reaches Local Path.
    EXPECT_EQ(driver.focusedControl(), pageForm.dropList("DOM:DOMAINNAME"));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    ASSERT_EQ(driver.focusedControl(), pageForm("WEB:LOCALPATH"));
    ASSERT_TRUE(driver.typeKeys(c.local));
    // The names are derived when the field is left.
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    driver.pump();
    EXPECT_EQ(driver.text(w, pageForm("WEB:PAGENAME")), c.name) << c.local;
    EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 0)), c.path) << c.local;
    EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 1)), c.path) << c.local;
    ASSERT_TRUE(driver.press(w, pageForm("Cancel")));
    ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  }
}

TEST_F(WebPagesTest, PageNameFillsBlankPathsAndEnteringPagePathDerivesIt) {
  // The web path ends in a slash, yet the derived path still has only one slash before about.htm;
  // the local path is the domain's directory, a slash and the name. Typing \x\y.htm into the page
  // path then gives /x\y.htm: the first backslash is turned and the second is kept.
  chooseDomain("a.com", "/sites/a.com", "http://www.a.com/");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  w->selectControl(pageForm("WEB:PAGENAME"));
  driver.pump();
  ASSERT_TRUE(driver.typeKeys("about.htm"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  driver.pump();
  EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 0)), "http://www.a.com/about.htm");
  EXPECT_EQ(driver.text(w, pageForm("WEB:LOCALPATH")), "/sites/a.com/about.htm");
  // A path typed with "\" keeps only its first one turned.
  w->selectControl(pageForm.nth("WEB:PAGEPATH", 0));
  driver.pump();
  EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 0)), "http://www.a.com/about.htm");
  ASSERT_TRUE(driver.typeKeys("\\x\\y.htm"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  driver.pump();
  EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 0)), "/x\\y.htm");
}

TEST_F(WebPagesTest, EnteringLocalPathWarnsOfBlankDomainDefaults) {
  // With both defaults blank, one Tab from the domain list brings two Domain Data Error messages
  // in this order, and after both the focus still reaches Local Path.
  chooseDomain("a.com", "", "");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  for (const char* text : {"The default local dir for this domain is blank. Please correct.",
                           "The default Web Path for this domain is blank. Please correct."}) {
    ASSERT_TRUE(expectMessage(driver, "Domain Data Error", text, rt::button::Ok));
  }
  // The form goes on.
  EXPECT_TRUE(driver.waitUntil([&] {
    return driver.focusedControl() == pageForm("WEB:LOCALPATH");
  })) << driver.focusedControl()
      << " " << (driver.messageBox() != nullptr);
}

TEST_F(WebPagesTest, FileLookupOffersPageMasksAndKeepsTheLastFileChosen) {
  chooseDomain("a.com", site(), "http://www.a.com");
  // Two files exist under site/sub for the dialog to offer.
  for (const char* f : {"sub/a.htm", "sub/b.htm"}) writeFile(dir.filePath("site/") + f, "x");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.press(w, pageForm(" File Lookup")));
  QFileDialog* d = driver.waitForFileDialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->windowTitle(), "Local Web Pages");
  // The lookup starts in the domain's default directory, accepts only existing files, several at
  // once, and offers two masks.
  EXPECT_EQ(d->directory().absolutePath().toStdString(), site());
  EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(d->nameFilters(), (QStringList{"htm,html,shtml,ssi Files (*.htm *.html *.shtml *.ssi)",
                                           "ASP Files (*.asp)"}));
  // Of the two files chosen, the last one, b.htm, becomes the local path, and the page name and
  // page path are derived from it as if it had been typed; the focus returns to Local Path.
  ASSERT_TRUE(driver.chooseFiles({site() + "/sub/a.htm", site() + "/sub/b.htm"}));
  driver.pump();
  EXPECT_EQ(driver.text(w, pageForm("WEB:LOCALPATH")), site() + "/sub/b.htm");
  EXPECT_EQ(driver.text(w, pageForm("WEB:PAGENAME")), "sub/b.htm");
  EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 0)), "http://www.a.com/sub/b.htm");
  EXPECT_EQ(driver.focusedControl(), pageForm("WEB:LOCALPATH"));
}

TEST_F(WebPagesTest, WebAndTheLinkOpenThePagePath) {
  chooseDomain("a.com", "/sites/a.com", "http://www.a.com");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, pageForm("WEB:LOCALPATH"), "/sites/a.com/go.htm"));
  driver.pump();
  ASSERT_TRUE(driver.press(w, pageForm("Web")));
  driver.click(w, pageForm.nth("WEB:PAGEPATH", 1), rt::key::MouseLeft);
  driver.pump();
  ASSERT_EQ(opened.size(), 2u);
  for (const QUrl& u : opened) EXPECT_EQ(u, QUrl("http://www.a.com/go.htm"));
}

// A page file whose name a shell would read as commands reaches each program whole.
TEST_F(WebPagesTest, ProgramsGetThePageFileAsOneArgument) {
  // The name holds a quote, double quotes and a semicolon. The stored editor /opt/ed -n is split
  // into /opt/ed and -n and the file follows as one argument; the text editor textpad gets the
  // file alone; the browser view hands the file's URL to the desktop and launches nothing.
  const std::string file = site() + "/it's a \"page\"; rm x.htm";
  writeFile(QString::fromStdString(file), "x");
  addRecords<EditorRecord>(EditorDesc(), {[](EditorRecord& r) { r.MYEDITOR = "/opt/ed -n"; }});
  chooseDomain("a.com", site(), "http://www.a.com");
  txted = "textpad";
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, pageForm("WEB:LOCALPATH"), file));
  const struct {
    int button;
    std::vector<std::string> launch;  // program and arguments; empty: the desktop's opener
  } cases[] = {{pageForm("Edit Web Page"), {"/opt/ed", "-n", file}},
               {pageForm("Text Edit HTML Source"), {"textpad", file}},
               {pageForm("Browser View of  Local Page"), {}}};
  for (const auto& c : cases) {
    // Both records are cleared on each pass, so each button is judged only by what it started.
    launches.clear();
    opened.clear();
    ASSERT_TRUE(driver.press(w, c.button));
    driver.pump();
    if (c.launch.empty()) {
      EXPECT_TRUE(launches.empty());
      ASSERT_EQ(opened.size(), 1u);
      EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(file)));
      continue;
    }
    ASSERT_EQ(launches.size(), 1u) << c.button;
    std::vector<std::string> got{launches[0].program};
    got.insert(got.end(), launches[0].arguments.begin(), launches[0].arguments.end());
    EXPECT_EQ(got, c.launch);
  }
  // After the presses html holds the editor's command line and htmlfilename the file's name cut to
  // 80 characters.
  EXPECT_EQ(html.str(), "/opt/ed -n");
  EXPECT_EQ(htmlfilename.str(), file.substr(0, 80));
}

// No editor record exists and SetUp left txted empty, so both edit buttons open the file's URL on
// the desktop and nothing is launched.
TEST_F(WebPagesTest, BlankEditorSettingsOpenTheFileWithTheDesktopsOpener) {
  const std::string file = site() + "/index.htm";
  writeFile(QString::fromStdString(file), "x");
  chooseDomain("a.com", site(), "http://www.a.com");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, pageForm("WEB:LOCALPATH"), file));
  for (int button : {pageForm("Edit Web Page"), pageForm("Text Edit HTML Source")}) {
    opened.clear();
    ASSERT_TRUE(driver.press(w, button));
    driver.pump();
    ASSERT_EQ(opened.size(), 1u) << button;
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(file)));
  }
  EXPECT_TRUE(launches.empty());
}

// A page read with links and meta tags only: those two views come up once the form has the
// focus back, each on the page's own records; Cancel keeps the details, not the title.
TEST_F(WebPagesTest, AutoReadMakesTheFoundKindsViewableWhenTheFocusComesBack) {
  // The file holds a title, one meta tag and one link, and no image, script or form.
  const std::string file = site() + "/index.htm";
  writeFile(QString::fromStdString(file),
            "<html><head><title>Fells</title>\n<meta name=\"keywords\" content=\"fells\">\n"
            "</head><body>\n<a href=\"walk.htm\">Walk</a>\n</body></html>\n");
  chooseDomain("a.com", site(), "http://www.a.com");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, pageForm("WEB:LOCALPATH"), file));
  driver.pump();
  const int views[] = {pageForm("View HREF Links"), pageForm("View  Image References"),
                       pageForm("View Meta Tags"), pageForm("View Scripts"),
                       pageForm("View Forms")};
  for (int v : views) EXPECT_FALSE(w->enabled(v)) << v;
  ASSERT_TRUE(driver.press(w, pageForm("Auto Read Web Page")));
  // The first answer is Yes to the question the reading asks; the second is OK to its report.
  ASSERT_TRUE(expectMessage(driver, _, _, "Yes"));
  ASSERT_TRUE(expectMessage(driver, _, "HTML file read done.", rt::button::Ok));
  driver.pump();
  EXPECT_EQ(driver.text(w, pageForm("WEB:HTMLPAGETITLE")), "Fells");
  // In the order of views: links and meta true, images, scripts and forms false, after all five
  // started disabled.
  const bool expected[] = {true, false, true, false, false};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(w->enabled(views[i]), expected[i]) << i;
  ASSERT_TRUE(driver.press(w, pageForm("View HREF Links")));
  ASSERT_TRUE(driver.press(w, pageForm("View Meta Tags")));
  // Both presses reach the recording stubs, and each saw WEB.PAGEPATH set to the page path derived
  // from the local path.
  EXPECT_EQ(viewed(), (std::vector<std::string>(2, "http://www.a.com/index.htm")));
  ASSERT_TRUE(driver.press(w, pageForm("Cancel")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  EXPECT_TRUE(readRecords<WebPagesRecord>(WebPagesDesc()).empty());
  EXPECT_EQ(readRecords<WPLinksRecord>(WPLinksDesc()).size(), 1u);
  EXPECT_EQ(readRecords<WPMetaRecord>(WPMetaDesc()).size(), 1u);
}

// The record keeps 80 characters of a path: a longer one, typed or chosen, is refused with
// the limit named, and OK stores nothing until it is mended.
TEST_F(WebPagesTest, ALocalPathLongerThanItsFieldIsRefused) {
  // Its length is site().size() + 1 + (81 - site().size()) + 4, which is 86 whatever the site
  // directory is, six over the 80 the field keeps; the count needs site() to be at most 81
  // characters long.
  const std::string file = site() + "/" + std::string(81 - site().size(), 'p') + ".htm";
  writeFile(QString::fromStdString(file), "x");
  chooseDomain("a.com", site(), "http://www.a.com");
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  // Each refusal keeps the focus and the whole text in Local Path, derives no page name, and shows
  // the tip that names the 80-character limit.
  auto refused = [&] {
    driver.pump();
    EXPECT_EQ(driver.focusedControl(), pageForm("WEB:LOCALPATH"));
    EXPECT_EQ(driver.text(w, pageForm("WEB:LOCALPATH")), file);
    EXPECT_EQ(driver.text(w, pageForm("WEB:PAGENAME")), "");
    auto* tip = w->widget()->findChild<QLabel*>("refusalTip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->text().toStdString(), "Enter at most 80 characters");
  };
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  ASSERT_TRUE(driver.typeKeys(file));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  refused();
  ASSERT_TRUE(driver.press(w, pageForm(" File Lookup")));
  ASSERT_TRUE(driver.waitForFileDialog());
  ASSERT_TRUE(driver.chooseFiles({file}));
  refused();
  // OK is refused the same way, and the form stays open.
  ASSERT_TRUE(driver.press(w, pageForm("OK")));
  refused();
  EXPECT_TRUE(driver.isOpen(w));
  ASSERT_TRUE(driver.press(w, pageForm("Cancel")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  EXPECT_TRUE(readRecords<WebPagesRecord>(WebPagesDesc()).empty());
}

// The page path the form makes from the domain's web path and the file's name is refused
// whole when it runs past its field, as a typed one is.
TEST_F(WebPagesTest, ADerivedPagePathLongerThanItsFieldIsRefused) {
  const std::string web = "http://www.a.com/" + std::string(55, 'd');
  const std::string file = site() + "/chapter-one.htm";
  writeFile(QString::fromStdString(file), "x");
  chooseDomain("a.com", site(), web.c_str());
  rt::Window* w = newPage();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  ASSERT_TRUE(driver.typeKeys(file));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  driver.pump();
  // The page name, 15 characters, fits and is kept; the refusal falls on the page path, where the
  // focus moves and the tip shows.
  EXPECT_EQ(driver.text(w, pageForm("WEB:PAGENAME")), "chapter-one.htm");
  EXPECT_EQ(driver.focusedControl(), pageForm.nth("WEB:PAGEPATH", 0));
  EXPECT_EQ(driver.text(w, pageForm.nth("WEB:PAGEPATH", 0)), web + "/chapter-one.htm");
  auto* tip = w->widget()->findChild<QLabel*>("refusalTip");
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->text().toStdString(), "Enter at most 80 characters");
  // OK leaves the form open while the path is too long, and Cancel stores nothing.
  ASSERT_TRUE(driver.press(w, pageForm("OK")));
  driver.pump();
  EXPECT_TRUE(driver.isOpen(w));
  ASSERT_TRUE(driver.press(w, pageForm("Cancel")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  EXPECT_TRUE(readRecords<WebPagesRecord>(WebPagesDesc()).empty());
}

// A new page's form read from its file, its meta browse open and "Select WebPages" over it;
// an older page "old.htm" is in the file.
struct SelectRoad {
  // The page form, the meta browse opened from it, and the Select WebPages window over that
  // browse; all three are null when a setup step failed.
  rt::Window* form;
  rt::Window* meta;
  rt::Window* select;
};

class PageSelectionTest : public WebPagesTest {
 protected:
  // Drives the whole road: a page file with a title and one meta tag, the domain, the older page,
  // Insert from the page browse, the local path typed in, the reading answered Yes and then OK,
  // and the meta browse's Select WebPages. Any failed step returns an empty road, so callers
  // assert on select; the values of shownFields after the reading go into shown.
  SelectRoad openSelectFromNewPage(std::vector<std::string>* shown) {
    const std::string file = site() + "/index.htm";
    writeFile(QString::fromStdString(file),
              "<html><head><title>Fells</title>\n<meta name=\"keywords\" content=\"fells\">\n"
              "</head><body></body></html>\n");
    chooseDomain("a.com", site(), "http://www.a.com");
    addRecords<WebPagesRecord>(WebPagesDesc(), {[](WebPagesRecord& r) {
                                 r.DOMAINNAME = "a.com";
                                 r.PAGENAME = "old.htm";
                                 r.PAGEPATH = "http://www.a.com/old.htm";
                               }});
    // The real meta browse replaces SetUp's stub so that View Meta Tags opens a window; TearDown
    // then puts back the entry SetUp saved.
    SetProcedure("BrowseMeta", &pages::BrowseMeta);
    rt::Window* browse = open(&pages::BrowseWebPages, "BrowseWebPages");
    if (!browse || !driver.press(browse, pageBrowse("&Insert"))) return {};
    rt::Window* w = driver.waitForWindow("updatewebpages1");
    if (!w) return {};
    driver.hitKey(Qt::Key_Tab);
    driver.typeKeys(file);
    driver.hitKey(Qt::Key_Tab);
    driver.pump();
    driver.press(w, pageForm("Auto Read Web Page"));
    if (!driver.waitForMessageBox() || !driver.answer("Yes")) return {};
    if (!driver.waitForMessageBox() || !driver.answer(rt::button::Ok)) return {};
    driver.pump();
    for (int f : shownFields()) shown->push_back(driver.text(w, f));
    // Polled, because the view buttons come up only once the form has the focus back after the
    // reading.
    if (!driver.waitUntil([&] { return w->enabled(pageForm("View Meta Tags")); })) return {};
    driver.press(w, pageForm("View Meta Tags"));
    rt::Window* meta = driver.waitForWindow("BrowseMeta");
    const tabletest::Controls metaBrowse{"BrowseMeta"};
    // Exactly one meta row is required: the page's one meta tag.
    if (!meta || driver.rowCount(meta, metaBrowse.list()) != 1 ||
        !driver.press(meta, metaBrowse("Select WebPages")))
      return {};
    return {w, meta, driver.waitForWindow("SelectWebPages")};
  }

  // The same list fills shown and is read back in the test, so index i names the same control both
  // times.
  static std::vector<int> shownFields() {
    return {pageForm("WEB:LOCALPATH"),    pageForm.nth("WEB:PAGEPATH", 0),
            pageForm("WEB:PAGENAME"),     pageForm("WEB:HTMLPAGETITLE"),
            pageForm("WEB:FILEDATETIME"), pageForm("WEB:FILESIZE")};
  }
};

// "Select WebPages" closed with Escape from the meta browse of a new page: the form keeps
// its page, the browse its rows; the insert's reserved record is never listed and Cancel
// takes it out of the file at once.
TEST_F(PageSelectionTest, CancelledPageSelectionLeavesTheNewPageAsItWas) {
  std::vector<std::string> shown;
  const SelectRoad road = openSelectFromNewPage(&shown);
  ASSERT_TRUE(road.select);
  EXPECT_EQ(driver.rowCount(road.select, 1), 1);
  EXPECT_EQ(cellText(driver, road.select, 1, 1), "old.htm");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  ASSERT_TRUE(driver.waitForClose("SelectWebPages"));
  EXPECT_EQ(driver.rowCount(road.meta, 1), 1);
  driver.close(road.meta);
  ASSERT_TRUE(driver.waitForClose("BrowseMeta"));
  const std::vector<int> fields = shownFields();
  // Each field is compared with the value it showed right after the reading.
  for (std::size_t i = 0; i < fields.size(); ++i)
    EXPECT_EQ(driver.text(road.form, fields[i]), shown[i]) << fields[i];
  ASSERT_TRUE(driver.press(road.form, pageForm("Cancel")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  const auto left = readRecords<WebPagesRecord>(WebPagesDesc());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].PAGENAME.str(), "old.htm");
}

// The chosen page becomes the form's record; OK stores it, and the record the insert had
// reserved goes with the form.
TEST_F(PageSelectionTest, AChosenPageIsStoredAndTheInsertLeavesNoPlaceholder) {
  std::vector<std::string> shown;
  const SelectRoad road = openSelectFromNewPage(&shown);
  ASSERT_TRUE(road.select);
  // Return picks the highlighted row, old.htm being the only one listed.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitForClose("SelectWebPages"));
  driver.close(road.meta);
  ASSERT_TRUE(driver.waitForClose("BrowseMeta"));
  EXPECT_EQ(driver.text(road.form, pageForm("WEB:PAGENAME")), "old.htm");
  ASSERT_TRUE(driver.press(road.form, pageForm("OK")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  const auto left = readRecords<WebPagesRecord>(WebPagesDesc());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].PAGENAME.str(), "old.htm");
}

}  // namespace
}  // namespace domaintest

namespace admintest {
namespace {

// F5, the domain's "Web Pages", Insert, the file lookup, the page's reading, each detail
// browse and OK: the page is stored with what its reading found, its details under its path.
TEST_F(ProgramTest, APageFileReadThroughTheDomainsPagesIsStoredWithItsDetails) {
  // The page file links to two pages and holds one image, one meta tag, one script and one form,
  // so every detail browse has rows.
  const QString site = dir.filePath("site");
  const std::string file = (site + "/tours/index.htm").toStdString();
  domaintest::writeFile(site + "/tours/index.htm",
                        "<html><head><title>Tours</title>\n"
                        "<meta name=\"keywords\" content=\"tours\">\n"
                        "<script>var x = 1;</script>\n</head><body>\n"
                        "<a href=\"fell.htm\">Fell</a>\n<a href=\"dale.htm\">Dale</a>\n"
                        "<img src=\"map.gif\" width=\"10\" height=\"20\">\n"
                        "<form action=\"/cgi-bin/ask\"><input name=\"q\"></form>\n"
                        "</body></html>\n");
  // The domain's default directory is the test's site folder, so the page name comes out as
  // tours/index.htm.
  domaintest::addRecords<DomainsRecord>(DomainsDesc(), {[&](DomainsRecord& r) {
                                          r.DOMAINNAME = "tours.com";
                                          r.DEFAULTLOCALDIR = site.toStdString();
                                          r.DEFAULTWEBPATH = "http://www.tours.com";
                                        }});
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.activate(frame);
  ASSERT_TRUE(driver.hitKey(Qt::Key_F5));
  rt::Window* domains = driver.waitForWindow("BrowseDomains");
  ASSERT_TRUE(domains);
  const int pages = tabletest::Controls{"BrowseDomains"}("Web Pages");
  ASSERT_TRUE(driver.waitUntil([&] { return domains->enabled(pages); }));
  ASSERT_TRUE(driver.press(domains, pages));
  rt::Window* browse = driver.waitForWindow("BrowseWebPages");
  ASSERT_TRUE(browse);
  EXPECT_EQ(driver.rowCount(browse, domaintest::pageBrowse.list()), 0);
  ASSERT_TRUE(driver.press(browse, domaintest::pageBrowse("&Insert")));
  rt::Window* form = driver.waitForWindow("updatewebpages1");
  ASSERT_TRUE(form);
  EXPECT_EQ(form->title(), "Update the WebPages File  (New)");
  ASSERT_TRUE(driver.press(form, domaintest::pageForm(" File Lookup")));
  ASSERT_TRUE(driver.waitForFileDialog());
  ASSERT_TRUE(driver.chooseFiles({file}));
  driver.pump();
  ASSERT_TRUE(driver.press(form, domaintest::pageForm("Auto Read Web Page")));
  ASSERT_TRUE(expectMessage(driver, _, _, "Yes"));
  ASSERT_TRUE(expectMessage(driver, _, "HTML file read done.", rt::button::Ok));
  driver.pump();
  // Each detail browse lists what the page holds.
  const struct {
    const char* view;
    const char* browse;
    int column;
    std::vector<std::string> cells;
  } details[] = {{"View HREF Links", "BrowseLinks", 1, {"fell.htm", "dale.htm"}},
                 {"View  Image References", "BrowseImages", 1, {"map.gif"}},
                 {"View Meta Tags", "BrowseMeta", 2, {"tours"}},
                 {"View Scripts", "browsescripts", 1, {"<script>var x = 1;</script>"}},
                 {"View Forms",
                  "browseforms",
                  5,
                  {"<form action=\"/cgi-bin/ask\"><input name=\"q\"></form>"}}};
  // Each view button is waited on until it is enabled, and its browse must open in front. Its
  // cells are sorted on both sides, so the browse's order is not checked, and the column that
  // holds the text differs from browse to browse.
  for (const auto& d : details) {
    const int button = domaintest::pageForm(d.view);
    ASSERT_TRUE(driver.waitUntil([&] { return form->enabled(button); })) << d.browse;
    ASSERT_TRUE(driver.press(form, button));
    rt::Window* w = driver.waitForWindow(d.browse);
    ASSERT_TRUE(w) << d.browse;
    // Drawn in front of the form it was opened from.
    EXPECT_EQ(driver.activeWindow(), w) << d.browse;
    std::vector<std::string> cells;
    const int list = tabletest::Controls{d.browse}.list();
    for (int r = 1; r <= driver.rowCount(w, list); ++r) {
      std::string c = driver.cell(w, list, r, d.column);
      while (!c.empty() && c.back() == ' ') c.pop_back();
      cells.push_back(c);
    }
    std::sort(cells.begin(), cells.end());
    std::vector<std::string> want = d.cells;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(cells, want) << d.browse;
    driver.close(w);
    ASSERT_TRUE(driver.waitForClose(d.browse));
  }
  // OK stores the page, and the browse then lists it as tours/index.htm.
  ASSERT_TRUE(driver.press(form, domaintest::pageForm("OK")));
  ASSERT_TRUE(driver.waitForClose("updatewebpages1"));
  ASSERT_EQ(driver.rowCount(browse, domaintest::pageBrowse.list()), 1);
  EXPECT_EQ(domaintest::cellText(driver, browse, 1, 1), "tours/index.htm");
  ASSERT_TRUE(driver.press(browse, domaintest::pageBrowse("Close")));
  ASSERT_TRUE(driver.waitForClose("BrowseWebPages"));
  // The files are read only after the program has exited.
  exitProgram();

  // The stored page path is the domain's web path joined to the page name.
  const std::string path = "http://www.tours.com/tours/index.htm";
  const auto pagesRead = domaintest::readRecords<WebPagesRecord>(WebPagesDesc());
  ASSERT_EQ(pagesRead.size(), 1u);
  const WebPagesRecord& p = pagesRead[0];
  EXPECT_EQ(p.DOMAINNAME.str(), "tours.com");
  EXPECT_EQ(p.PAGENAME.str(), "tours/index.htm");
  EXPECT_EQ(p.PAGEPATH.str(), path);
  // LOCALPATH keeps 80 characters and LOCALDEFAULTDIRECTORY keeps 90, so the expected values are
  // cut the same way.
  EXPECT_EQ(p.LOCALPATH.str(), file.substr(0, 80));
  EXPECT_EQ(p.LOCALDEFAULTDIRECTORY.str(), site.toStdString().substr(0, 90));
  EXPECT_EQ(p.HTMLPAGETITLE.str(), "Tours");
  // DATA1 to DATA5 are all Y for this page, which holds details of all five kinds.
  for (const auto* flag : {&p.DATA1, &p.DATA2, &p.DATA3, &p.DATA4, &p.DATA5})
    EXPECT_EQ(flag->str(), "Y");
  std::vector<std::string> links;
  for (const auto& l : domaintest::readRecords<WPLinksRecord>(WPLinksDesc())) {
    EXPECT_EQ(l.WEBPAGEPATHNAME.str(), path);
    links.push_back(l.WEBPAGELINK.str());
  }
  // Compared in file order here: fell.htm comes before dale.htm, as the anchors appear in the
  // page.
  EXPECT_EQ(links, (std::vector<std::string>{"fell.htm", "dale.htm"}));
  const auto images = domaintest::readRecords<WPIMGRecord>(WPIMGDesc());
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].WEBPAGEIMG.str(), "map.gif");
  EXPECT_EQ(images[0].WEBPAGEPATHNAME.str(), path);
  const auto meta = domaintest::readRecords<WPMetaRecord>(WPMetaDesc());
  ASSERT_EQ(meta.size(), 1u);
  EXPECT_EQ(meta[0].METACONTENTS.str(), "tours");
  // Script and form records are only counted; their text was checked in the browses.
  EXPECT_EQ(domaintest::readRecords<WPScriptsRecord>(WPScriptsDesc()).size(), 1u);
  EXPECT_EQ(domaintest::readRecords<WPFormRecord>(WPFormDesc()).size(), 1u);
}

}  // namespace
}  // namespace admintest
