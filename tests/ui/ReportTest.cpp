// The report engine: bands laid out on pages, the pages' texts, the PDF, the preview and its
// pages to print, Cancel on the progress window, and the batch process.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>

#include <sys/resource.h>

#include "ThingTables.h"
#include "UiFixture.h"
#include "runtime/expr/BindTable.h"
#include "runtime/text/Strings.h"
#include "runtime/ui/Process.h"
#include "runtime/ui/Report.h"
#include "tests/support/DiskFull.h"
#include "tests/support/TestHelpers.h"

namespace {

using browsetest::Things;
using C = rt::ReportControlKind;

using rt::testing::DiskFull;
using rt::testing::pdfText;

// Counts every occurrence of what, overlapping ones included, because each search restarts one
// character past the last hit: "aa" occurs twice in "aaa".
int countOf(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Fixture that binds the Things file into context and names, then builds report tables over that
// file; the tests keep the table's bands as bands[0] header, bands[1] up to bands[n] the details
// in the order of the heights given, and the last one the footer.
class ReportTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    browsetest::resolveThings(context, names, data);
    // Every procedure name resolves to null, so nothing started from these reports can find a
    // procedure to call by name.
    context.procedure = [](std::string_view) -> rt::TableProcedure { return nullptr; };
  }

  // A page of 1000 thousandths of body, a header and footer, and detail bands of the heights
  // given: the first for every record, the others for records flagged "Y".
  rt::ReportTable table(std::vector<int> detailHeights) {
    // Page and band positions share one unit; the body starts at (1000, 1500) and is 1000 tall, so
    // it holds detail bands whose heights sum to at most 1000.
    rt::ReportTable t{.context = &context,
                      .procedure = "PrintThings",
                      .title = "Things",
                      .page = {.bodyX = 1000, .bodyY = 1500, .bodyWidth = 6000, .bodyHeight = 1000},
                      .view = {.file = data.file.get(), .key = "THI:name"}};
    t.bands.push_back(
        {.kind = rt::BandKind::PageHeader,
         .x = 1000,
         .y = 1000,
         .width = 6000,
         .height = 400,
         .controls = {
             {.kind = C::Text, .width = 2000, .height = 200, .text = "Head"},
             {.kind = C::DateStamp, .x = 3000, .width = 1500, .height = 200, .picture = "@d2"}}});
    // Detail band numbers start at 3; the tests change the first detail band through bands[1].
    for (std::size_t i = 0; i < detailHeights.size(); ++i)
      t.bands.push_back({.number = static_cast<int>(i) + 3,
                         .width = 6000,
                         .height = detailHeights[i],
                         .controls = {{.kind = C::String,
                                       .width = 3000,
                                       .height = 180,
                                       .field = "THI:NAME",
                                       .picture = "@s40"},
                                      {.kind = C::String,
                                       .x = 3000,
                                       .width = 1000,
                                       .height = 180,
                                       .field = "THI:FEE",
                                       .picture = "@n10.2"}},
                         .when = i == 0 ? "" : "THI:FLAG='Y'"});
    t.bands.push_back(
        {.kind = rt::BandKind::PageFooter,
         .x = 1000,
         .y = 9000,
         .width = 6000,
         .height = 200,
         .controls = {
             {.kind = C::PageNumber, .width = 2000, .height = 180, .picture = "pPage <<<#p"}}});
    return t;
  }

  // The names each page prints, and its header and footer texts, as "Head|name,name|Page n".
  static std::vector<std::string> pages(const rt::ReportDocument& doc) {
    std::vector<std::string> out;
    for (int p = 1; p <= doc.pageCount(); ++p) {
      std::string head, body, foot;
      for (const rt::DrawnControl& d : doc.layoutPage(p)) {
        // Only Text controls go into head and only the header has one; the DateStamp control is
        // never collected, so the expected texts do not depend on the day the test runs.
        if (d.control->kind == C::Text) head += d.text;
        if (d.control->kind == C::PageNumber) foot = d.text;
        // Every detail band carries a THI:NAME control, so a record printed by two bands appears
        // twice on its page.
        if (d.control->field == "THI:NAME") body += (body.empty() ? "" : ",") + d.text;
      }
      out.push_back(head + "|" + body + "|" + foot);
    }
    return out;
  }

