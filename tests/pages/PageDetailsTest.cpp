// The page-detail browses, their view forms and the page selection, over real data files.
#include <QImage>
#include <QLabel>
#include <algorithm>

#include "common/System.h"
#include "pages/PageDetails.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/TableControls.h"

using rt::testing::expectMessage;

namespace {

using namespace domaintest;

// Controls of the UpdateWPIMG form; the ImageFormTest helpers use it to find the form's single
// image and region controls and its button by caption.
const tabletest::Controls imageControls{"UpdateWPIMG"};

// A page's detail record of one kind: which file, which fields say whose it is, the field
// whose text tells the rows apart and the field a view form opens with the focus on.
template <class R, const rt::FileDesc& (*Desc)(), auto Path, auto Domain, auto Text, auto First>
struct Kind {
  // Appends one record with only the path, domain and text fields set. The lambda refers to add's
  // parameters by reference.
  static void add(std::string_view domain, std::string_view path, std::string_view text) {
    addRecords<R>(Desc(), {[&](R& r) {
                    r.*Path = path;
                    r.*Domain = domain;
                    r.*Text = text;
                  }});
  }
  // Returns the First field of each record in the order readRecords gives. The tests use the
  // vector's size as the file's record count, and its element 2 as the record that the kOwn browse
  // edits.
  static std::vector<std::string> firsts() {
    std::vector<std::string> out;
    for (const R& r : readRecords<R>(Desc())) out.push_back((r.*First).str());
    return out;
  }
};

using Links =
    Kind<WPLinksRecord, &WPLinksDesc, &WPLinksRecord::WEBPAGEPATHNAME, &WPLinksRecord::DOMAINNAME,
         &WPLinksRecord::WEBPAGELINK, &WPLinksRecord::WEBPAGEPATHNAME>;
using Images = Kind<WPIMGRecord, &WPIMGDesc, &WPIMGRecord::WEBPAGEPATHNAME,
                    &WPIMGRecord::DOMAINNAME, &WPIMGRecord::WEBPAGEIMG, &WPIMGRecord::WEBPAGEIMG>;
using Metas = Kind<WPMetaRecord, &WPMetaDesc, &WPMetaRecord::WEBPAGEPATH, &WPMetaRecord::DOMAINNAME,
                   &WPMetaRecord::METANAME, &WPMetaRecord::WEBPAGEPATH>;
using Scripts = Kind<WPScriptsRecord, &WPScriptsDesc, &WPScriptsRecord::WEBPAGEPATHNAME,
                     &WPScriptsRecord::DOMAINNAME, &WPScriptsRecord::SCRIPTLINE1,
                     &WPScriptsRecord::WEBPAGEPATHNAME>;
using Forms =
    Kind<WPFormRecord, &WPFormDesc, &WPFormRecord::WEBPAGEPATHNAME, &WPFormRecord::DOMAINNAME,
         &WPFormRecord::FORMLINE1, &WPFormRecord::WEBPAGEPATHNAME>;

// One detail kind's browse, view form and expected titles and columns, so that each test can loop
// over every kind. add and firsts point at the matching Kind's statics.
struct Member {
  void (*browse)();
  const char* name;
  void (*formProcedure)();
  const char* form;
  const char* viewing;
  int textColumn;
  const char* domainField;  // its entry, else the "Select WebPages" button
  void (*add)(std::string_view, std::string_view, std::string_view);
  std::vector<std::string> (*firsts)();
};

// The order is relied on: ImageFormTest takes kMembers[1] as the BrowseImages member.
const Member kMembers[] = {
    {&pages::BrowseLinks, "BrowseLinks", &pages::UpdateWPLinks, "UpdateWPLinks",
     "Viewing a Links Record", 1, "WPL:DOMAINNAME", &Links::add, &Links::firsts},
    {&pages::BrowseImages, "BrowseImages", &pages::UpdateWPIMG, "UpdateWPIMG",
     "Viewing an IMG Record", 1, "WPI:DOMAINNAME", &Images::add, &Images::firsts},
    {&pages::BrowseMeta, "BrowseMeta", &pages::UpdateWPMeta, "UpdateWPMeta",
     "Viewing a Meta Record", 1, nullptr, &Metas::add, &Metas::firsts},
    {&pages::browsescripts, "browsescripts", &pages::UpdateWPScripts, "UpdateWPScripts",
     "Viewing a Scripts Record", 1, nullptr, &Scripts::add, &Scripts::firsts},
    {&pages::browseforms, "browseforms", &pages::UpdateWPForm, "UpdateWPForm",
     "Viewing a Form Record", 5, nullptr, &Forms::add, &Forms::firsts},
};

// The key fields of a WebPages record; browse() copies them into WEB.
struct Page {
  const char* domain;
  const char* name;
  const char* path;
};
// Two domains' pages share a path; the three orders of the selection tell all three apart.
constexpr Page kShared{"a.com", "m.htm", "/x/index.htm"};
// This page has the same path as kShared under another domain, so a browse by that path lists the
// detail rows of both.
constexpr Page kOtherDomain{"b.com", "a.htm", "/x/index.htm"};
// This page's path is its own, so its browse lists one row.
constexpr Page kOwn{"a.com", "z.htm", "/other.htm"};
// kBare gets a WebPages record but no details, because the detail loop in SetUp leaves it out. Its
// browses list nothing.
constexpr Page kBare{"c.com", "bare.htm", "/bare.htm"};

class PageDetailsTest : public WindowsTest {
 protected:
  // Adds four WebPages records and three records to each detail file, one for each page except
  // kBare. Each detail's text is domain plus path, so kShared's is "a.com" + "/x/index.htm" =
  // "a.com/x/index.htm". These are the row strings the tests expect.
  void SetUp() override {
    WindowsTest::SetUp();
    for (const Page& p : {kShared, kOtherDomain, kOwn, kBare})
      addRecords<WebPagesRecord>(WebPagesDesc(), {[&](WebPagesRecord& r) {
                                   r.DOMAINNAME = p.domain;
                                   r.PAGENAME = p.name;
                                   r.PAGEPATH = p.path;
                                 }});
    for (const Member& m : kMembers)
      for (const Page& p : {kShared, kOtherDomain, kOwn})
        m.add(p.domain, p.path, std::string(p.domain) + p.path);
  }

