// QuickView over real data files: every page by page name, the keys that would add or
// delete, the form's five detail lists and the placeholder page it removes on close.
#include <QAbstractItemView>
#include <QMdiArea>

#include "pages/QuickView.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TableControls.h"

using rt::testing::expectMessage;

namespace domaintest {
namespace {

// Controls are looked up by procedure name: the QuickView browse and its page form.
const tabletest::Controls quickBrowse{"BrowseWebPages2"}, quickForm{"UpdateWebPages"};
// The form's lists: Meta, Links, Forms, Images, Scripts.
int detailList(std::size_t i) {
  // i runs from 0 to 4 in the order given above; the tests select list i on tab 4 + i.
  return quickForm.list(i);
}

void addPage(std::string_view domain, std::string_view name, std::string_view path) {
  addRecords<WebPagesRecord>(WebPagesDesc(), {[&](WebPagesRecord& r) {
                               r.DOMAINNAME = domain;
                               r.PAGENAME = name;
                               r.PAGEPATH = path;
                             }});
}

// The path field is passed as a member pointer because the meta record names it WEBPAGEPATH and
// the others name it WEBPAGEPATHNAME; every detail record has DOMAINNAME.
template <class R, class Field>
void addDetail(const rt::FileDesc& desc, Field R::*pathField, std::string_view path,
               std::string_view domain) {
  addRecords<R>(desc, {[&](R& r) {
                  r.*pathField = path;
                  r.DOMAINNAME = domain;
                }});
}

// One record of every detail file for the path, told apart by domain.
void addDetails(std::string_view path, std::string_view domain) {
  // Five records in all, one per file, each with the same path and domain.
  addDetail(WPMetaDesc(), &WPMetaRecord::WEBPAGEPATH, path, domain);
  addDetail(WPLinksDesc(), &WPLinksRecord::WEBPAGEPATHNAME, path, domain);
  addDetail(WPFormDesc(), &WPFormRecord::WEBPAGEPATHNAME, path, domain);
  addDetail(WPIMGDesc(), &WPIMGRecord::WEBPAGEPATHNAME, path, domain);
  addDetail(WPScriptsDesc(), &WPScriptsRecord::WEBPAGEPATHNAME, path, domain);
}

// Drops trailing spaces only, so cell text compares equal to plain strings; leading spaces stay.
std::string clipped(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The domain-name column of the lists: the first of the browse, the second of every detail
// list but the links list, where it is the first.
int domainColumn(int list) {
  // detailList(1) is the links list, the second in the order above.
  return list == detailList(1) ? 0 : 1;
}

class QuickViewTest : public WindowsTest {
 protected:
  rt::Window* openBrowse() { return open(&quickview::BrowseWebPages2, "BrowseWebPages2"); }

  // The browse's View on the page at row (from 1), moved to with the arrow keys.
  rt::Window* viewRow(rt::Window* browse, int row) {
    // The browse is activated first so the keys reach it. Home goes to row 1, and row 3, for
    // example, takes two Downs. The pump lets the move settle before View, and a failed Home or
    // View gives null.
    driver.activate(browse);
    if (!driver.hitKey(Qt::Key_Home)) return nullptr;
    for (int r = 1; r < row; ++r) driver.hitKey(Qt::Key_Down);
    driver.pump();
    if (!driver.press(browse, quickBrowse("View"))) return nullptr;
    return driver.waitForWindow("UpdateWebPages");
  }

  std::vector<std::string> column(rt::Window* w, int list, int col) {
    // Rows are read from 1 to rowCount inclusive, with trailing spaces clipped.
    std::vector<std::string> out;
    for (int r = 1; r <= driver.rowCount(w, list); ++r)
      out.push_back(clipped(driver.cell(w, list, r, col)));
    return out;
  }
};

// The browse orders by page name alone: the two index.htm pages keep b.com, which was added first,
// ahead of a.com, so the domain does not decide their order.
TEST_F(QuickViewTest, ListsThePagesOfEveryDomainByPageNameAlone) {
  addPage("b.com", "index.htm", "/b/index.htm");
  addPage("a.com", "zeta.htm", "/a/zeta.htm");
  addPage("a.com", "index.htm", "/a/index.htm");
  addPage("c.com", "about.htm", "/c/about.htm");
  rt::Window* w = openBrowse();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title(), "QuickView WebPages");
  EXPECT_EQ(column(w, quickBrowse.list(), 1),
            (std::vector<std::string>{"about.htm", "index.htm", "index.htm", "zeta.htm"}));
  EXPECT_EQ(column(w, quickBrowse.list(), 0),
            (std::vector<std::string>{"c.com", "b.com", "a.com", "a.com"}));
}

TEST_F(QuickViewTest, InsertAndDeleteKeysAreAnsweredAndChangeNothing) {
  addPage("a.com", "index.htm", "/a/index.htm");
  rt::Window* w = openBrowse();
  ASSERT_TRUE(w);
  // Each key must bring an Error message with this text; after OK there is no message and no form,
  // and the list still has one row.
  const std::pair<int, const char*> keys[] = {
      {Qt::Key_Insert, "You cannot insert a record from this screen."},
      {Qt::Key_Delete, "You cannot delete a record from this screen."}};
  for (const auto& [key, text] : keys) {
    SCOPED_TRACE(text);
    // The key has to reach the list, so its focus is checked on every pass.
    ASSERT_EQ(driver.focusedControl(), quickBrowse.list());
    ASSERT_TRUE(driver.hitKey(key));
    ASSERT_TRUE(expectMessage(driver, "Error", text, rt::button::Ok));
    driver.pump();
    EXPECT_EQ(driver.messageBox(), nullptr);
    EXPECT_EQ(driver.find("UpdateWebPages"), nullptr);
    EXPECT_EQ(driver.rowCount(w, quickBrowse.list()), 1);
  }
  // The file itself still holds the one page.
  EXPECT_EQ(readRecords<WebPagesRecord>(WebPagesDesc()).size(), 1u);
}

// The lists go by page path alone: a record of another domain on the same path shows too.
TEST_F(QuickViewTest, DetailListsHoldThePathsRecordsAndNothingForAPageWithout) {
  // bare.htm sorts before index.htm, so row 1 is the page with no details and row 2 lists the
  // a.com and b.com records of its path; the records of /site/other.htm show on neither.
  addPage("a.com", "index.htm", "/site/index.htm");
  addPage("a.com", "bare.htm", "/site/bare.htm");
  addDetails("/site/index.htm", "a.com");
  addDetails("/site/index.htm", "b.com");
  addDetails("/site/other.htm", "a.com");
  rt::Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  const std::pair<int, std::vector<std::string>> pages[] = {{1, {}}, {2, {"a.com", "b.com"}}};
  for (const auto& [row, domains] : pages) {
    SCOPED_TRACE(row);
    rt::Window* form = viewRow(browse, row);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->title(), "Viewing a WebPages Record");
    for (int i = 0; i < 5; ++i) {
      ASSERT_TRUE(driver.selectTab(form, quickForm.sheet(), 4 + i));
      driver.pump();
      std::vector<std::string> shown = column(form, detailList(i), domainColumn(detailList(i)));
      // Sorted, because this checks which records show and not their order; the expected domains
      // are already sorted.
      std::sort(shown.begin(), shown.end());
      EXPECT_EQ(shown, domains) << detailList(i);
    }
    // Cancel closes the form before the next row is viewed from the same browse.
    ASSERT_TRUE(driver.press(form, quickForm("Cancel")));
    ASSERT_TRUE(driver.waitForClose("UpdateWebPages"));
  }
}

// OK on a page the user changed nothing in writes nothing: a blank "Use Now" stays blank.
TEST_F(QuickViewTest, OkWithNothingChangedWritesNothing) {
  addPage("a.com", "index.htm", "/site/index.htm");
  rt::Window* browse = openBrowse();
  ASSERT_TRUE(browse);
  rt::Window* form = viewRow(browse, 1);
  ASSERT_TRUE(form);
  // Return on the form stands for its OK.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitForClose("UpdateWebPages"));
  const auto pages = readRecords<WebPagesRecord>(WebPagesDesc());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].USENOW.str(), "");
}