  // A failed ASSERT here returns from this helper at that row, and the failure is still recorded
  // against the running test.
  void addFlagged(const std::vector<std::pair<const char*, bool>>& rows) {
    for (const auto& [name, flagged] : rows) {
      data.set(name);
      data.rec.flag = flagged ? "Y" : "N";
      ASSERT_TRUE(data.file->add());
    }
  }

  Things data;
  rt::BindTable names;
  rt::TableContext context;
};

TEST_F(ReportTest, BandsFillPagesAndOverflowToTheNext) {
  struct Case {
    const char* what;
    std::vector<int> heights;
    std::vector<std::pair<const char*, bool>> records;
    std::vector<std::string> pages;
  };
  // Traces with a body of 1000: four bands of 250 end exactly at 1000 so "e" starts page 2; bands
  // of 300 fit three a page (a fourth would end at 1200), so seven records give 3, 3 and 1; with
  // 400 and 400, "a" ends at 400, "b" at 800, and b's flagged band would end at 1200 so it opens
  // page 2 with c after it.
  const std::vector<Case> cases = {
      {"no records: one page of header and footer", {300}, {}, {"Head||Page 1"}},
      {"one record", {300}, {{"a", false}}, {"Head|a|Page 1"}},
      {"three fit exactly, the fourth goes on",
       {250},
       {{"a", false}, {"b", false}, {"c", false}, {"d", false}, {"e", false}},
       {"Head|a,b,c,d|Page 1", "Head|e|Page 2"}},
      {"seven of 300: three pages",
       {300},
       {{"a", false},
        {"b", false},
        {"c", false},
        {"d", false},
        {"e", false},
        {"f", false},
        {"g", false}},
       {"Head|a,b,c|Page 1", "Head|d,e,f|Page 2", "Head|g|Page 3"}},
      {"a record's second band that does not fit starts the next page",
       {400, 400},
       {{"a", false}, {"b", true}, {"c", false}},
       {"Head|a,b|Page 1", "Head|b,c|Page 2"}},
      {"a band taller than the body still prints, one a page",
       {1200},
       {{"a", false}, {"b", false}},
       {"Head|a|Page 1", "Head|b|Page 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closing and recreating the file empties it, so each case reads only its own records.
    data.file->close();
    ASSERT_TRUE(data.file->create());
    ASSERT_TRUE(data.file->open());
    addFlagged(c.records);
    const rt::ReportTable t = table(c.heights);
    auto doc = rt::ReadReport(t);
    ASSERT_TRUE(doc);
    EXPECT_EQ(pages(*doc), c.pages);
  }
}

TEST_F(ReportTest, FieldsShowThroughPicturesAndTheViewsRangeAndFilterHold) {
  // The fee is given in hundredths: the expected texts show 5 as 0.05 and 123456 as 1,234.56, both
  // right-aligned in the ten characters of @n10.2.
  for (auto [name, group, fee] : {std::tuple{"b", "x", 123456}, {"a", "x", 5}, {"c", "y", 7}}) {
    data.set(name, group, fee);
    ASSERT_TRUE(data.file->add());
  }
  rt::ReportTable t = table({200});
  auto all = rt::ReadReport(t);
  ASSERT_TRUE(all);
  std::vector<std::string> shown;
  for (const rt::DrawnControl& d : all->layoutPage(1))
    if (d.control->kind == C::String) shown.push_back(d.text);
  EXPECT_EQ(shown,
            (std::vector<std::string>{"a", "      0.05", "b", "  1,234.56", "c", "      0.07"}));

  // The first detail band now shows the flag as a check box and the memo instead of name and fee.
  t.bands[1].controls = {
      {.kind = C::Check, .width = 800, .height = 150, .text = "Flag", .field = "THI:FLAG"},
      {.kind = C::Memo, .width = 800, .height = 150, .field = "THI:Notes"}};
  // Key order 0 with next() reaches "a" first, and put() writes the changed flag and memo back to
  // that record.
  data.file->setKeyOrder(0);
  ASSERT_TRUE(data.file->next());  // "a"
  data.rec.flag = "Y";
  std::memcpy(data.memo, "a note", 6);
  ASSERT_TRUE(data.file->put());
  shown.clear();
  for (const rt::DrawnControl& d : rt::ReadReport(t)->layoutPage(1))
    if (d.control->kind == C::Check || d.control->kind == C::Memo) shown.push_back(d.text);
  // Only "a" was flagged "Y"; b and c show an empty box and an empty memo.
  EXPECT_EQ(shown,
            (std::vector<std::string>{"[X] Flag", "a note", "[ ] Flag", "", "[ ] Flag", ""}));

  // A fresh table, since the first detail band's controls were replaced above.
  t = table({200});
  t.view = {.file = data.file.get(), .key = "THI:group", .range = {"THI:GROUP"}};
  // The buffer's group is set after the view but before ReadReport and still limits the range to
  // group "x", so the range value is taken from the buffer when reading starts.
  data.rec.group = "x";
  EXPECT_EQ(pages(*rt::ReadReport(t)), (std::vector<std::string>{"Head|a,b|Page 1"}));
  // Fees are 0.05, 1,234.56 and 0.07, so the filter leaves out only "a".
  t.view = {.file = data.file.get(), .key = "THI:name", .filter = "THI:FEE > 0.06"};
  EXPECT_EQ(pages(*rt::ReadReport(t)), (std::vector<std::string>{"Head|b,c|Page 1"}));

  t.view.filter = "THI:NOSUCH = 1";
  // checkReport rejects a filter that names a field the context does not know.
  EXPECT_THROW(rt::checkReport(t), std::logic_error);
}

// The document is read while three records exist; record 2 is then erased and the buffer
// overwritten before any page is laid out.
TEST_F(ReportTest, DrawingAPageRereadsItsRecordsAndLeavesTheBufferAsItWas) {
  data.fill(3);
  const rt::ReportTable t = table({200});
  auto doc = rt::ReadReport(t);
  data.rec.name = Things::numbered(2);
  ASSERT_TRUE(data.file->get(browsetest::kByName));
  ASSERT_TRUE(data.file->erase());
  data.set("kept");
  // Laying out page 1 rereads its records, so the erased one is gone, and the buffer still holds
  // "kept" afterwards.
  EXPECT_EQ(pages(*doc), (std::vector<std::string>{"Head|" + Things::numbered(1) + "," +
                                                   Things::numbered(3) + "|Page 1"}));
  EXPECT_EQ(data.rec.name.str(), "kept");
}

TEST_F(ReportTest, PdfHoldsEveryPagesTextsAndAMissingPictureAsAFramedName) {
  data.fill(7);
  rt::ReportTable t = table({300});
  // Every record's band gets a picture whose file does not exist, so its name is printed in a
  // frame instead.
  t.bands[1].controls.push_back(
      {.kind = C::Image, .x = 4200, .width = 1500, .height = 280, .text = "nosuch.png"});
  auto doc = rt::ReadReport(t);
  ASSERT_EQ(doc->pageCount(), 3);
  const std::string pdf = scratch.filePath("things.pdf").toStdString();
  ASSERT_TRUE(doc->writePdf(pdf));
  const std::string text = pdfText(pdf);
  for (int i = 1; i <= 7; ++i) EXPECT_NE(text.find(Things::numbered(i)), std::string::npos) << i;
  // Once for each of the seven records.
  EXPECT_EQ(countOf(text, "nosuch.png"), 7);
  // Once for each of the three pages' headers.
  EXPECT_EQ(countOf(text, "Head"), 3);
  EXPECT_NE(text.find("Page 3"), std::string::npos);
  // The font name is looked for in the raw bytes because pdfText returns only the text drawn on
  // the pages.
  QFile file(QString::fromStdString(pdf));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.readAll().contains("LiberationSans"));  // "Arial"

  // Only page 2 is written; at three records a page it holds records 4 to 6, so record 1 must be
  // absent.
  ASSERT_TRUE(doc->writePdf(pdf, {2}));
  const std::string second = pdfText(pdf);
  EXPECT_EQ(second.find(Things::numbered(1)), std::string::npos);
  EXPECT_NE(second.find(Things::numbered(4)), std::string::npos);
  EXPECT_NE(second.find("Page 2"), std::string::npos);
}

TEST_F(ReportTest, TextWiderThanItsBoxIsCutThereWithAnEllipsis) {
  ASSERT_TRUE(data.add("abcdefghij-klmnopqrst-uvwxyz-0123456789"));
  rt::ReportTable t = table({300});
  // Each box is 800 wide, far narrower than its text.
  t.bands[1].controls = {
      {.kind = C::String, .width = 800, .height = 180, .field = "THI:NAME", .picture = "@s40"},
      {.kind = C::Text,
       .x = 1000,
       .width = 800,
       .height = 180,
       .text = "a heading far too wide for its column",
       .align = rt::ReportAlign::Right},
      {.kind = C::Check,
       .x = 2000,
       .width = 800,
       .height = 180,
       .text = "a caption far too wide for its box",
       .field = "THI:FLAG"}};
  const std::string pdf = scratch.filePath("cut.pdf").toStdString();
  ASSERT_TRUE(rt::ReadReport(t)->writePdf(pdf));
  const std::string text = pdfText(pdf);
  // Each text keeps its start and loses its end; the right-aligned heading is also cut at its end,
  // not at its start.
  for (auto [start, end] : {std::pair{"abcdefghij", "0123456789"},
                            {"a heading", "its column"},
                            {"a caption", "its box"}}) {
    EXPECT_NE(text.find(start), std::string::npos) << start;
    EXPECT_EQ(text.find(end), std::string::npos) << end;
  }
  // One ellipsis for each of the three cut controls.
  EXPECT_EQ(countOf(text, "\u2026"), 3) << text;
}

TEST_F(ReportTest, PicturesFillTheirBoxAndAMissingOneLeavesItsFrame) {
  data.fill(1);
  QImage red(20, 20, QImage::Format_RGB32);
  red.fill(Qt::red);
  const std::string file = scratch.filePath("red.png").toStdString();
  ASSERT_TRUE(red.save(QString::fromStdString(file)));
  rt::ReportTable t = table({1000});
  t.bands[1].controls = {
      {.kind = C::Image, .y = 200, .width = 2000, .height = 1000, .text = file},
      {.kind = C::Image, .x = 3000, .y = 200, .width = 2000, .height = 1000, .text = "gone.png"}};
  auto doc = rt::ReadReport(t);
  // 3937 dots a meter is 100 dots an inch, matching the 850 by 1100 page.
  QImage page(850, 1100, QImage::Format_RGB32);  // 100 pixels an inch
  page.fill(Qt::white);
  page.setDotsPerMeterX(3937);
  page.setDotsPerMeterY(3937);
  QPainter p(&page);
  // Ten units make one pixel: the body corner lands at pixel (100, 150) and y 200 puts both boxes
  // on rows 170 to 270. The red square fills columns 100 to 200 of a box spanning 100 to 300, so
  // (250, 220) stays white; the missing picture's box starts at 1000 + 3000 = 4000, column 400,
  // where its frame crosses (400, 175).
  doc->drawPage(1, p);
  p.end();
  // Body at (1000, 1500): the square picture keeps its shape, 1000 x 1000 from the corner.
  EXPECT_EQ(page.pixelColor(110, 180), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(190, 260), QColor(Qt::red));
  EXPECT_EQ(page.pixelColor(250, 220), QColor(Qt::white));
  EXPECT_NE(page.pixelColor(400, 175).lightness(), 255);  // the missing one's frame
  EXPECT_EQ(page.pixelColor(420, 260), QColor(Qt::white));
}

TEST_F(ReportTest, PagesToPrintAreNumbersAndRanges) {
  using V = std::vector<int>;
  // Blank means every page; an open end runs to the first or last page; an upper bound past the
  // count is cut to 6; duplicates merge and the result is sorted. A page past the count, zero, a
  // descending range, a word or another separator gives no list.
  const std::vector<std::pair<const char*, std::optional<V>>> cases = {
      {"", V{1, 2, 3, 4, 5, 6}},
      {"  ", V{1, 2, 3, 4, 5, 6}},
      {"2", V{2}},
      {"5,1-2", V{1, 2, 5}},
      {" 2 - 3 , 3", V{2, 3}},
      {"4-", V{4, 5, 6}},
      {"-2", V{1, 2}},
      {"5-9", V{5, 6}},
      {"7", std::nullopt},
      {"0", std::nullopt},
      {"3-1", std::nullopt},
      {"two", std::nullopt},
      {"1;2", std::nullopt},
  };
  for (const auto& [text, pages] : cases) EXPECT_EQ(rt::parsePageList(text, 6), pages) << text;
}

TEST_F(ReportTest, PreviewShowsThePagesAndSavesTheChosenOnesAsPdf) {
  data.fill(7);
  const rt::ReportTable t = table({300});
  int response = 0;
  // RunReport runs on a procedure thread, so the test thread can drive its preview window
  // meanwhile.
  driver.start([&] { response = rt::RunReport(t); }, 50000, "PrintThings");
  rt::Window* w = driver.waitForWindow("Print Preview - Things");
  ASSERT_TRUE(w);
  const rt::ReportDocument* doc = rt::previewDocument(w);
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->pageCount(), 3);
  // Control 20 shows the page on view out of the page count.
  EXPECT_EQ(w->text(20), "Page 1 of 3");
  driver.activate(w);
  EXPECT_EQ(driver.focusedControl(), 22);  // Pages To Print
  ASSERT_TRUE(driver.press(w, 12));        // Next
  EXPECT_EQ(w->text(20), "Page 2 of 3");

  w->selectControl(22);
  // Page 3 of 3 is chosen, which holds only record 7.
  ASSERT_TRUE(driver.typeKeys("3"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_D, Qt::AltModifier));  // Save as PDF
  ASSERT_TRUE(driver.waitForFileDialog());
  const std::string pdf = scratch.filePath("chosen.pdf").toStdString();
  ASSERT_TRUE(driver.chooseFiles({pdf}));
  driver.pump();
  const std::string text = pdfText(pdf);
  EXPECT_NE(text.find(Things::numbered(7)), std::string::npos);
  EXPECT_EQ(text.find(Things::numbered(1)), std::string::npos);

  w->selectControl(22);
  // Backspace removes the "3"; "9" lies beyond the three pages, so saving shows a message box
  // instead of the file dialog.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Backspace));
  ASSERT_TRUE(driver.typeKeys("9"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_D, Qt::AltModifier));
  ASSERT_TRUE(driver.waitForMessageBox());
  ASSERT_TRUE(driver.answer(rt::button::Ok));
  driver.pump();

  ASSERT_TRUE(driver.hitKey(Qt::Key_C, Qt::AltModifier));  // Close
  driver.waitForThreadsToEnd();
  // Closing the preview ends RunReport as completed, and the window width is kept in the ini file
  // under both the preview's name and the procedure's.
  EXPECT_EQ(response, rt::RequestCompleted);
  EXPECT_NE(rt::iniGet("PrintPreview", "Width", ""), "");
  EXPECT_NE(rt::iniGet("PrintThings", "Width", ""), "");
}

