// The page parser end to end: a real page file in a temporary working directory, real detail
// files, the run on a procedure thread and its message boxes answered by the test driver.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <QMessageBox>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pages/ParseHtmlFile.h"
#include "runtime/data/ErrorReporter.h"
#include "runtime/text/Dates.h"
#include "runtime/text/Strings.h"
#include "runtime/ui/WindowController.h"
#include "tests/dictionary/DictTestSupport.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/SqlProbe.h"
#include "tests/support/TestDriver.h"

namespace {

constexpr char kPath[] = "/tarn/index.htm";
constexpr char kOtherPath[] = "/tarn/other.htm";
constexpr char kDir[] = "/sites/tarn";

const std::vector<std::string> kPage = {
    "<html>",
    "<head>",
    "<TITLE>Tarn Walks</TITLE>",
    "<meta name=\"keywords\" content=\"tarn, walks\">",
    "<meta name=\"description\"",
    "      content=\"Walks around the tarn\">",
    "<SCRIPT language=\"javascript\">",
    "var a = 1;",
    "",
    "</script>",
    "</head>",
    "<body>",
    "<p><IMG SRC=\"/images/tarn.jpg\" HEIGHT=\"120\" WIDTH=\"200\"></p>",
    "<a href=\"walks.htm\">Walks</a> <a href=\"second.htm\">Second</a>",
    "<form action=\"/cgi-bin/mail\" method=\"post\">",
    "  <input type=\"text\" name=\"email\">",
    "</form>",
    "</body>",
    "</html>",
};

// One detail file as the tests see it: the field that tells its records apart.
struct DetailView {
  // Detail file whose records are read through its current record buffer, so walks and adds in
  // these tests go through `record()`.
  rt::KeyedFile* file;
  // Reached through a second indirection and always dereferenced at the point of use, where the
  // tests call `TryOpen` and `CloseFile` on it.
  rt::FileManager** manager;
  // Index of the key whose first component is the page-path field; `pathOf` and `seed` both rely
  // on that first component being the path.
  int key;
  // Field the tests write "old one"/"old two" into and later read back, so old and new records of
  // one page can be told apart.
  const char* tagField;
};
// The order is relied on elsewhere: `tags()` returns one list per entry in this order, so index 0
// is links, 1 scripts, 2 forms, 3 images and 4 meta.
const std::vector<DetailView> kViews = {
    {&WPLinks, &WPLinksManager, WPL_PathName, "WPL:WEBPAGELINK"},
    {&WPScripts, &WPScriptsManager, WPS_PageNam, "WPS:SCRIPTLINE1"},
    {&WPForm, &WPFormManager, WPF_PageName, "WPF:FORMLINE1"},
    {&WPIMG, &WPIMGManager, WPI_PageName, "WPI:WEBPAGEIMG"},
    {&WPMeta, &WPMetaManager, WPM_PagePath, "WPM:METANAME"},
};

// Finds the field's descriptor by name and returns a pointer at its offset inside the current
// record buffer, so writes through it change what the next `add()` stores.
char* fieldAt(const rt::KeyedFile& f, const char* name) {
  const rt::FileDesc& d = f.desc();
  // A name missing from the descriptor is not checked here; the result depends on what
  // `fieldIndex` returns for it.
  return static_cast<char*>(f.record()) + d.fields[d.fieldIndex(name)].offset;
}
// The view reaches no further than the field's declared size, passed through `rt::clipView`, so it
// never runs into the following field.
std::string_view stringField(const rt::KeyedFile& f, const char* name) {
  const rt::FileDesc& d = f.desc();
  return rt::clipView(fieldAt(f, name), d.fields[d.fieldIndex(name)].size);
}
// Reads the page path of the current record by taking the name of the key's first component field
// and viewing that field.
std::string pathOf(const DetailView& v) {
  const rt::FileDesc& d = v.file->desc();
  return std::string(stringField(*v.file, d.fields[d.keys[v.key].components[0]].name.c_str()));
}

using rt::testing::Shown;

class ParseHtmlFileTest : public dicttest::DictionaryTest {
 protected:
  // The clock is fixed at 9 December 2026, 9:05, so `PAGEREADDATE` comes out as "12/09/26 9:05AM"
  // and every `RECORDDATE` or `DATEENTERED` equals the date built in the tests.
  void SetUp() override {
    DictionaryTest::SetUp();
    rt::setClockProvider([] {
      return rt::ClockReading{rt::dateFromYmd(2026, 12, 9), rt::timeFromHms(9, 5)};
    });
    setPage(kPath, "index.htm");
  }
  // The clock provider is reset before the base teardown, so later tests do not inherit the fixed
  // reading.
  void TearDown() override {
    rt::setClockProvider(nullptr);
    DictionaryTest::TearDown();
  }

  // Fills the shared `WEB` record with the page the parser is to read; `LOCALPATH` is a bare file
  // name and is looked up in the working directory the tests write into.
  static void setPage(const char* path, const std::string& localFile) {
    // `DOMAINNAME` and `PAGENAME` are copied into the detail records; the first test checks both
    // on the link record.
    WEB.DOMAINNAME = "tarnwalks.example";
    WEB.PAGENAME = "Home";
    WEB.USENOW = "Y";
    WEB.PAGEPATH = path;
    WEB.LOCALPATH = localFile;
    // The image test expects `IMAGEPATH` to be this directory followed by the image source, i.e.
    // "/sites/tarn" + "/images/tarn.jpg".
    WEB.LOCALDEFAULTDIRECTORY = kDir;
  }