// A list laid out again after its rows were shown would paint them twice.
TEST_F(QuickViewTest, ADetailListPaintsItsRowsOnceAsItsTabFirstShows) {
  addPage("a.com", "index.htm", "/site/index.htm");
  addDetails("/site/index.htm", "a.com");
  rt::Window* form = viewRow(openBrowse(), 1);
  ASSERT_TRUE(form);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(detailList(i));
    // The count starts before the tab is chosen, so it covers the list's first showing: one row
    // and exactly one paint.
    const rt::PaintCount paints(form->listView(detailList(i))->viewport());
    ASSERT_TRUE(driver.selectTab(form, quickForm.sheet(), 4 + i));
    driver.pump();
    EXPECT_EQ(driver.rowCount(form, detailList(i)), 1);
    EXPECT_EQ(paints.count(), 1);
  }
}

TEST_F(QuickViewTest, ViewDetailOpensEachListsViewForm) {
  addPage("a.com", "index.htm", "/site/index.htm");
  addDetails("/site/index.htm", "a.com");
  rt::Window* form = viewRow(openBrowse(), 1);
  ASSERT_TRUE(form);
  const std::pair<const char*, const char*> details[] = {
      {"UpdateWPMeta", "Viewing a Meta Record"},       {"UpdateWPLinks", "Viewing a Links Record"},
      {"UpdateWPForm", "Viewing a Form Record"},       {"UpdateWPIMG", "Viewing an IMG Record"},
      {"UpdateWPScripts", "Viewing a Scripts Record"},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(details[i].first);
    ASSERT_TRUE(driver.selectTab(form, quickForm.sheet(), 4 + i));
    // The Change button of list i opens that list's view form; Escape closes it before the next
    // tab is chosen.
    ASSERT_TRUE(driver.press(form, quickForm.button(rt::ButtonRole::Change, i)));
    rt::Window* detail = driver.waitForWindow(details[i].first);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->title(), details[i].second);
    ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
    ASSERT_TRUE(driver.waitForClose(details[i].first));
  }
}