TEST_F(ReportTest, SavingAPdfShowsItIsBusyAndItsNameAppearsOnlyWhenWhole) {
  // At three records a page, 600 records make 200 pages, enough for the save to stay busy across
  // several timer ticks.
  data.fill(600);  // 200 pages
  const rt::ReportTable t = table({300});
  driver.start([&] { rt::RunReport(t); }, 50000, "PrintThings");
  rt::Window* w = driver.waitForWindow("Print Preview - Things");
  ASSERT_TRUE(w);
  driver.activate(w);
  QWidget* top = w->topLevel();
  ASSERT_TRUE(QDir(scratch.path()).mkdir("out"));
  const QString out = scratch.filePath("out");
  const std::string pdf = (out + "/all.pdf").toStdString();
  int busyLooks = 0;
  bool nameTooEarly = false;
  std::string progress;
  QTimer watch;
  // An interval of 0 fires whenever the event loop is idle; a tick counts only while the wait
  // cursor is shown.
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (top->cursor().shape() != Qt::WaitCursor) return;
    ++busyLooks;
    // The PDF must not exist under its chosen name while the save is still busy.
    nameTooEarly = nameTooEarly || QFile::exists(QString::fromStdString(pdf));
    if (auto* bar = top->findChild<QStatusBar*>("status"))
      progress = bar->currentMessage().toStdString();
  });
  watch.start(0);
  ASSERT_TRUE(driver.hitKey(Qt::Key_D, Qt::AltModifier));  // Save as PDF
  ASSERT_TRUE(driver.waitForFileDialog());
  ASSERT_TRUE(driver.chooseFiles({pdf}));
  // The save is over only when the file exists and the wait cursor is gone.
  ASSERT_TRUE(driver.waitUntil(
      [&] {
        return QFile::exists(QString::fromStdString(pdf)) &&
               top->cursor().shape() != Qt::WaitCursor;
      },
      20000));
  watch.stop();
  EXPECT_GT(busyLooks, 0);
  EXPECT_FALSE(nameTooEarly);
  EXPECT_NE(progress.find(" of 200"), std::string::npos) << progress;
  EXPECT_NE(pdfText(pdf).find(Things::numbered(600)), std::string::npos);
  // Hidden files are listed too, so any leftover file besides all.pdf would fail this.
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"all.pdf"});

  // One that cannot be written is told with its cause, and leaves nothing.
  ASSERT_TRUE(driver.hitKey(Qt::Key_D, Qt::AltModifier));
  ASSERT_TRUE(driver.waitForFileDialog());
  QMessageBox* box = nullptr;
  {
    const DiskFull full(20000);
    ASSERT_TRUE(driver.chooseFiles({(out + "/full.pdf").toStdString()}));
    box = driver.waitForMessageBox(20000);
  }
  ASSERT_TRUE(box);
  EXPECT_NE(driver.messageText(box).find("File too large"), std::string::npos)
      << driver.messageText(box);
  // The failed write leaves no file of its own behind.
  EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"all.pdf"});
  ASSERT_TRUE(driver.answer(rt::button::Ok));
  ASSERT_TRUE(driver.hitKey(Qt::Key_C, Qt::AltModifier));  // Close
  driver.waitForThreadsToEnd();
}