  // Binary mode writes the given line ending as is, so "\r\n" yields real CR LF bytes; every line,
  // the last included, gets the ending, and an empty list gives an empty file.
  static void writePage(const std::string& name, const std::vector<std::string>& lines,
                        const char* end = "\n") {
    std::ofstream out(name, std::ios::binary);
    for (const std::string& l : lines) out << l << end;
  }

  // Two old records per page in every detail file: the page's own and another page's.
  static void seed(const std::vector<const char*>& paths) {
    for (const DetailView& v : kViews) {
      // `ASSERT_EQ` inside a void helper only returns from this helper, so the calling test
      // continues; the failure is still recorded.
      ASSERT_EQ((*v.manager)->TryOpen(), rt::Status::Ok);
      const rt::FileDesc& d = v.file->desc();
      for (const char* path : paths)
        for (const char* tag : {"old one", "old two"}) {
          // The key's first component is the page-path field, filled with the page this record
          // belongs to.
          const auto& pf = d.fields[d.keys[v.key].components[0]];
          // The path and tag are written blank-padded to each field's full size, so no bytes from
          // the previous record remain in them.
          rt::assignPadded(fieldAt(*v.file, pf.name.c_str()), pf.size, path);
          rt::assignPadded(fieldAt(*v.file, v.tagField), d.fields[d.fieldIndex(v.tagField)].size,
                           tag);
          // On a failed add the reporter's last error text is streamed into the assertion message.
          ASSERT_TRUE(v.file->add()) << rt::errors().text;
        }
      (*v.manager)->CloseFile();
    }
  }

  // The tag values of a page's records in each detail file, read by a walk in key order.
  static std::vector<std::vector<std::string>> tags(const char* path) {
    // Holds one inner list per entry of `kViews`, in the same order, each in the file's key order.
    std::vector<std::vector<std::string>> out;
    for (const DetailView& v : kViews) {
      EXPECT_EQ((*v.manager)->TryOpen(), rt::Status::Ok);
      std::vector<std::string> found;
      // The walk covers the whole file in order of the view's key; records of other pages are
      // skipped by comparing `pathOf` with the asked path.
      v.file->setKeyOrder(v.key);
      while (v.file->next())
        if (pathOf(v) == path) found.emplace_back(stringField(*v.file, v.tagField));
      out.push_back(found);
      (*v.manager)->CloseFile();
    }
    return out;
  }

  // Runs the parser on a procedure thread, answering its boxes in turn (then "OK").
  std::vector<Shown> run(std::vector<std::string> answers = {"Yes"}) {
    driver.start([this] {
      ParseHtmlFile();
      after = WEB;
      countAfter = counttext.str();
      fileAfter = htmlfilename.str();
    });
    // Each box is answered with the next entry of `answers`, and "OK" once they run out; the wait
    // ends when no procedure thread is left, or after the 20000 limit given here.
    const std::vector<Shown> shown = rt::testing::answerBoxes(
        driver, answers, 20000, [] { return rt::procedureThreadCount() == 0; });
    // Waits for the threads to end, so the state copied inside the thread is complete before the
    // caller reads `after`.
    driver.waitForThreadsToEnd();
    return shown;
  }

  // The parser's working copy is a .txt file in the working directory (the copy test expects
  // "<clock>.txt"); any file found here means a copy was left behind.
  std::vector<std::string> leftoverTextFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir()))
      if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
    return names;
  }

  // After each `next()`, `buffer` is copied, so it must be the record buffer bound to `v.file`
  // (for example WPL for WPLinks); otherwise the copies would not change with the walk.
  template <class Record>
  static std::vector<Record> recordsOf(const DetailView& v, const Record& buffer,
                                       const char* path) {
    std::vector<Record> out;
    EXPECT_EQ((*v.manager)->TryOpen(), rt::Status::Ok);
    v.file->setKeyOrder(v.key);
    while (v.file->next())
      if (pathOf(v) == path) out.push_back(buffer);
    (*v.manager)->CloseFile();
    return out;
  }

  // Runs procedure threads and answers their message boxes; `run` and the form test drive the
  // parser only through it.
  rt::TestDriver driver;
  // Records every message the runtime reports, which lets the failed-write test look for
  // `RecordNotAdded` and the failing file's label.
  rt::RecordingReporter& shown_ = rt::defaultReporter();
  // Snapshot of `WEB` taken on the parser's thread right after it returns.
  WebPagesRecord after;
  std::string countAfter;
  std::string fileAfter;
};