  // The browse opened with the page in the WebPages buffer, as the page form leaves it.
  rt::Window* browse(const Member& m, const Page& p) {
    // Resets the whole buffer first, so no field from an earlier browse carries over into this
    // page.
    WEB = WebPagesBuffer{};
    WEB.DOMAINNAME = p.domain;
    WEB.PAGENAME = p.name;
    WEB.PAGEPATH = p.path;
    return open(m.browse, m.name);
  }

  // Collects the cells of rows 1 to rowCount in one column and sorts them, so the comparison does
  // not depend on the browse's own row order.
  std::vector<std::string> column(rt::Window* w, int col) {
    std::vector<std::string> out;
    const int list = tabletest::Controls{w->procedure()}.list();
    for (int r = 1; r <= driver.rowCount(w, list); ++r) out.push_back(driver.cell(w, list, r, col));
    std::sort(out.begin(), out.end());
    return out;
  }

  // Closes the window and waits for it by name, failing the test if it stays open.
  void closeWindow(rt::Window* w, std::string_view name) {
    driver.close(w);
    EXPECT_TRUE(driver.waitForClose(name));
  }
};

TEST_F(PageDetailsTest, EachBrowseListsTheRowsOfThePagePathWhateverTheDomain) {
  const struct {
    const Page& page;
    std::vector<std::string> rows;
  } cases[] = {
      {kShared, {"a.com/x/index.htm", "b.com/x/index.htm"}},
      {kOwn, {"a.com/other.htm"}},
      {kBare, {}},
  };
  for (const Member& m : kMembers)
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(m.name) + " " + c.page.path);
      const tabletest::Controls controls{m.name};
      rt::Window* w = browse(m, c.page);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(column(w, m.textColumn), c.rows);
      // Nothing to view on a page without details.
      EXPECT_EQ(w->enabled(controls("&View Detail")), !c.rows.empty());
      // Only browses with a domain entry, and only with two rows: the entry follows the selected
      // row, first a.com, then b.com after Down.
      if (m.domainField && c.rows.size() == 2) {
        EXPECT_EQ(w->text(controls(m.domainField)), "a.com");
        ASSERT_TRUE(driver.hitKey(Qt::Key_Down));
        // Pumps events so the entry shows the newly selected row before it is read.
        driver.pump();
        EXPECT_EQ(w->text(controls(m.domainField)), "b.com");
      }
      closeWindow(w, m.name);
      EXPECT_NE(ini(m.name, "?Browse:1:USER"), "<none>");  // F9's layouts, by member
    }
}