TEST_F(ReportTest, PdfThatCannotBeWrittenTellsWhyAndLeavesTheOldFileAlone) {
  data.fill(600);
  const rt::ReportTable t = table({300});
  auto doc = rt::ReadReport(t);
  ASSERT_TRUE(QDir(scratch.path()).mkdir("out"));
  const QString out = scratch.filePath("out");
  const std::string pdf = (out + "/kept.pdf").toStdString();
  QFile old(QString::fromStdString(pdf));
  // An existing file with known contents, which a failed write must leave untouched.
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the PDF of yesterday");
  old.close();
  const struct {
    const char* what;
    std::string path;
    rlim_t diskFullAfter;
    const char* cause;
  } cases[] = {
      {"a directory that is not there", (out + "/gone/x.pdf").toStdString(), RLIM_INFINITY,
       "No such file or directory"},
      {"a full disk", pdf, 20000, "too large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string why;
    bool written;
    {
      const DiskFull full(c.diskFullAfter);
      // The third argument receives the cause of the failure.
      written = doc->writePdf(c.path, {}, &why);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(why.find(c.cause), std::string::npos) << why;
    // After each failure the directory holds only the old file, and its bytes are unchanged.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"kept.pdf"});
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the PDF of yesterday");
    old.close();
  }
}

TEST_F(ReportTest, CancelOnTheProgressWindowStopsTheReadingWithNoPreview) {
  // 2000 records keep the reading going long enough for the timer to press Cancel.
  data.fill(2000);
  const rt::ReportTable t = table({300});
  bool previewSeen = false, cancelPressed = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (driver.find("Print Preview - Things")) previewSeen = true;
    // cancelPressed stops the timer from pressing Cancel more than once.
    if (rt::Window* p = driver.find("Progress..."); p && !cancelPressed)
      cancelPressed = driver.press(p, rt::ProgressWindow::kCancel);
  });
  watch.start(0);
  int response = 0;
  driver.start([&] { response = rt::RunReport(t); }, 50000, "PrintThings");
  driver.waitForThreadsToEnd();
  watch.stop();
  EXPECT_TRUE(cancelPressed);
  // Cancelling while reading ends RunReport without ever opening the preview.
  EXPECT_FALSE(previewSeen);
  EXPECT_EQ(response, rt::RequestCancelled);
}