// Builds a local time with `mktime`; `tm_isdst = -1` lets `mktime` decide daylight saving itself,
// so 2024-03-07 17:30 reads back as "03/07/24 5:30PM" whatever the season.
void setModified(const std::string& file, int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_isdst = -1;
  const timespec t{std::mktime(&tm), 0};
  const timespec times[2] = {t, t};
  // `utimensat` sets both the access and the modification time to `t`; a failure stops the test
  // here.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

TEST_F(ParseHtmlFileTest, ReadsThePageIntoItsBufferAndDetailFiles) {
  writePage("index.htm", kPage);
  setModified("index.htm", 2024, 3, 7, 17, 30);
  // Both pages get old records, so the run must replace this page's details and leave the other
  // page's alone.
  seed({kPath, kOtherPath});

  const auto shown = run();

  // Two boxes, each answered in turn: the confirmation, which gets "Yes", and the closing notice,
  // which gets the default "OK".
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "Parse HTML File");
  EXPECT_EQ(shown[0].text,
            "Depending upon the size of the file,|this process can take up to several "
            "minutes.||Continue process?");
  EXPECT_EQ(shown[1].caption, "Parse HTML File");
  EXPECT_EQ(shown[1].text, "HTML file read done.");

  EXPECT_EQ(after.HTMLPAGETITLE.str(), "Tarn Walks");
  // All five flags are "Y" because the page has at least one link, script, form, image and meta
  // tag.
  for (const auto* flag : {&after.DATA1, &after.DATA2, &after.DATA3, &after.DATA4, &after.DATA5})
    EXPECT_EQ(flag->str(), "Y");
  EXPECT_EQ(after.FILEDATETIME.str(), "03/07/24 5:30PM");
  // `FILESIZE` equals the byte count on disk, so it includes the line feeds `writePage` added.
  EXPECT_EQ(+after.FILESIZE, static_cast<std::int32_t>(std::filesystem::file_size("index.htm")));
  EXPECT_EQ(after.PAGEREADDATE.str(), "12/09/26 9:05AM");
  // Both text buffers are blank after a completed run.
  EXPECT_TRUE(countAfter.empty());
  EXPECT_TRUE(fileAfter.empty());
  // No working copy remains after a completed run.
  EXPECT_TRUE(leftoverTextFiles().empty());

  const std::int32_t today = rt::dateFromYmd(2026, 12, 9);
  const auto links = recordsOf(kViews[0], WPL, kPath);
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0].WEBPAGELINK.str(), "walks.htm");
  EXPECT_EQ(+links[0].LINENUMBER, 14);
  EXPECT_EQ(+links[0].RECORDDATE, today);
  EXPECT_EQ(links[0].DOMAINNAME.str(), "tarnwalks.example");
  EXPECT_EQ(links[0].PAGENAME.str(), "Home");

  const auto scripts = recordsOf(kViews[1], WPS, kPath);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].SCRIPTLINE1.str(), "<SCRIPT language=\"javascript\">");
  EXPECT_EQ(scripts[0].SCRIPTLINE2.str(), "var a = 1;");
  EXPECT_EQ(scripts[0].SCRIPTLINE3.str(), "</script>");
  EXPECT_TRUE(scripts[0].SCRIPTLINE4.blank());
  EXPECT_EQ(+scripts[0].RECORDDATE, today);

  const auto forms = recordsOf(kViews[2], WPF, kPath);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].FORMLINE1.str(), "<form action=\"/cgi-bin/mail\" method=\"post\">");
  // Slot 2 holds the input line with its two leading blanks gone.
  EXPECT_EQ(forms[0].FORMLINE2.str(), "<input type=\"text\" name=\"email\">");
  EXPECT_EQ(forms[0].FORMLINE3.str(), "</form>");
  EXPECT_EQ(+forms[0].LINENUMBER, 15);
  EXPECT_EQ(+forms[0].RECORDDATE, today);
  EXPECT_EQ(forms[0].PAGE.str(), "Home");

  const auto images = recordsOf(kViews[3], WPI, kPath);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].WEBPAGEIMG.str(), "/images/tarn.jpg");
  // The image path joins `LOCALDEFAULTDIRECTORY` with the source, "/sites/tarn" +
  // "/images/tarn.jpg".
  EXPECT_EQ(images[0].IMAGEPATH.str(), "/sites/tarn/images/tarn.jpg");
  EXPECT_EQ(images[0].HEIGHT.str(), "120");
  EXPECT_EQ(images[0].WIDTH.str(), "200");
  EXPECT_EQ(+images[0].LINENUMBER, 13);
  EXPECT_EQ(+images[0].DATEENTERED, today);
  EXPECT_EQ(images[0].CURRENTLYUSE.str(), "Y");

  const auto metas = recordsOf(kViews[4], WPM, kPath);
  // Two meta records in key order; the description's name and content sit on separate lines (5 and
  // 6) yet form one record.
  ASSERT_EQ(metas.size(), 2u);
  EXPECT_EQ(metas[0].METANAME.str(), "keywords");
  EXPECT_EQ(metas[0].METACONTENTS.str(), "tarn, walks");
  EXPECT_EQ(metas[1].METANAME.str(), "description");
  EXPECT_EQ(metas[1].METACONTENTS.str(), "Walks around the tarn");
  EXPECT_EQ(metas[1].LOCALPATH.str(), "index.htm");

  // The other page keeps its details.
  for (const auto& found : tags(kOtherPath))
    EXPECT_EQ(found, (std::vector<std::string>{"old one", "old two"}));
}

TEST_F(ParseHtmlFileTest, KeysOfTheDetailFilesHoldEveryRecordAfterwards) {
  writePage("index.htm", kPage);
  // The page's path lies between the other two in key order, so its replaced records sit in the
  // middle of each file.
  seed({kOtherPath, kPath, "/tarn/zz.htm"});
  run();
  for (const DetailView& v : kViews) {
    SCOPED_TRACE(v.file->desc().label);
    ASSERT_EQ((*v.manager)->TryOpen(), rt::Status::Ok);
    std::int64_t walked = 0;
    std::string last;
    v.file->setKeyOrder(v.key);
    while (v.file->next()) {
      const std::string path = pathOf(v);
      // Paths are compared upper-cased, so the key order is checked without regard to case.
      EXPECT_LE(rt::UPPER(last), rt::UPPER(path));
      last = path;
      ++walked;
    }
    // The number of records met on the key walk must equal the file's own record count.
    EXPECT_EQ(walked, v.file->records());
    char* err = nullptr;
    std::string result;
    // The callback appends the first column of every row, so the result is "ok" only when
    // `integrity_check` returns the single row "ok".
    sqlite3_exec(
        v.file->connection(), "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
          *static_cast<std::string*>(out) += values[0] ? values[0] : "";
          return 0;
        },
        &result, &err);
    // `err` stays null when no error occurred, and `sqlite3_free` of a null pointer does nothing.
    sqlite3_free(err);
    EXPECT_EQ(result, "ok");
    (*v.manager)->CloseFile();
  }
}