// Every member opens on kBare, which has no rows. The browses with a domain entry and
// browsescripts only check their control; the rest pick another page through SelectWebPages.
TEST_F(PageDetailsTest, SelectWebPagesSwitchesTheBrowseToThePickedPage) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    const tabletest::Controls controls{m.name};
    rt::Window* w = browse(m, kBare);
    ASSERT_NE(w, nullptr);
    if (m.domainField) {
      EXPECT_EQ(w->controlKind(controls(m.domainField)), rt::ControlKind::Entry);
    } else if (std::string_view(m.name) == "browsescripts") {
      EXPECT_TRUE(w->hidden(controls("Select WebPages")));
    } else {
      EXPECT_FALSE(w->enabled(controls("&View Detail")));
      ASSERT_TRUE(driver.press(w, controls("Select WebPages")));
      rt::Window* select = driver.waitForWindow("SelectWebPages");
      ASSERT_NE(select, nullptr);
      // The step locator of the "Names" order, then Enter as the select gesture.
      ASSERT_TRUE(driver.typeKeys("b"));
      // In the domain-then-name order, "b" lands on b.com's a.htm. Its path /x/index.htm brings in
      // both the a.com and b.com rows expected below.
      ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
      EXPECT_TRUE(driver.waitForClose("SelectWebPages"));
      // The browse must survive the selection closing, and it now shows the picked page's rows.
      ASSERT_TRUE(driver.isOpen(w));
      EXPECT_EQ(column(w, m.textColumn),
                (std::vector<std::string>{"a.com/x/index.htm", "b.com/x/index.htm"}));
      EXPECT_TRUE(w->enabled(controls("&View Detail")));
    }
    closeWindow(w, m.name);
  }
}

// The three expected lists follow from the four pages. Tab 1 sorts by domain, then page name:
// a.com's m.htm and z.htm, then b.com, then c.com. Tab 2 sorts by path: "/bare.htm" < "/other.htm"
// < "/x/index.htm", which is shared by m.htm and then a.htm. Tab 3 sorts by page name alone.
TEST_F(PageDetailsTest, SelectionOrdersAllPagesByItsTabAndClosesWithTheOutcome) {
  const struct {
    int tab;
    std::vector<std::string> pages;  // page names in list order
  } orders[] = {
      {1, {"m.htm", "z.htm", "a.htm", "bare.htm"}},  // domain, page name
      {2, {"bare.htm", "z.htm", "m.htm", "a.htm"}},  // page path
      {3, {"a.htm", "bare.htm", "m.htm", "z.htm"}},  // page name
  };
  // Opened as a Select request: Escape must end it as RequestCancelled, and Return on the list as
  // RequestCompleted.
  rt::Window* w = open(&pages::SelectWebPages, "SelectWebPages", rt::Request::Select);
  ASSERT_NE(w, nullptr);
  for (const auto& o : orders) {
    SCOPED_TRACE(o.tab);
    const tabletest::Controls selection{"SelectWebPages"};
    ASSERT_TRUE(driver.selectTab(w, selection.sheet(), o.tab));
    const int list = selection.list();
    std::vector<std::string> shown;
    for (int r = 1; r <= driver.rowCount(w, list); ++r) shown.push_back(driver.cell(w, list, r, 1));
    EXPECT_EQ(shown, o.pages);
  }
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  EXPECT_TRUE(driver.waitForClose("SelectWebPages"));
  // The response is read only after the procedure's threads have ended.
  driver.waitForThreadsToEnd();
  EXPECT_EQ(rt::callResponse(), rt::RequestCancelled);

  w = open(&pages::SelectWebPages, "SelectWebPages", rt::Request::Select);
  ASSERT_NE(w, nullptr);
  // Return selects the highlighted row at once, without any search.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  EXPECT_TRUE(driver.waitForClose("SelectWebPages"));
  driver.waitForThreadsToEnd();
  EXPECT_EQ(rt::callResponse(), rt::RequestCompleted);
}