// A page of one character and no domain is what an unfinished insert leaves behind.
TEST_F(QuickViewTest, OnlyAOneCharacterPageWithoutDomainGoesOnClose) {
  // A page is removed only when its domain is blank and its name has one character, whether the
  // form closes with Cancel or OK. A two-character name keeps the page with either button, and a
  // domain keeps a one-character page on OK.
  const struct {
    const char* domain;
    const char* name;
    int button;
    bool kept;
  } cases[] = {
      {"", "x", quickForm("Cancel"), false}, {"", "x", quickForm("OK"), false},
      {"", "xy", quickForm("Cancel"), true}, {"", "xy", quickForm("OK"), true},
      {"a.com", "x", quickForm("OK"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.domain) + "/" + c.name + " " + std::to_string(c.button));
    addPage(c.domain, c.name, "/p");
    rt::Window* browse = openBrowse();
    ASSERT_TRUE(browse);
    rt::Window* form = viewRow(browse, 1);
    ASSERT_TRUE(form);
    ASSERT_TRUE(driver.press(form, c.button));
    ASSERT_TRUE(driver.waitForClose("UpdateWebPages"));
    // The removal is checked after the browse has closed, not only the form.
    driver.close(browse);
    ASSERT_TRUE(driver.waitForClose("BrowseWebPages2"));
    const auto left = readRecords<WebPagesRecord>(WebPagesDesc());
    EXPECT_EQ(left.size(), c.kept ? 1u : 0u);
    if (!left.empty()) {
      EXPECT_EQ(left[0].PAGENAME.str(), c.name);
    }
    WebPagesRecord rec{};
    // The page file is cleared after each case, so the next case reads only its own page.
    ASSERT_TRUE(rt::KeyedFile(WebPagesDesc(), &rec).remove());
  }
}

}  // namespace
}  // namespace domaintest

namespace admintest {
namespace {

using QuickViewKeys = ProgramTest;

TEST_F(QuickViewKeys, F8OpensQuickViewOnAThreadOfItsOwnAndEscapeClosesIt) {
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.activate(frame);
  ASSERT_TRUE(frame->menuEnabled(-13));
  ASSERT_TRUE(driver.hitKey(Qt::Key_F8));
  rt::Window* w = driver.waitForWindow("BrowseWebPages2");
  ASSERT_TRUE(w);
  // The browse runs on a thread other than the program's, with the stack size kSmallStack, and
  // takes the focus.
  EXPECT_NE(w->thread(), programThread);
  EXPECT_EQ(rt::requestedStack(w->thread()), kSmallStack);
  EXPECT_EQ(driver.focusWindow(), w);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  EXPECT_TRUE(driver.waitForClose("BrowseWebPages2"));
  exitProgram();
}

// At its designed size inside the frame, not at the least its layout needs.
TEST_F(QuickViewKeys, F8OpensAtItsDesignedSizeWithinTheFrame) {
  // The window must lie within the MDI area's viewport, and its content must have its designed
  // size bounded by the room less the frame's decoration. A design of 600 by 400 in a room of 500
  // by 700 with 10 by 30 of decoration comes to 490 by 400.
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  driver.activate(frame);
  ASSERT_TRUE(driver.hitKey(Qt::Key_F8));
  rt::Window* w = driver.waitForWindow("BrowseWebPages2");
  ASSERT_TRUE(w);
  driver.pump();
  const QRect room = frame->mdiArea()->viewport()->rect();
  EXPECT_TRUE(room.contains(w->topLevel()->geometry()));
  const QSize designed(w->desc().width, w->desc().height);
  ASSERT_FALSE(designed.isEmpty());
  const QSize decoration = w->topLevel()->size() - w->widget()->size();
  EXPECT_EQ(w->widget()->size(), designed.boundedTo(room.size() - decoration));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  EXPECT_TRUE(driver.waitForClose("BrowseWebPages2"));
  exitProgram();
}

}  // namespace
}  // namespace admintest