// Runs that must leave the page's details and its buffer as they were.
struct UnchangedCase {
  const char* name;
  // Sets up the case on the test thread before `WEB` is snapshotted.
  std::function<void()> prepare;
  // Box answers in order; boxes beyond the list get "OK".
  std::vector<std::string> answers;
  std::vector<Shown> expected;  // captions and texts of the boxes, in order
  std::string counter;          // counttext afterwards: a run that found no file blanks it
};

// Every case starts from the same seeded files and must leave the page's old records, the `WEB`
// record and the working directory exactly as they were.
TEST_F(ParseHtmlFileTest, RunsThatChangeNothing) {
  const std::string confirm =
      "Depending upon the size of the file,|this process can take up to several "
      "minutes.||Continue process?";
  const std::vector<UnchangedCase> cases = {
      {"answered No",
       [] { writePage("index.htm", kPage); },
       {"No"},
       {{"Parse HTML File", confirm}},
       "2"},
      {"file missing",
       [] { WEB.LOCALPATH = "missing.htm"; },
       {"Yes"},
       {{"Parse HTML File", confirm}, {"missing.htm", "File not found"}},
       ""},
      {"file is a directory",
       [] {
         // A directory with a page-like name draws the same "File not found" box as a missing
         // file.
         std::filesystem::create_directory("folder.htm");
         WEB.LOCALPATH = "folder.htm";
       },
       {"Yes"},
       {{"Parse HTML File", confirm}, {"folder.htm", "File not found"}},
       ""},
  };
  // Seeded once: every case must leave these records in place, so none needs a reseed.
  seed({kPath, kOtherPath});
  for (const UnchangedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is reset each round, since a case's `prepare` changes `LOCALPATH`.
    setPage(kPath, "index.htm");
    WEB.HTMLPAGETITLE = "Old title";
    WEB.DATA1 = "Y";
    WEB.DATA4 = "Y";
    c.prepare();
    // Taken after `prepare`, so the case's own changes belong to the expected state.
    const WebPagesRecord before = WEB;
    const auto shown = run(c.answers);
    ASSERT_EQ(shown.size(), c.expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].caption, c.expected[i].caption);
      EXPECT_EQ(shown[i].text, c.expected[i].text);
    }
    // The whole record is compared byte for byte, padding included, rather than field by field.
    EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
    for (const auto& found : tags(kPath))
      EXPECT_EQ(found, (std::vector<std::string>{"old one", "old two"}));
    EXPECT_TRUE(leftoverTextFiles().empty());
    // The counter tells the cases apart: a "No" answer leaves "2" in it, while a run that found no
    // file blanks it.
    EXPECT_EQ(countAfter, c.counter);
    EXPECT_TRUE(fileAfter.empty());
  }
}

// A blank page path draws one box mentioning "page path", answered "OK", and no confirmation
// question.
TEST_F(ParseHtmlFileTest, BlankPagePathIsRefusedBeforeAnything) {
  writePage("index.htm", kPage);
  seed({kOtherPath});
  WEB.PAGEPATH = "";
  const auto shown = run({"OK"});
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "Parse HTML File");
  EXPECT_NE(shown[0].text.find("page path"), std::string::npos);
  // `DATA1` is blank as `setPage` left it, and the other page's seeded records are still there.
  EXPECT_TRUE(after.DATA1.blank());
  for (const auto& found : tags(kOtherPath))
    EXPECT_EQ(found, (std::vector<std::string>{"old one", "old two"}));
}

// Every record of a page in the five files, byte for byte, with its page path blanked.
std::vector<std::string> detailImages(const char* path) {
  std::vector<std::string> out;
  for (const DetailView& v : kViews) {
    EXPECT_EQ((*v.manager)->TryOpen(), rt::Status::Ok);
    const rt::FileDesc& d = v.file->desc();
    const auto& pf = d.fields[d.keys[v.key].components[0]];
    v.file->setKeyOrder(v.key);
    while (v.file->next()) {
      if (pathOf(v) != path) continue;
      // Copies the raw record bytes from the current buffer, `recordSize` bytes long.
      std::string rec(static_cast<const char*>(v.file->record()), d.recordSize);
      // The page path is blanked so records of two differently named pages compare equal byte for
      // byte.
      rec.replace(pf.offset, pf.size, pf.size, ' ');
      // No string field of any record may hold a carriage return, which shows CR LF endings were
      // fully stripped.
      for (const rt::FieldDesc& f : d.fields) {
        if (f.type != rt::FieldType::String) continue;
        EXPECT_EQ(std::string_view(rec).substr(f.offset, f.size).find('\r'), std::string_view::npos)
            << f.name;
      }
      out.push_back(rec);
    }
    (*v.manager)->CloseFile();
  }
  return out;
}