// Record processor over the Things file in name order that sets each record's group to "done" and
// writes it back.
class Regroup : public rt::RecordProcessor {
 public:
  Regroup(Things& data, rt::TableContext& context, rt::TestDriver& driver)
      : RecordProcessor(context, "Regroup", {.file = data.file.get(), .key = "THI:name"}),
        data_(data),
        driver_(driver) {}
  rt::Flow OnRecord() override {
    rt::Window* w = driver_.find("Processing Records");
    if (w) percents.push_back(w->text(rt::ProgressWindow::kPercent));
    data_.rec.group = "done";
    data_.file->put();
    // Fatal when processed() reaches stopAt; the Slices trail shows processed() already counts the
    // record being handled.
    return processed() == stopAt ? rt::Flow::Fatal : rt::Flow::Continue;
  }
  // One entry for each record handled: the progress window's percent text at that moment.
  std::vector<std::string> percents;
  // -1 is never reached, so by default every record is handled.
  long stopAt = -1;

 private:
  Things& data_;
  rt::TestDriver& driver_;
};

TEST_F(ReportTest, BatchProcessStepsEveryRecordInSlicesAndClosesItsWindow) {
  data.fill(7);
  Regroup step(data, context, driver);
  // Slices of three records each.
  step.setSlice(3);
  int response = 0;
  driver.start([&] { response = step.Run(); }, 50000, "Regroup");
  driver.waitForThreadsToEnd();
  EXPECT_EQ(response, rt::RequestCompleted);
  // With seven records, the share after the first slice is 3/7 = 42.8 and after the second 6/7 =
  // 85.7, shown cut down to 42% and 85%; the seventh record is handled before a third slice ends,
  // so 100% never appears.
  EXPECT_EQ(step.processed(), 7);
  // The window shows "0% Completed" until the first slice is done, then the share read.
  EXPECT_EQ(step.percents, (std::vector<std::string>{"0% Completed", "0% Completed", "0% Completed",
                                                     "42% Completed", "42% Completed",
                                                     "42% Completed", "85% Completed"}));
  // The progress window is gone once Run returns.
  EXPECT_FALSE(driver.find("Processing Records"));
  data.file->setRecordOrder();
  int done = 0;
  while (data.file->next()) done += data.rec.group.str() == "done";
  EXPECT_EQ(done, 7);

  Regroup stopped(data, context, driver);
  stopped.stopAt = 2;
  driver.start([&] { response = stopped.Run(); }, 50000, "Regroup");
  driver.waitForThreadsToEnd();
  // A Fatal from OnRecord ends the run as cancelled, after two records.
  EXPECT_EQ(response, rt::RequestCancelled);
  EXPECT_EQ(stopped.processed(), 2);
}