TEST_F(PageDetailsTest, ViewFormsRefuseInsertAndDeleteRequests) {
  const struct {
    rt::Request request;
    const char* message;
  } refusals[] = {
      {rt::Request::Insert, "This form cannot be used to insert a record"},
      {rt::Request::Delete, "This form cannot be used to delete a record"},
  };
  for (const Member& m : kMembers)
    for (const auto& r : refusals) {
      SCOPED_TRACE(std::string(m.form) + " " + r.message);
      // The request is set before start, so the form sees Insert or Delete when it opens and
      // refuses it.
      rt::setCallRequest(r.request);
      driver.start(m.formProcedure, 50000, m.form);
      ASSERT_TRUE(expectMessage(driver, "Invalid Request", r.message, rt::button::Ok));
      driver.waitForThreadsToEnd();
      EXPECT_EQ(rt::callResponse(), rt::RequestCancelled);
      // Still three records: SetUp's three, with none added or deleted by the refused form.
      EXPECT_EQ(m.firsts().size(), 3u);
    }
}

// Escape after typing "3" stores nothing; Return after typing "2" appends "2" to the First field.
// Escape runs first, so the same before value holds for both endings.
TEST_F(PageDetailsTest, ViewFormOkWritesTheCorrectedRecordAndCancelLeavesIt) {
  const struct {
    int key;
    const char* typed;
    const char* stored;
  } endings[] = {
      {Qt::Key_Escape, "3", ""},
      {Qt::Key_Return, "2", "2"},
  };
  for (const Member& m : kMembers) {
    rt::Window* w = browse(m, kOwn);
    ASSERT_NE(w, nullptr);
    // The First field of the kOwn record, read before either ending.
    const std::string before = m.firsts().at(2);
    for (const auto& e : endings) {
      SCOPED_TRACE(std::string(m.name) + " " + e.typed);
      ASSERT_TRUE(driver.hitKey(Qt::Key_Return));  // "&View Detail"
      rt::Window* form = driver.waitForWindow(m.form);
      ASSERT_NE(form, nullptr);
      EXPECT_EQ(form->title(), m.viewing);
      // End moves the cursor to the end of the focused field, the one the form opens on, so the
      // typed digit is appended.
      ASSERT_TRUE(driver.hitKey(Qt::Key_End));
      ASSERT_TRUE(driver.typeKeys(e.typed));
      ASSERT_TRUE(driver.hitKey(e.key));
      EXPECT_TRUE(driver.waitForClose(m.form));
      // For Images, whose First field is the text, kOwn's "a.com/other.htm" stays after Escape and
      // becomes "a.com/other.htm2" after Return.
      EXPECT_EQ(m.firsts().at(2), before + e.stored);
    }
    closeWindow(w, m.name);
  }
}

class ImageFormTest : public PageDetailsTest {
 protected:
  // Drawn as the program draws it, its tabs and what stands on them coloured.
  void SetUp() override {
    PageDetailsTest::SetUp();
    // Makes the forms draw with coloured tabs, as the program does.
    SystemTables().look = ColoredTabs;
  }
  void TearDown() override {
    // Resets the look, so later tests draw without the colours.
    SystemTables().look = nullptr;
    PageDetailsTest::TearDown();
  }

  // The form of the one image of a page of its own, with this local copy.
  rt::Window* imageForm(const std::string& local) {
    // Each call makes a fresh page path ("/images/1.htm", then "/images/2.htm", and so on), so its
    // browse lists only this one image.
    const std::string page = "/images/" + std::to_string(++pages) + ".htm";
    addRecords<WPIMGRecord>(WPIMGDesc(), {[&](WPIMGRecord& r) {
                              r.WEBPAGEPATHNAME = page;
                              r.WEBPAGEIMG = "http://example.com/pics/logo.png";
                              r.IMAGEPATH = local;
                            }});
    // Only the path picks the rows, whatever the domain, so "d.com" needs no WebPages record.
    browser = browse(kMembers[1], {"d.com", "i.htm", page.c_str()});
    // Return on the browse opens View Detail; returns nullptr if the browse or the key failed.
    if (!browser || !driver.hitKey(Qt::Key_Return)) return nullptr;
    return driver.waitForWindow("UpdateWPIMG");
  }