TEST_F(ParseHtmlFileTest, CarriageReturnLineEndsReadLikeLineFeeds) {
  std::vector<std::string> lines = kPage;
  // The last line is an unclosed image tag with no ending after it in the file written by
  // `writePage`... it still ends with the given line ending like every other line, and the
  // unclosed tag is still recorded as an image.
  lines.push_back("<img src=\"last.gif\"");
  writePage("lf.htm", lines);
  // Same lines, but each ends in "\r\n" instead of "\n".
  writePage("crlf.htm", lines, "\r\n");
  setPage("/tarn/lf.htm", "lf.htm");
  run();
  const WebPagesRecord lf = after;
  setPage("/tarn/crlf.htm", "crlf.htm");
  // `LOCALPATH` is stored in the meta records, so both runs must use the same name for the records
  // to compare equal; hence the rename.
  WEB.LOCALPATH = "lf.htm";  // same local path in the stored records
  std::filesystem::rename("crlf.htm", "lf.htm");
  run();

  const auto a = detailImages("/tarn/lf.htm");
  const auto b = detailImages("/tarn/crlf.htm");
  // Seven records: one link, one script, one form, two meta and two images (tarn.jpg plus the
  // unclosed last.gif).
  EXPECT_EQ(a.size(), 7u);
  EXPECT_EQ(a, b);
  EXPECT_EQ(after.HTMLPAGETITLE.str(), lf.HTMLPAGETITLE.str());
}

TEST_F(ParseHtmlFileTest, LineNumbersAreTruePositionsAcrossLongLines) {
  const std::string longText(600, 'x');
  writePage("index.htm", {
                             longText,                                        // 1, 3 records
                             std::string(300, 'y') + "<a href=\"cut.htm\">",  // 2, tag cut off
                             "<a href=\"after.htm\">",                        // 3
                             "<IMG SRC=\"a.gif\">",                           // 4
                         });
  run();
  const auto links = recordsOf(kViews[0], WPL, kPath);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].WEBPAGELINK.str(), "cut.htm");
  EXPECT_EQ(+links[0].LINENUMBER, 2);
  EXPECT_EQ(links[1].WEBPAGELINK.str(), "after.htm");
  EXPECT_EQ(+links[1].LINENUMBER, 3);
  const auto images = recordsOf(kViews[3], WPI, kPath);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(+images[0].LINENUMBER, 4);
}

TEST_F(ParseHtmlFileTest, ShortLineNumbersStopAtTheLargestShort) {
  // 33000 plain lines push the tags past 32767, the largest 16-bit signed value.
  std::vector<std::string> lines(33000, "<p>");
  lines.push_back("<IMG SRC=\"deep.gif\"> <a href=\"deep.htm\">");  // line 33001
  lines.push_back("<form><input></form>");                          // line 33002
  writePage("index.htm", lines);
  run();
  const auto images = recordsOf(kViews[3], WPI, kPath);
  const auto links = recordsOf(kViews[0], WPL, kPath);
  const auto forms = recordsOf(kViews[2], WPF, kPath);
  ASSERT_EQ(images.size(), 1u);
  ASSERT_EQ(links.size(), 1u);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(+images[0].LINENUMBER, 32767);
  EXPECT_EQ(+forms[0].LINENUMBER, 32767);
  // The link keeps its true line number, 33001.
  EXPECT_EQ(+links[0].LINENUMBER, 33001);  // a REAL
}

// A detail file that refuses new records: the database itself aborts every insert.
void refuseInserts(rt::KeyedFile& file) {
  // Opens the detail file's database directly, outside the runtime's file layer.
  rt::testing::SqlProbe db(file.path());
  const auto tables = db.column("SELECT name FROM sqlite_master WHERE type = 'table'");
  ASSERT_FALSE(tables.empty());
  // The trigger goes on the last table listed in `sqlite_master` and aborts every insert into it
  // with the message "disk full".
  db.exec("CREATE TRIGGER refuse BEFORE INSERT ON \"" + tables.back() +
          "\" BEGIN SELECT RAISE(ABORT, 'disk full'); END");
}

// The meta file refuses every insert; the run must report it and leave all five files, the `WEB`
// record and the directory as before.
TEST_F(ParseHtmlFileTest, FailedWriteIsReportedAndTheOldDetailsStay) {
  writePage("index.htm", kPage);
  seed({kPath, kOtherPath});
  refuseInserts(WPMeta);
  WEB.HTMLPAGETITLE = "Old title";
  const WebPagesRecord before = WEB;
  const auto shown = run();

  // The run stops after the failure: only the confirmation box was shown.
  ASSERT_EQ(shown.size(), 1u);  // the question only: no "HTML file read done."
  EXPECT_TRUE(shown_.contains(rt::MessageId::RecordNotAdded));
  ASSERT_FALSE(shown_.messages.empty());
  // The last reported message names the failing file, "WPMeta".
  EXPECT_NE(shown_.messages.back().text.find("WPMeta"), std::string::npos)
      << shown_.messages.back().text;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  // Each of the five files keeps the old records, including files the run reached before the meta
  // file.
  for (const auto& found : tags(kPath))
    EXPECT_EQ(found, (std::vector<std::string>{"old one", "old two"}));
  EXPECT_TRUE(leftoverTextFiles().empty());
}

TEST_F(ParseHtmlFileTest, PagesWithoutTagsLoseTheirOldDetails) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    // A plain-text page still counts as read and sets both date fields; an empty file sets
    // neither.
    bool fileDataSet;  // an empty file leaves the file data as it was
  };
  const std::vector<Case> cases = {
      {"plain text", {"Just words,", "", "and more words."}, true},
      {"empty file", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writePage("index.htm", c.lines);
    // Reseeded every round, since the previous round removed the page's records.
    seed({kPath});
    setPage(kPath, "index.htm");
    for (auto* flag : {&WEB.DATA1, &WEB.DATA2, &WEB.DATA3, &WEB.DATA4, &WEB.DATA5}) *flag = "Y";
    WEB.FILEDATETIME = "old";
    WEB.PAGEREADDATE = "old";
    const auto shown = run();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "HTML file read done.");
    for (const auto* flag : {&after.DATA1, &after.DATA2, &after.DATA3, &after.DATA4, &after.DATA5})
      EXPECT_TRUE(flag->blank());
    EXPECT_EQ(after.FILEDATETIME.str() != "old", c.fileDataSet);
    EXPECT_EQ(after.PAGEREADDATE.str() != "old", c.fileDataSet);
    // With no tags found, every file ends up with no records for this page.
    for (const auto& found : tags(kPath)) EXPECT_TRUE(found.empty());
  }
}

