// The listings of the last query: the rows the filter in `queryfilter` selects in each
// listing's order, the page listings that keep to their own file's filter, the filter's cut
// at 1999 bytes, and a filter that cannot be read.
#include <cstring>

#include "dictionary/Globals.h"
#include "pages/CrossReference.h"
#include "pages/PageDetails.h"
#include "pages/QueryListings.h"
#include "tests/pages/QueryDialogDriving.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/ReportsTestFixture.h"

using rt::testing::expectMessage;
using ::testing::_;
using ::testing::HasSubstr;

namespace domaintest {
namespace {

// A detail record by its page path, domain and the text the listing shows of it.
struct Row {
  const char* path;
  const char* domain;
  const char* text;
};

// The fields of a detail file that the rows fill.
struct DetailFields {
  // A function rather than a descriptor, so addRows fetches the descriptor each time it runs; the
  // three names are field names that addRows looks up in it.
  const rt::FileDesc& (*desc)();
  const char* path;
  const char* domain;
  const char* text;
};

// The meta file names its path field WPM:WEBPAGEPATH where the other four use WEBPAGEPATHNAME;
// scripts and forms show their first line as the listing text.
const DetailFields kImages{&WPIMGDesc, "WPI:WEBPAGEPATHNAME", "WPI:DOMAINNAME", "WPI:WEBPAGEIMG"};
const DetailFields kLinks{&WPLinksDesc, "WPL:WEBPAGEPATHNAME", "WPL:DOMAINNAME", "WPL:WEBPAGELINK"};
const DetailFields kMetas{&WPMetaDesc, "WPM:WEBPAGEPATH", "WPM:DOMAINNAME", "WPM:METACONTENTS"};
const DetailFields kScripts{&WPScriptsDesc, "WPS:WEBPAGEPATHNAME", "WPS:DOMAINNAME",
                            "WPS:SCRIPTLINE1"};
const DetailFields kForms{&WPFormDesc, "WPF:WEBPAGEPATHNAME", "WPF:DOMAINNAME", "WPF:FORMLINE1"};

// Appends rows to a detail file and creates the file only when it does not exist, so rows that an
// earlier call in the same test added are kept. The ASSERT_* macros return from this function
// alone, so after a failure here the caller goes on, with the failure recorded.
void addRows(const DetailFields& f, std::initializer_list<Row> rows) {
  const rt::FileDesc& desc = f.desc();
  std::vector<char> rec(desc.recordSize);
  rt::KeyedFile file(desc, rec.data());
  if (!rt::FileExists(file.path())) {
    ASSERT_TRUE(file.create());
  }
  ASSERT_TRUE(file.open());
  // Writes a value into one named field of the shared record buffer, padded to the field's size at
  // its offset.
  auto set = [&](const char* name, const char* value) {
    const rt::FieldDesc& d = desc.fields[static_cast<std::size_t>(desc.fieldIndex(name))];
    rt::assignPadded(rec.data() + d.offset, d.size, value);
  };
  for (const Row& r : rows) {
    // Each row starts from a record of spaces, so any string field not set below reads blank; the
    // other fields are then zeroed, since spaces are no zero value for them.
    std::fill(rec.begin(), rec.end(), ' ');
    for (const rt::FieldDesc& d : desc.fields)
      if (d.type != rt::FieldType::String) std::memset(rec.data() + d.offset, 0, d.size);
    set(f.path, r.path);
    set(f.domain, r.domain);
    set(f.text, r.text);
    // The file was bound to rec when it was made, so each add writes the buffer as this row left
    // it.
    ASSERT_TRUE(file.add());
  }
  ASSERT_TRUE(file.close());
}

// printQuery leaves its view open and remembers it in view_ and viewName_. A test closes the
// preview first and then calls closeView, which does nothing once view_ is null.
class QueryListingsTest : public ReportsTest {
 protected:
  // A view's query of one field equal to a value, printed from the view; the listing's
  // preview, left open. The view closes when the preview has.
  rt::Window* printQuery(void (*view)(), const char* name, std::size_t field, const char* value,
                         const char* title) {
    rt::Window* v = open(view, name);
    EXPECT_TRUE(v);
    if (!v) return nullptr;
    // The query is typed before printing, so the print covers only the records it selected.
    typeQuery(driver, v, field, value, 'e');
    EXPECT_TRUE(driver.press(v, tabletest::Controls{name}("Print Selected Records")));
    view_ = v;
    viewName_ = name;
    return driver.waitForWindow(std::string("Print Preview - ") + title);
  }
  void closeView() {
    if (!view_) return;
    // The Close button is looked up by the view's own procedure name, and the wait is on the name
    // printQuery stored.
    driver.press(view_, tabletest::Controls{view_->procedure()}("Close"));
    EXPECT_TRUE(driver.waitForClose(viewName_));
    view_ = nullptr;
  }