  // Escape closes the image form first, then the browse that opened it is closed.
  void closeBoth() {
    ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
    EXPECT_TRUE(driver.waitForClose("UpdateWPIMG"));
    closeWindow(browser, "BrowseImages");
  }

  // True only if the form's single Image control is a QLabel holding a non-null pixmap.
  static bool showsPicture(rt::Window* form) {
    const auto* label =
        qobject_cast<QLabel*>(form->control(imageControls.only(rt::ControlKind::Image)));
    return label && !label->pixmap().isNull();
  }

  rt::Window* browser = nullptr;
  int pages = 0;
};

TEST_F(ImageFormTest, ShowsTheLocalCopyInEachPictureFormat) {
  // The 40 by 30 source picture saved as PNG, JPEG and BMP.
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::darkCyan);
  // Qt writes no GIF: a one-pixel one as bytes.
  static const char kGif[] =
      "GIF89a\x01\0\x01\0\x80\0\0\0\0\0\xff\xff\xff,\0\0\0\0\x01\0\x01\0\0\x02\x02"
      "\x44\x01\0;";
  const struct {
    const char* file;
    const char* format;  // nullptr: written as the bytes given
    std::string bytes;
  } pictures[] = {
      {"pic.png", "PNG", ""},
      {"pic.jpg", "JPEG", ""},
      {"pic.gif", nullptr, std::string(kGif, sizeof kGif - 1)},
      {"pic.bmp", "BMP", ""},
      {"pic.svg", nullptr,
       "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
       "<rect width='40' height='30' fill='teal'/></svg>"},
      {"", "", ""},
  };
  for (const auto& p : pictures) {
    SCOPED_TRACE(p.file);
    // An empty file name gives an empty local path, so nothing is written for the last case.
    const std::string path = *p.file ? dir.filePath(p.file).toStdString() : "";
    // A named format is saved by Qt, a null format writes the given bytes, and an empty format
    // writes nothing.
    if (p.format && *p.format) {
      ASSERT_TRUE(img.save(QString::fromStdString(path), p.format));
    } else if (!p.format) {
      QFile f(QString::fromStdString(path));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(p.bytes.data(), static_cast<qint64>(p.bytes.size()));
    }
    rt::Window* form = imageForm(path);
    ASSERT_NE(form, nullptr);
    // A picture is shown exactly when there is a local path.
    EXPECT_EQ(showsPicture(form), !path.empty());
    // After the form opens, imagepath holds the local path of the record.
    EXPECT_EQ(imagepath.str(), path);
    closeBoth();
  }
}

TEST_F(ImageFormTest, TheButtonAndTheRegionOverTheAddressOpenTheWebImage) {
  rt::Window* form = imageForm("");
  ASSERT_NE(form, nullptr);
  // The address entry is the first field, focused at opening; the region covers it.
  const int entry = form->focusedControl();
  EXPECT_EQ(form->text(entry), "http://example.com/pics/logo.png");
  QWidget* field = form->control(entry);
  QWidget* region = form->control(imageControls.only(rt::ControlKind::Region));
  // The region lies exactly over the address entry.
  EXPECT_EQ(region->geometry(), field->geometry());
  // The address shows through the region.
  auto drawn = [&] { return field->parentWidget()->grab(field->geometry()).toImage(); };
  const QImage covered = drawn();
  region->hide();
  const QImage bare = drawn();
  region->show();
  EXPECT_TRUE(covered == bare);
  // A left click on the region opens the stored address; opened collects every address that was
  // opened.
  driver.click(form, imageControls.only(rt::ControlKind::Region), rt::key::MouseLeft);
  driver.pump();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString().toStdString(), "http://example.com/pics/logo.png");
  // The button takes the typed address first.
  ASSERT_TRUE(driver.hitKey(Qt::Key_End));
  ASSERT_TRUE(driver.typeKeys("?big"));
  ASSERT_TRUE(driver.press(form, imageControls("&Click to see Internet based image.")));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].toString().toStdString(), "http://example.com/pics/logo.png?big");
  closeBoth();
}

}  // namespace