TEST_F(ParseHtmlFileTest, CopyThatCannotBeMadeStopsWithNothingChanged) {
  writePage("index.htm", kPage);
  seed({kPath});
  // Every name the clock could give the copy is taken.
  const std::int32_t clock = rt::CLOCK();
  // Creates 10000 consecutive names starting at that value, so every name the copy could take
  // already exists.
  for (std::int32_t n = clock; n < clock + 10000; ++n)
    std::ofstream(std::to_string(n) + ".txt") << "taken";
  WEB.DATA1 = "Y";
  const WebPagesRecord before = WEB;

  // The "Stop" box is answered "No", which lets the procedure thread end without leaving the
  // program.
  const auto shown = run({"Yes", "No"});  // No: stay in the program

  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].caption, "Stop");
  const std::string name = std::to_string(clock) + ".txt";
  // `rfind` at position 0 checks that the text starts with the name padded with blanks to 20
  // columns, followed by "not open".
  EXPECT_EQ(shown[1].text.rfind(name + std::string(20 - name.size(), ' ') + "not open", 0), 0u)
      << shown[1].text;
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
  for (const auto& found : tags(kPath))
    EXPECT_EQ(found, (std::vector<std::string>{"old one", "old two"}));
  // Only the 10000 blocking files remain: the run created no .txt file of its own.
  EXPECT_EQ(leftoverTextFiles().size(), 10000u);
}

// Each thread with its own record buffers, as procedure threads have them.
struct ThreadBuffers {
  // Registers every record buffer for the constructing thread, so this test thread, like a
  // procedure thread, has buffers of its own; the destructor removes them again.
  ThreadBuffers() {
    for (const BufferSpan& b : RecordBuffers()) rt::registerThreadBuffer(b.data, b.size);
  }
  ~ThreadBuffers() {
    for (const BufferSpan& b : RecordBuffers()) rt::unregisterThreadBuffer(b.data);
  }
};

TEST_F(ParseHtmlFileTest, TwoRunsAtOnceKeepToTheirOwnPages) {
  writePage("index.htm", kPage);
  writePage("other.htm",
            {"<html>", "<head>", "<TITLE>Other Walks</TITLE>",
             "<meta name=\"keywords\" content=\"fells\">", "</head>", "<body>",
             "<a href=\"fell.htm\">Fell</a>", "<IMG SRC=\"fell.jpg\">", "</body>", "</html>"});
  seed({kPath, kOtherPath});
  std::vector<std::string> titles(2);
  {
    ThreadBuffers perThread;
    driver.start([&] {
      ParseHtmlFile();
      titles[0] = WEB.HTMLPAGETITLE.str();
    });
    // `setPage` runs between the two starts, so the second run parses other.htm under
    // `kOtherPath`.
    setPage(kOtherPath, "other.htm");
    driver.start([&] {
      ParseHtmlFile();
      titles[1] = WEB.HTMLPAGETITLE.str();
    });
    // Both say Yes before either goes on, so the two runs overlap.
    const auto boxes = rt::openMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // Both confirmation boxes are pressed before the driver is pumped, so the two runs overlap.
    for (QMessageBox* box : boxes) EXPECT_TRUE(rt::pressMessageBoxButton(box, "Yes"));
    driver.pump();
    // Each run ends with its own "HTML file read done." box, answered in turn.
    for (int done = 0; done < 2; ++done) {
      ASSERT_TRUE(driver.waitUntil([&] { return driver.messageBox() != nullptr; }));
      EXPECT_EQ(driver.messageText(driver.messageBox()), "HTML file read done.");
      driver.answer("OK");
      driver.pump();
    }
    driver.waitForThreadsToEnd();
  }
  EXPECT_EQ(titles[0], "Tarn Walks");
  EXPECT_EQ(titles[1], "Other Walks");
  const auto mine = tags(kPath);
  const auto other = tags(kOtherPath);
  // Each page holds only its own new details: the seeded "old" records are gone from both pages
  // and nothing crossed over.
  EXPECT_EQ(mine[0], (std::vector<std::string>{"walks.htm"}));
  EXPECT_EQ(other[0], (std::vector<std::string>{"fell.htm"}));
  EXPECT_EQ(mine[3], (std::vector<std::string>{"/images/tarn.jpg"}));
  EXPECT_EQ(other[3], (std::vector<std::string>{"fell.jpg"}));
  EXPECT_EQ(mine[4], (std::vector<std::string>{"keywords", "description"}));
  EXPECT_EQ(other[4], (std::vector<std::string>{"keywords"}));
  EXPECT_TRUE(leftoverTextFiles().empty());
}

// A page form whose button runs the parser and leaves all redrawing to it.
class PageForm : public rt::WindowController {
 public:
  using WindowController::WindowController;
  // Button 3 runs the parser and asks for another cycle without redrawing anything itself; every
  // other control goes to the base class.
  rt::Flow OnAccepted() override {
    if (control() != 3) return WindowController::OnAccepted();
    ParseHtmlFile();
    return rt::Flow::Cycle;
  }
};

