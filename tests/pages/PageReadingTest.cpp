// The reading of a page into the files as a unit of its own: no window, no display, what the
// user would see taken by the test's own view. Its program links no widgets (checked by ctest).
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dictionary/Dictionary.h"
#include "pages/PageReading.h"
#include "runtime/data/Errors.h"
#include "runtime/text/Strings.h"
#include "tests/dictionary/DictTestSupport.h"

namespace {

// The page that is read; its details are replaced.
constexpr char kPath[] = "/tarn/index.htm";
// A second page whose details must be left untouched by the read.
constexpr char kOtherPath[] = "/tarn/other.htm";

using Counts = std::array<int, pagereading::kDetailCount>;

// Stands in for the display: now and page both count as redraws, line counts the lines read, and
// tell keeps each text and caption pair.
class RecordingView final : public pagereading::RunView {
 public:
  void now() override { ++redraws; }
  void page() override { ++redraws; }
  void line() override { ++lines; }
  void tell(std::string_view text, std::string_view caption) override {
    told.emplace_back(text, caption);
  }
  int redraws = 0;
  int lines = 0;
  std::vector<std::pair<std::string, std::string>> told;
};

class PageReadingTest : public dicttest::DictionaryTest {
 protected:
  // details_ is made before the detail records are added and is dropped in TearDown before the
  // base teardown. Each of the two paths gets one record in every detail file, which gives the
  // Counts of all ones. WEB then names the page at kPath, with a title the read should replace.
  void SetUp() override {
    DictionaryTest::SetUp();
    details_.emplace();
    for (const char* path : {kPath, kOtherPath}) {
      for (const pagereading::PageDetailFile& d : pagereading::PageDetailFiles()) {
        setLead(d, path);
        ASSERT_TRUE(d.file->add()) << rt::errors().text;
      }
    }
    WEB.DOMAINNAME = "tarnwalks.example";
    WEB.PAGENAME = "Home";
    WEB.PAGEPATH = kPath;
    WEB.HTMLPAGETITLE = "Old title";
  }
  void TearDown() override {
    details_.reset();
    DictionaryTest::TearDown();
  }

  // The field of the first component of the file's d.key key, which holds the page path.
  static const rt::FieldDesc& lead(const pagereading::PageDetailFile& d) {
    const rt::FileDesc& desc = d.file->desc();
    return desc
        .fields[static_cast<std::size_t>(desc.keys[static_cast<std::size_t>(d.key)].components[0])];
  }
  static void setLead(const pagereading::PageDetailFile& d, const char* path) {
    const rt::FieldDesc& f = lead(d);
    rt::assignPadded(static_cast<char*>(d.file->record()) + f.offset, f.size, path);
  }
  // The records of the page in each detail file.
  static Counts counts(const char* path) {
    // Walks each file in d.key order and counts the records whose clipped lead field equals path.
    // Index i follows the order of PageDetailFiles.
    Counts n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
      const pagereading::PageDetailFile& d = pagereading::PageDetailFiles()[i];
      const rt::FieldDesc& f = lead(d);
      d.file->setKeyOrder(d.key);
      while (d.file->next())
        if (rt::clipView(static_cast<const char*>(d.file->record()) + f.offset, f.size) == path)
          ++n[i];
    }
    return n;
  }

  RecordingView view;
  pagereading::Progress progress;

 private:
  std::optional<pagereading::DetailFiles> details_;
};

TEST_F(PageReadingTest, PageReplacesItsOwnDetailsAndTheViewFollowsEachLine) {
  const std::vector<std::string> page = {
      "<html><head><TITLE>Tarn Walks</TITLE>",
      "<meta name=\"keywords\" content=\"tarn\">",
      "<meta name=\"description\" content=\"walks\">",
      "<SCRIPT language=\"javascript\">var a = 1;</script></head>",
      "<body><IMG SRC=\"/images/tarn.jpg\"><a href=\"walks.htm\">Walks</a>",
      "<a href=\"second.htm\">Second</a><form action=\"/cgi-bin/mail\"></form>",
      "</body></html>",
  };
  std::ofstream("index.htm") << [&] {
    std::string text;
    for (const std::string& l : page) text += l + "\n";
    return text;
  }();
  // A path relative to the working directory, where index.htm was just written.
  WEB.LOCALPATH = "index.htm";

  const pagereading::PageResult result = pagereading::ReadPageFile(progress, view);

  ASSERT_EQ(result.outcome, pagereading::Outcome::Done) << rt::errors().text;
  EXPECT_EQ(result.lines, static_cast<long>(page.size()));
  EXPECT_EQ(WEB.HTMLPAGETITLE.clip(), "Tarn Walks");
  // Two links for the two hrefs, and two metas. These are two and not three, so SetUp's record for
  // this page was replaced rather than added to.
  EXPECT_EQ(counts(kPath), (Counts{2, 1, 1, 1, 2}));  // links, scripts, forms, images, meta
  EXPECT_EQ(counts(kOtherPath), (Counts{1, 1, 1, 1, 1}));
  EXPECT_EQ(view.lines, static_cast<int>(page.size()));
  EXPECT_GT(view.redraws, 0);
  EXPECT_TRUE(view.told.empty());
  EXPECT_TRUE(shown().messages.empty());
  EXPECT_TRUE(htmlfilename.blank());
}

TEST_F(PageReadingTest, MissingFileIsToldThroughTheViewAndChangesNothing) {
  WEB.LOCALPATH = "missing.htm";

  // The missing file ends the read, is told once through the view, and leaves the title and all
  // records as SetUp left them.
  const pagereading::PageResult result = pagereading::ReadPageFile(progress, view);

  EXPECT_EQ(result.outcome, pagereading::Outcome::Ended);
  ASSERT_EQ(view.told.size(), 1u);
  EXPECT_EQ(view.told[0], (std::pair<std::string, std::string>{"File not found", "missing.htm"}));
  EXPECT_EQ(WEB.HTMLPAGETITLE.clip(), "Old title");
  EXPECT_EQ(counts(kPath), (Counts{1, 1, 1, 1, 1}));
}

}  // namespace