// Records each slice's bounds: "[" before it, one "." per record, "]" or "]-" (not whole).
class Slices : public Regroup {
 public:
  using Regroup::Regroup;
  bool BeginSlice() override {
    trail += "[";
    return true;
  }
  rt::Flow OnRecord() override {
    trail += ".";
    return Regroup::OnRecord();
  }
  bool EndSlice(bool whole) override {
    trail += whole ? "]" : "]-";
    // ended counts from 1, so endFalseAt = 2 fails the second slice and -1 never fails one.
    return ++ended != endFalseAt;
  }
  std::string trail;
  int ended = 0;
  int endFalseAt = -1;
};

TEST_F(ReportTest, BatchProcessBoundsEachSliceAndStopsWhenASliceFails) {
  data.fill(7);
  const struct {
    long stopAt;
    int endFalseAt;
    const char* trail;
    int response;
  } cases[] = {
      {-1, -1, "[...][...][.]", rt::RequestCompleted},
      {5, -1, "[...][..]-", rt::RequestCancelled},
      {-1, 2, "[...][...]", rt::RequestCancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trail);
    Slices step(data, context, driver);
    step.setSlice(3);
    step.stopAt = c.stopAt;
    step.endFalseAt = c.endFalseAt;
    int response = 0;
    driver.start([&] { response = step.Run(); }, 50000, "Regroup");
    driver.waitForThreadsToEnd();
    EXPECT_EQ(step.trail, c.trail);
    EXPECT_EQ(response, c.response);
  }
}

}  // namespace