TEST_F(ParseHtmlFileTest, RedrawsTheFormThatRunsIt) {
  writePage("index.htm", kPage);
  rt::WindowDesc desc;
  desc.kind = rt::WindowKind::Dialog;
  desc.title = "Web page";
  desc.add(rt::ControlKind::Button, 2, "Cancel").cancelButton = true;
  desc.add(rt::ControlKind::Button, 3, "Auto Read Web Page");
  // Field 10 shows the title, 11 `counttext` and 12 `DATA5`, bound on the form's own thread.
  desc.add(rt::ControlKind::Entry, 10).picture = "@s80";
  desc.add(rt::ControlKind::Entry, 11).picture = "@s20";
  desc.add(rt::ControlKind::Entry, 12).picture = "@s1";
  driver.start([&desc] {
    PageForm form(desc, "updatewebpages1");
    form.bind(10, WEB.HTMLPAGETITLE);
    form.bind(11, counttext);
    form.bind(12, WEB.DATA5);
    form.Run();
  });
  rt::Window* w = driver.waitForWindow("updatewebpages1");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(driver.text(w, 10), "");
  driver.press(w, 3);
  // The confirmation box is open while the form is still on screen behind it.
  ASSERT_NE(driver.waitForMessageBox(), nullptr);
  EXPECT_EQ(driver.text(w, 11), "");  // not yet redrawn: the counter has only just started
  driver.answer("Yes");
  driver.pump();
  ASSERT_TRUE(driver.waitUntil([&] {
    return driver.messageBox() && driver.messageText(driver.messageBox()) == "HTML file read done.";
  }));
  // While the closing notice is still open, the form already shows the new title and `DATA5`, so
  // the parser redrew the form itself, since `PageForm` returns `Cycle` without redrawing.
  EXPECT_EQ(driver.text(w, 10), "Tarn Walks");
  EXPECT_EQ(driver.text(w, 11), "");
  EXPECT_EQ(driver.text(w, 12), "Y");
  driver.answer("OK");
  driver.pump();
  // Cancel ends `Run`, which lets the form's thread finish.
  driver.press(w, 2);
  driver.waitForThreadsToEnd();
  EXPECT_TRUE(leftoverTextFiles().empty());
}

}  // namespace

// The page form holds the detail files open from one run to the next: every run still replaces
// the page's details whole, also after a key of a file had to be made anew in between.
TEST_F(ParseHtmlFileTest, RunsWithTheDetailFilesHeldOpenReplaceTheDetailsEachTime) {
  using Tags = std::vector<std::vector<std::string>>;
  // The tag expected in each file in `kViews` order: link, first script line, first form line,
  // image source and the two meta names.
  const Tags full = {{"walks.htm"},
                     {"<SCRIPT language=\"javascript\">"},
                     {"<form action=\"/cgi-bin/mail\" method=\"post\">"},
                     {"/images/tarn.jpg"},
                     {"keywords", "description"}};
  const std::vector<std::string> oneLink = {"<html>", "<a href=\"only.htm\">Only</a>", "</html>"};
  // A page with one link leaves the other four files without records for the page.
  const Tags linkOnly = {{"only.htm"}, {}, {}, {}, {}};

  const std::string linksDb = WPLinks.path();
  // Index names of the links database, sorted by name so the lists compare stably.
  auto indexNames = [&] {
    return rt::testing::columnOn(
        linksDb, "SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
  };
  auto dropIndex = [&](const std::string& name) {
    rt::testing::execOn(linksDb, "DROP INDEX \"" + name + "\"");
  };

  // The five files are opened once here and stay open across all four runs until the end of the
  // test.
  seed({kPath, kOtherPath});
  for (const DetailView& v : kViews) ASSERT_EQ((*v.manager)->TryOpen(), rt::Status::Ok);
  const std::vector<std::string> keys = indexNames();
  ASSERT_FALSE(keys.empty());

  struct Step {
    const char* name;
    std::vector<std::string> lines;
    bool dropKey;  // a key of WPLinks is gone before the run
    Tags expected;
  };
  const std::vector<Step> steps = {
      {"first run", kPage, false, full},
      {"same page again", kPage, false, full},
      {"fewer details, a key to make anew", oneLink, true, linkOnly},
      {"full page again", kPage, false, full},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    writePage("index.htm", s.lines);
    setPage(kPath, "index.htm");
    if (s.dropKey) {
      // One index of WPLinks is dropped before this run; afterwards the full index list must be
      // back, so the run rebuilt it.
      dropIndex(keys.front());
      ASSERT_EQ(indexNames().size(), keys.size() - 1);
    }
    const auto shown = run();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "HTML file read done.");
    // Each run replaces the page's records whole, so the shorter page leaves no earlier records
    // behind and the full page brings them all back.
    EXPECT_EQ(tags(kPath), s.expected);
    for (const auto& found : tags(kOtherPath))
      EXPECT_EQ(found, (std::vector<std::string>{"old one", "old two"}));
    EXPECT_EQ(indexNames(), keys);
  }
  for (const DetailView& v : kViews) (*v.manager)->CloseFile();
}