  // Opens a listing's preview directly, reads one field's column and closes the preview; an empty
  // result means no preview came, with the failure already recorded by EXPECT_TRUE.
  std::vector<std::string> listed(void (*listing)(), const char* title, const char* field) {
    rt::Window* w = preview(listing, title);
    EXPECT_TRUE(w);
    if (!w) return {};
    std::vector<std::string> out = printed(w, field);
    closePreview(w);
    return out;
  }

 private:
  rt::Window* view_ = nullptr;
  std::string viewName_;
};

TEST_F(QueryListingsTest, ViewsQueryPrintsTheRowsItSelectsInTheListingsOrder) {
  const struct {
    void (*view)();
    const char* name;
    const char* title;
    const DetailFields& fields;
    std::vector<std::string> selected;  // of the rows below, in the listing's order
  } cases[] = {
      {&pages::viewimages,
       "viewimages",
       "Selected Images Listing",
       kImages,
       {"x2", "z", "x1", "y"}},
      {&pages::viewscripts,
       "viewscripts",
       "Selected Script Listing",
       kScripts,
       {"x2", "z", "x1", "y"}},
      {&pages::viewforms, "viewforms", "Selected Forms Listing", kForms, {"x2", "z", "x1", "y"}},
      {&pages::viewlinks, "viewlinks", "Selected Links Listing", kLinks, {"y", "z", "x1", "x2"}},
      {&pages::viewmeta, "viewmeta", "Selected Meta Tags Listing", kMetas, {"z", "y", "x2", "x1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    // Each case fills its own detail file, so rows of one case never reach another case's listing.
    addRows(c.fields, {{"/b", "a.com", "x2"},
                       {"/a", "a.com", "z"},
                       {"/a", "b.com", "q"},
                       {"/b", "A.com", "x1"},
                       {"/a", "a.com", "y"}});
    rt::Window* w = printQuery(c.view, c.name, 0, "a.com", c.title);  // on the domain
    ASSERT_TRUE(w);
    EXPECT_EQ(printed(w, c.fields.text), c.selected);
    closePreview(w);
    closeView();
  }
}

// Page /a holds k and d in the meta and links files and /b holds other; the images file holds one
// k for the other view's query. Only a filter left by a view of the listing's own file narrows
// page /a to d. With no filter, with another file's filter, or with the same text written straight
// into queryfilter, the listing prints both rows of /a.
TEST_F(QueryListingsTest, PageListingsApplyOnlyAFilterAViewOfTheirOwnFileLeft) {
  addRows(kMetas, {{"/a", "a.com", "k"}, {"/b", "a.com", "other"}, {"/a", "a.com", "d"}});
  addRows(kLinks, {{"/a", "a.com", "k"}, {"/b", "a.com", "other"}, {"/a", "a.com", "d"}});
  addRows(kImages, {{"/a", "a.com", "k"}});
  const struct {
    const char* name;
    void (*browse)();
    const char* browseName;
    const char* title;
    const DetailFields& fields;
    std::vector<std::string> page;  // the rows of page "/a", in the listing's order
    void (*view)();                 // the view of the same file, and its field of the text
    const char* viewName;
    std::size_t textField;
  } listings[] = {
      {"listmetas2",
       &pages::BrowseMeta,
       "BrowseMeta",
       "Selected Meta Tags Listing",
       kMetas,
       {"k", "d"},
       &pages::viewmeta,
       "viewmeta",
       3},
      {"listlinks2",
       &pages::BrowseLinks,
       "BrowseLinks",
       "Selected Links Listing",
       kLinks,
       {"d", "k"},
       &pages::viewlinks,
       "viewlinks",
       2},
  };
  enum class Left { Nothing, ForItsFile, ForAnotherFile, ByOtherMeans };
  const struct {
    const char* why;
    Left left;
    bool applied;
  } filters[] = {
      {"no filter", Left::Nothing, false},
      {"its own file's filter", Left::ForItsFile, true},
      {"another file's filter", Left::ForAnotherFile, false},
      {"a filter not left by a view", Left::ByOtherMeans, false},
  };
  for (const auto& l : listings)
    for (const auto& f : filters) {
      SCOPED_TRACE(std::string(l.name) + " with " + f.why);
      rt::Window* left = nullptr;
      switch (f.left) {
        case Left::Nothing:
          queryfilter[0] = '\0';
          break;
        case Left::ForItsFile:
          // The listing's own view queries its text field equal to d, the one row the listing
          // should then keep.
          left = printQuery(l.view, l.viewName, l.textField, "d", l.title);
          break;
        case Left::ForAnotherFile:
          left = printQuery(&pages::viewimages, "viewimages", 2, "k", "Selected Images Listing");
          break;
        case Left::ByOtherMeans:
          // The same filter text the own-file case produces, for example WPM:METACONTENTS = 'd'
          // for the meta listing, but set without any view, so it must be ignored.
          std::strcpy(queryfilter, (std::string(l.fields.text) + " = 'd'").c_str());
          break;
      }
      // Both cases that leave a filter close their preview and then their view before the browse
      // opens, so the filter is still in place when no view is open.
      if (left) {
        closePreview(left);
        closeView();
      }
      WEB = WebPagesBuffer{};
      WEB.PAGEPATH = "/a";
      WPI = WPIMGRecord{};  // an images filter, applied here, would then pass nothing
      rt::Window* b = open(l.browse, l.browseName);
      ASSERT_TRUE(b);
      ASSERT_TRUE(driver.press(b, tabletest::Controls{l.browseName}.button(rt::ButtonRole::Print)));
      rt::Window* w = driver.waitForWindow(std::string("Print Preview - ") + l.title);
      ASSERT_TRUE(w);
      const std::vector<std::string> expected = f.applied ? std::vector<std::string>{"d"} : l.page;
      EXPECT_EQ(printed(w, l.fields.text), expected);
      closePreview(w);
      driver.close(b);
      ASSERT_TRUE(driver.waitForClose(l.browseName));
    }
}

// The first clause is padded to fill bytes 0 to 1998, so the or clause begins at byte 1999, the
// first byte past the cut. After the hand-over queryfilter holds exactly 1999 bytes, padding
// included, and only a.gif is listed.
TEST_F(QueryListingsTest, FilterReachesTheListingCutAt1999Bytes) {
  addRows(kImages, {{"/a", "a.com", "a.gif"}, {"/a", "a.com", "b.gif"}});
  std::string filter = "wpi:webpageimg = 'a.gif'";
  filter.resize(1999, ' ');
  filter += " or wpi:webpageimg = 'b.gif'";
  filter.resize(2500, ' ');
  pages::HandOverQuery(filter, &WPIMGDesc());
  EXPECT_EQ(std::strlen(queryfilter), 1999u);
  EXPECT_EQ(listed(&pages::listimages, "Selected Images Listing", "WPI:WEBPAGEIMG"),
            std::vector<std::string>{"a.gif"});
}

// An unbalanced parenthesis and an unknown name each bring a message that names the fault; it is
// answered with OK, and the listing shows no preview.
TEST_F(QueryListingsTest, FilterTheLanguageCannotReadIsToldAndNothingPrinted) {
  addRows(kImages, {{"/a", "a.com", "a.gif"}});
  const struct {
    const char* filter;
    const char* fault;
  } cases[] = {{"wpi:webpageimg = ('a.gif'", "'(' without a matching ')'"},
               {"nosuchname = 1", "unknown name 'nosuchname'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    pages::HandOverQuery(c.filter, &WPIMGDesc());
    // Started rather than opened, so the message can be answered while the listing runs; its
    // threads are awaited before the test checks that no preview exists.
    driver.start(&pages::listimages, 50000, "listimages");
    ASSERT_TRUE(expectMessage(
        driver, _, HasSubstr(std::string("The query cannot be used: ") + c.fault), rt::button::Ok));
    driver.waitForThreadsToEnd();
    EXPECT_FALSE(driver.find("Print Preview - Selected Images Listing"));
  }
}

}  // namespace
}  // namespace domaintest