// The copy holds each line clipped of blanks, NUL bytes and carriage returns kept but the one
// before the line feed; the rules see the same text.
TEST_F(ParseHtmlFileTest, LinesAreCopiedClippedWithNulBytesAndCarriageReturns) {
  // A link, then a NUL byte, then an image on one line; both tags are found, so reading does not
  // stop at the NUL.
  const std::string nulLine =
      std::string("<a href=\"kept.htm\">") + '\0' + "<IMG SRC=\"after-nul.jpg\">";
  // Trailing blanks, a line of only blanks, leading blanks, and a line of two carriage returns
  // inside the script block.
  writePage("index.htm",
            {"<TITLE>Padded</TITLE>" + std::string(17, ' '), nulLine,
             "<a href=\"blanks.htm\">" + std::string(40, ' '), std::string(16, ' '),
             std::string(8, ' ') + "<a href=\"after.htm\">", "<SCRIPT>", std::string(24, ' '),
             "  var a = 1;" + std::string(9, ' '), "\r\r", "</script>"});
  seed({kPath});
  ASSERT_EQ(run().size(), 2u);
  // The title is stored without the 17 trailing blanks.
  EXPECT_EQ(after.HTMLPAGETITLE.str(), "Padded");
  EXPECT_EQ(after.DATA2.str(), "Y");
  const auto links = recordsOf(kViews[0], WPL, kPath);
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].WEBPAGELINK.str(), "kept.htm");
  EXPECT_EQ(links[1].WEBPAGELINK.str(), "blanks.htm");
  EXPECT_EQ(links[2].WEBPAGELINK.str(), "after.htm");
  EXPECT_EQ(+links[2].LINENUMBER, 5);
  const auto scripts = recordsOf(kViews[1], WPS, kPath);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].SCRIPTLINE1.str(), "<SCRIPT>");
  // The 24-blank line took no slot, and "  var a = 1;" lost its blanks on both sides.
  EXPECT_EQ(scripts[0].SCRIPTLINE2.str(), "var a = 1;");
  EXPECT_EQ(scripts[0].SCRIPTLINE3.str(), "");  // "\r" is not blank: it takes a slot
  EXPECT_EQ(scripts[0].SCRIPTLINE4.str(), "</script>");
  const auto images = recordsOf(kViews[3], WPI, kPath);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].WEBPAGEIMG.str(), "after-nul.jpg");
}

// A line longer than a record goes on in the next slot; a character at the record boundary, or
// at the slot's 200-byte cut, is never split: the slots hold the page's own bytes.
TEST_F(ParseHtmlFileTest, BlockSlotsHoldTheLineByteForByteAroundCuts) {
  struct Case {
    std::string ch;
    std::size_t lead;  // bytes before the character
  };
  std::vector<Case> cases;
  // Characters one to four bytes long, each placed from four bytes before to exactly at the cut
  // points 200 and 255.
  for (const std::string ch : {"a", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8C\x8A"})
    for (std::size_t around : {std::size_t{200}, std::size_t{255}})
      for (std::size_t lead = around - 4; lead <= around; ++lead) cases.push_back({ch, lead});
  // Where a cut at width falls: before the character when it would split it.
  const auto cutAt = [](const Case& c, std::size_t width) {
    return c.lead < width && c.lead + c.ch.size() > width ? c.lead : width;
  };
  std::vector<std::string> page;
  for (std::size_t i = 0; i < cases.size(); ++i)
    for (const char* tag : {"script", "form"}) {
      // Each case gives a script block and a form block, three lines each, with the index in the
      // opening tag so every record has a distinct first slot.
      page.push_back("<" + std::string(tag) + " id=" + std::to_string(i) + ">");
      page.push_back(std::string(cases[i].lead, 'x') + cases[i].ch + "yy");
      page.push_back("</" + std::string(tag) + ">");
    }
  writePage("index.htm", page);
  run();

  // Keyed by the first slot, which holds the unique opening tag of the block.
  std::map<std::string, std::vector<std::string>> stored;  // by first slot
  const auto keep = [&](auto& records, auto slot) {
    for (auto& r : records) {
      std::vector<std::string> texts;
      // The member pointer picks the slot accessor, and each record's four slots are read by
      // number.
      for (int n = 1; n <= 4; ++n) texts.push_back((r.*slot)(n).str());
      stored[texts[0]] = texts;
    }
  };
  auto scripts = recordsOf(kViews[1], WPS, kPath);
  auto forms = recordsOf(kViews[2], WPF, kPath);
  keep(scripts, &WPScriptsRecord::ScriptLine);
  keep(forms, &WPFormRecord::FormLine);
  // One record per three-line block.
  ASSERT_EQ(stored.size(), page.size() / 3);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // Each case takes six page lines; the content line is the second one of its script block, and
    // the form block repeats it.
    const std::string line = page[3 * 2 * i + 1];
    // Lines up to 255 bytes fit in one record. For example, lead 253 with a 4-byte character gives
    // 257 bytes: 253 + 4 > 255, so the record ends at 253 and the character plus "yy" go on.
    const std::size_t first = line.size() > 255 ? cutAt(c, 255) : line.size();
    const std::string rest = line.substr(first);
    for (const char* tag : {"script", "form"}) {
      SCOPED_TRACE(std::string(tag) + ", " + std::to_string(c.lead) + " bytes before a " +
                   std::to_string(c.ch.size()) + "-byte character");
      const std::string open = "<" + std::string(tag) + " id=" + std::to_string(i) + ">";
      // Slot 2 holds at most the first 200 bytes, cut earlier if a character would split; the rest
      // of the line past the record cut takes slot 3 and pushes the closing tag to slot 4.
      const std::vector<std::string> want = {open, line.substr(0, std::min(first, cutAt(c, 200))),
                                             rest.empty() ? "</" + std::string(tag) + ">" : rest,
                                             rest.empty() ? "" : "</" + std::string(tag) + ">"};
      EXPECT_EQ(stored[open], want);
    }
  }
}
