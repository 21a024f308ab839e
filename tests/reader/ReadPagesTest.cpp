// The directory reader end to end: real directory trees and data files in a temporary working
// directory, the window typed into and its boxes answered as a user would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QMessageBox>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/ParseHtmlFile.h"
#include "reader/ReadPages.h"
#include "runtime/data/CommitObserver.h"
#include "runtime/text/Dates.h"
#include "tests/data/DataTestSupport.h"
#include "tests/dictionary/DictTestSupport.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/TestDriver.h"

using rt::testing::expectMessage;
using ::testing::_;

namespace {

// Control numbers of the reader window. cReading, cFileCount, cStatus and cCount only show the
// run's progress.
constexpr int cDomain = 5, cLocalDir = 9, cSubDir = 13, cReading = 19, cFileCount = 21,
              cStatus = 22, cCount = 23, cGo = 24, cOk = 25, cClose = 26, cHelp = 27;
constexpr char kDomain[] = "tarnwalks.example";

// The title; two metas, the second spread over two lines; one script; one image; two links; one
// form. The reader stores these as links 2, scripts 1, forms 1, images 1 and meta 2.
const std::vector<std::string> kHome = {
    "<html><head><TITLE>Tarn Walks</TITLE>",
    "<meta name=\"keywords\" content=\"tarn, walks\">",
    "<meta name=\"description\"",
    "      content=\"Walks around the tarn\">",
    "<SCRIPT language=\"javascript\">",
    "var a = 1;",
    "</script></head>",
    "<body><IMG SRC=\"/images/tarn.jpg\" HEIGHT=\"120\" WIDTH=\"200\">",
    "<a href=\"walks.htm\">Walks</a>",
    "<a href=\"fells.htm\">Fells</a>",
    "<form action=\"/cgi-bin/mail\" method=\"post\">",
    "</form></body></html>",
};

using rt::testing::Shown;

// Mirrors six WebPages fields. The defaulted == compares whole pages; tests pass back the fileDate
// they read, since it depends on the file's time.
struct Page {
  std::string path, name, local, domain, title, fileDate;
  bool operator==(const Page&) const = default;
};

using Counts = std::array<long, 5>;  // links, scripts, forms, images, meta

// Each test runs in a temporary working directory, so the relative paths written here are the
// reader's local directories.
class ReadPagesTest : public dicttest::DictionaryTest {
 protected:
  rt::TestDriver driver;
  rt::Window* window = nullptr;

  // The clock is fixed so any time the reader stamps is the same on every run. readconfirmed is
  // cleared so every test starts with the confirmation still to be asked.
  void SetUp() override {
    DictionaryTest::SetUp();
    rt::setClockProvider([] {
      return rt::ClockReading{rt::dateFromYmd(2026, 12, 9), rt::timeFromHms(9, 5)};
    });
    readconfirmed.clear();
  }
  void TearDown() override {
    // A window left open is closed, and its threads are waited for, before the clock is restored
    // and the dictionary torn down.
    if (window && driver.isOpen(window)) driver.press(window, cClose);
    driver.waitForThreadsToEnd();
    rt::setClockProvider(nullptr);
    DictionaryTest::TearDown();
  }

  // Creates the parent directories first. Binary mode keeps each "\n" as written, and an empty
  // list leaves a zero-byte file.
  static void writePage(const std::string& name, const std::vector<std::string>& lines) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream out(name, std::ios::binary);
    for (const std::string& l : lines) out << l << "\n";
  }

  void open() {
    driver.start(readpages, 25000, "readpages");
    window = driver.waitForWindow("readpages");
    ASSERT_NE(window, nullptr);
  }

  // The first two steps by keys, from the focus the window opens with; Tab leaves "site".
  void typeDomainAndDirectory() {
    ASSERT_EQ(driver.focusedControl(), cDomain);
    ASSERT_TRUE(driver.typeKeys(kDomain));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    ASSERT_EQ(driver.focusedControl(), cLocalDir);
    ASSERT_TRUE(driver.typeKeys("site"));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  }

  // Types the three entries (a null one is left as it is), presses GO! and answers the boxes
  // in turn, then "OK" to any further one.
  std::vector<Shown> go(const char* domain, const char* dir, const char* sub = "",
                        std::vector<std::string> answers = {"Yes"}) {
    if (!window) open();
    for (const auto& [control, text] :
         {std::pair{cDomain, domain}, {cLocalDir, dir}, {cSubDir, sub}}) {
      // An empty string is still typed into its field; only a null leaves the field with what it
      // already held.
      if (text) {
        EXPECT_TRUE(driver.type(window, control, text));
      }
    }
    EXPECT_TRUE(driver.press(window, cGo));
    return rt::testing::answerBoxes(driver, answers, 300);
  }

  // Reads in record order, the order pages were stored, which the tests treat as the order they
  // were read.
  static std::vector<Page> pages() {
    std::vector<Page> out;
    EXPECT_EQ(WebPagesManager->TryOpen(), rt::Status::Ok);
    WebPages.setRecordOrder();
    while (WebPages.next())
      out.push_back({WEB.PAGEPATH.str(), WEB.PAGENAME.str(), WEB.LOCALPATH.str(),
                     WEB.DOMAINNAME.str(), WEB.HTMLPAGETITLE.str(), WEB.FILEDATETIME.str()});
    WebPagesManager->CloseFile();
    return out;
  }

  // The page's records in each detail file, found through the page-path keys.
  static Counts counts(const std::string& path) {
    const std::array<std::pair<rt::FileManager*, int>, 5> files = {{{WPLinksManager, WPL_PathName},
                                                                    {WPScriptsManager, WPS_PageNam},
                                                                    {WPFormManager, WPF_PageName},
                                                                    {WPIMGManager, WPI_PageName},
                                                                    {WPMetaManager, WPM_PagePath}}};
    Counts out{};
    for (std::size_t i = 0; i < files.size(); ++i) {
      rt::KeyedFile& f = *files[i].first->keyedFile();
      EXPECT_EQ(files[i].first->TryOpen(), rt::Status::Ok);
      const rt::FileDesc& d = f.desc();
      // The first component of the page-path key is the field compared. Every record in the file
      // is visited, and only those whose key field equals path are counted.
      const rt::FieldDesc& pf = d.fields[d.keys[files[i].second].components[0]];
      f.setKeyOrder(files[i].second);
      while (f.next())
        if (rt::clipView(static_cast<char*>(f.record()) + pf.offset, pf.size) == path) ++out[i];
      files[i].first->CloseFile();
    }
    return out;
  }

  static long domains() {
    EXPECT_EQ(DomainsManager->TryOpen(), rt::Status::Ok);
    const long n = static_cast<long>(Domains.records());
    DomainsManager->CloseFile();
    return n;
  }

  // Only the working directory itself is listed, so a page directory's own .txt files, such as
  // site/notes.txt, are not counted.
  std::vector<std::string> leftoverTextFiles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir()))
      if (e.path().extension() == ".txt") names.push_back(e.path().filename().string());
    return names;
  }

  // Runs `each` at every pass of the event loop while no box is shown, until the result goes.
  std::unique_ptr<QTimer> duringRun(std::function<void()> each) {
    // An interval of 0 fires on every pass of the event loop. The caller must keep the returned
    // timer alive, since destroying it stops the calls.
    auto timer = std::make_unique<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [this, each] {
      const QMessageBox* box = driver.messageBox();
      if (!box || !box->isVisible()) each();
    });
    timer->start(0);
    return timer;
  }

  static std::string web(const std::string& name) {
    return std::string("http://www.") + kDomain + "/" + name;
  }
};

const Shown kConfirm{"Reading Confirmation", "Are you sure you wish to read in the Web Pages?"};
const Shown kAdded{std::string(kDomain) + " Domain Added",
                   "Your domain has been added to the Domains file. |Please update the record "
                   "when returning to Tarnwick."};
const Shown kDone{"Parse HTML File", "HTML file read done."};

// Four pages are read; notes.txt is not one of them, and the empty page still is.
TEST_F(ReadPagesTest, ReadsEveryPageOfTheDirectoryInReverseOrder) {
  const std::string longName = "a-page-name-longer-than-twenty.htm";
  writePage("site/index.htm", kHome);
  writePage("site/b.html", {"<title>B</title>", "<a href=\"index.htm\">"});
  writePage("site/" + longName, {"<a href=\"b.html\">"});
  writePage("site/empty.htm", {});
  writePage("site/notes.txt", {"<a href=\"no.htm\">"});

  EXPECT_EQ(go(kDomain, "site"), (std::vector<Shown>{kConfirm, kAdded, kDone}));
  // Control 16 holds the window's step instructions.
  EXPECT_EQ(driver.text(window, 16),
            "Do steps 1, 2 & 4 for the main directory. Then add the subdirectories (step 3) as "
            "needed.");
  EXPECT_EQ(driver.text(window, cFileCount), "4");
  // The status names the last file read, which in reverse order is the long name.
  EXPECT_EQ(driver.text(window, cStatus), "site/" + longName + "  file reading done.");
  const std::vector<Page> read = pages();
  const std::string today = "12/09/26 9:05AM";
  ASSERT_EQ(read.size(), 4u);
  // Record order is the order read: the listing's last name first.
  const std::vector<std::string> paths = {read[0].path, read[1].path, read[2].path, read[3].path};
  EXPECT_EQ(paths, (std::vector<std::string>{web("index.htm"), web("empty.htm"), web("b.html"),
                                             web(longName)}));
  EXPECT_EQ(read[0], (Page{web("index.htm"), "index.htm", "site/index.htm", kDomain, "Tarn Walks",
                           read[0].fileDate}));
  // The page name keeps only the first 20 characters, while the local path keeps the whole name.
  EXPECT_EQ(read[3].name, longName.substr(0, 20));
  EXPECT_EQ(read[3].local, "site/" + longName);
  EXPECT_EQ(read[2].title, "B");
  EXPECT_EQ(read[1].title, "");  // the empty page is added all the same
  // Counts are links, scripts, forms, images, meta. The two-line meta counts as one, and b.html
  // and the long page each hold only their one link.
  EXPECT_EQ(counts(web("index.htm")), (Counts{2, 1, 1, 1, 2}));
  EXPECT_EQ(counts(web("b.html")), (Counts{1, 0, 0, 0, 0}));
  EXPECT_EQ(counts(web(longName)), (Counts{1, 0, 0, 0, 0}));
  EXPECT_EQ(domains(), 1);
  ASSERT_EQ(DomainsManager->TryOpen(), rt::Status::Ok);
  DOM.DOMAINNAME = kDomain;
  ASSERT_TRUE(Domains.get(DOM_name));
  // The added domain records the local directory typed and a web path built from the domain.
  EXPECT_EQ(DOM.DEFAULTLOCALDIR.str(), "site");
  EXPECT_EQ(DOM.DEFAULTWEBPATH.str(), std::string("http://www.") + kDomain);
  DomainsManager->CloseFile();

  // Every file the run opened is closed again, and no copy is left behind.
  for (rt::FileManager* m : {DomainsManager, WebPagesManager, WPLinksManager, WPScriptsManager,
                             WPFormManager, WPIMGManager, WPMetaManager, DOSManager, DOS1Manager})
    EXPECT_EQ(m->openCount(), 0) << m->label();
  EXPECT_TRUE(leftoverTextFiles().empty());
}

TEST_F(ReadPagesTest, SecondRunReplacesTheDetailsAndKeepsOnePagePerPath) {
  writePage("site/index.htm", kHome);
  writePage("site/empty.htm", {});
  ASSERT_EQ(go(kDomain, "site").size(), 3u);
  // An empty page file later leaves the stored record alone, and its details go.
  ASSERT_EQ(WebPagesManager->TryOpen(), rt::Status::Ok);
  // The empty page's date is overwritten, so a later run that rewrites the record would show
  // another value.
  WEB.PAGEPATH = web("empty.htm");
  ASSERT_TRUE(WebPages.get(WEB_Path));
  WEB.FILEDATETIME = "kept";
  ASSERT_TRUE(WebPages.put());
  WebPagesManager->CloseFile();
  writePage("site/index.htm", {"<TITLE>Again</TITLE>", "<a href=\"only.htm\">"});

  // Confirmed once per program run; the domain is known now.
  EXPECT_EQ(go(nullptr, nullptr, nullptr, {"OK"}), (std::vector<Shown>{kDone}));
  const std::vector<Page> read = pages();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].title, "Again");
  EXPECT_EQ(read[1].fileDate, "kept");
  // The rewritten index now has one link and nothing else, so the old details were replaced, not
  // added to.
  EXPECT_EQ(counts(web("index.htm")), (Counts{1, 0, 0, 0, 0}));
  EXPECT_EQ(domains(), 1);

  // Opened again the window starts blank; the known domain brings its directory.
  driver.press(window, cClose);
  driver.waitForThreadsToEnd();
  open();
  EXPECT_EQ(driver.text(window, cDomain), "");
  EXPECT_EQ(driver.text(window, cLocalDir), "");
  ASSERT_TRUE(driver.type(window, cDomain, kDomain));
  EXPECT_EQ(driver.text(window, cLocalDir), "site");
}

// The keyboard alone, as the steps on the window say: the fields that only show the run are
// passed over.
TEST_F(ReadPagesTest, TabTabSpaceFromTheLocalDirectoryPressesGo) {
  writePage("site/index.htm", kHome);
  open();
  ASSERT_NO_FATAL_FAILURE(typeDomainAndDirectory());
  // One more Tab after leaving "site" reaches GO!, and Space presses it. "No" answers the
  // confirmation, so nothing is read.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  EXPECT_EQ(driver.focusedControl(), cGo);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Space));
  ASSERT_TRUE(expectMessage(driver, kConfirm.caption, _, "No"));
  driver.pump();
  // Drawn apart from the fields that take typing.
  const QColor typed = window->control(cLocalDir)->palette().color(QPalette::Base);
  // Each progress field's base colour must differ from the typed local directory's.
  for (int shown : {cReading, cFileCount, cStatus, cCount})
    EXPECT_NE(window->control(shown)->palette().color(QPalette::Base), typed) << shown;
}

TEST_F(ReadPagesTest, TypingAfterTabReplacesTheDirectoryTheDomainBrought) {
  ASSERT_EQ(DomainsManager->TryOpen(), rt::Status::Ok);
  DOM.DOMAINNAME = kDomain;
  DOM.DEFAULTLOCALDIR = "site";
  // A domain record with its directory stored before the window opens.
  ASSERT_TRUE(Domains.add());
  DomainsManager->CloseFile();
  open();
  ASSERT_EQ(driver.focusedControl(), cDomain);
  ASSERT_TRUE(driver.typeKeys(kDomain));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
  // The directory arrives only after the domain is looked up, so the test polls for it.
  ASSERT_TRUE(driver.waitUntil([&] { return driver.text(window, cLocalDir) == "site"; }));
  ASSERT_EQ(driver.focusedControl(), cLocalDir);
  ASSERT_TRUE(driver.typeKeys("other"));
  // The typed text replaces "site" instead of being appended to it.
  EXPECT_EQ(driver.text(window, cLocalDir), "other");
}

TEST_F(ReadPagesTest, SubDirectoryPagesAreNamedAndFoundUnderIt) {
  writePage("site/index.htm", {"<a href=\"x.htm\">"});
  writePage("site/walks/fell.htm", {"<IMG SRC=\"/fell.jpg\">"});
  // With a subdirectory given, only the pages under it are read; site/index.htm is not stored.
  EXPECT_EQ(go(kDomain, "site", "walks"), (std::vector<Shown>{kConfirm, kAdded, kDone}));
  // After the run, the local directory field shows the directory joined to the subdirectory.
  EXPECT_EQ(driver.text(window, cLocalDir), "site/walks");
  const std::vector<Page> read = pages();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], (Page{web("walks/fell.htm"), "walks/fell.htm", "site/walks/fell.htm", kDomain,
                           "", read[0].fileDate}));
  EXPECT_EQ(counts(web("walks/fell.htm")), (Counts{0, 0, 0, 1, 0}));
  ASSERT_EQ(WPIMGManager->TryOpen(), rt::Status::Ok);
  WPIMG.setKeyOrder(WPI_PageName);
  ASSERT_TRUE(WPIMG.next());
  // The image's root-relative source is resolved under the page's subdirectory, giving
  // site/walks/fell.jpg.
  EXPECT_EQ(WPI.IMAGEPATH.str(), "site/walks/fell.jpg");
  WPIMGManager->CloseFile();
}

TEST_F(ReadPagesTest, RunsThatReadNothing) {
  writePage("bare/readme.txt", {"<a href=\"x.htm\">"});
  struct Case {
    const char* name;
    const char* domain;
    const char* dir;
    std::vector<std::string> answers;
    std::vector<Shown> shown;
    long domains;
  };
  // No domain is added by the first three cases: declining, a missing directory entry, or a
  // directory that does not exist. Only the last case adds one, which is why its expected count is
  // 1. The directory holding only a .txt file still adds the domain and reports done, with no
  // pages.
  const std::vector<Case> cases = {
      {"No to the confirmation", kDomain, "bare", {"No"}, {kConfirm}, 0},
      {"no directory",
       kDomain,
       "",
       {"Yes"},
       {kConfirm,
        {"ERROR:Need Data", "Cannot continue. Need both Domain Name and Local Directory Path."}},
       0},
      {"missing directory",
       kDomain,
       "gone",
       {"Yes"},
       {kConfirm, {"Huh?", "Cannot find that directory: gone"}},
       0},
      {"directory without pages", kDomain, "bare", {"Yes"}, {kConfirm, kAdded, kDone}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    readconfirmed.clear();
    EXPECT_EQ(go(c.domain, c.dir, "", c.answers), c.shown);
    EXPECT_EQ(domains(), c.domains);
    EXPECT_TRUE(pages().empty());
  }
}

TEST_F(ReadPagesTest, PageFileThatCannotBeOpenedLeavesItsPageAsItWas) {
  writePage("site/p.htm", kHome);
  writePage("site/q.htm", {"<meta name=\"a\" content=\"b\">", "<meta name=\"c\" content=\"d\">",
                           "<a href=\"x.htm\">"});
  // Page p and one link for it exist before the run, so the test can show they survive.
  ASSERT_EQ(WebPagesManager->TryOpen(), rt::Status::Ok);
  WEB.PAGEPATH = web("p.htm");
  WEB.HTMLPAGETITLE = "Stored before";
  ASSERT_TRUE(WebPages.add());
  WebPagesManager->CloseFile();
  ASSERT_EQ(WPLinksManager->TryOpen(), rt::Status::Ok);
  WPL.WEBPAGEPATHNAME = web("p.htm");
  WPL.WEBPAGELINK = "old.htm";
  ASSERT_TRUE(WPLinks.add());
  WPLinksManager->CloseFile();
  // p.htm goes once listed, while q.htm, read first, is being read.
  const auto gone = duringRun([] {
    if (htmlfilename.str() == "site/q.htm") std::filesystem::remove("site/p.htm");
  });

  const std::vector<Shown> said = go(kDomain, "site");
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[2].caption, kDone.caption);
  EXPECT_EQ(said[2].text.rfind("HTML file read ended: 2 files found, 1 page stored.|Not "
                               "stored:|site/p.htm: cannot be opened: ",
                               0),
            0u)
      << said[2].text;
  EXPECT_EQ(driver.text(window, cFileCount), "2");
  EXPECT_EQ(driver.text(window, cStatus).rfind("Cannot open site/p.htm", 0), 0u)
      << driver.text(window, cStatus);
  // p keeps its old link and title. q is stored with its one link and two metas.
  EXPECT_EQ(counts(web("p.htm")), (Counts{1, 0, 0, 0, 0}));
  EXPECT_EQ(counts(web("q.htm")), (Counts{1, 0, 0, 0, 2}));
  const std::vector<Page> read = pages();
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].title, "Stored before");
  EXPECT_EQ(read[1].path, web("q.htm"));
  EXPECT_TRUE(leftoverTextFiles().empty());
}

// Every file listed is stored or named with the reason it is not: a path longer than its
// 80-character field is not cut to that of another page or file, and a "\\" in a name is
// not taken as a separator.
TEST_F(ReadPagesTest, FilesWhosePathsTheFieldsCannotHoldAreNamedNotStored) {
  const std::string dir = "s" + std::string(70, 'd');  // "<dir>/" leaves 9 characters
  const std::string longName = "p" + std::string(55, 'n') + ".htm";
  for (const std::string name : {"ok.htm", "long-local.htm", "back\\slash.htm", longName.c_str()})
    writePage(dir + "/" + name, {"<TITLE>" + name + "</TITLE>"});

  const std::vector<Shown> said = go(kDomain, dir.c_str());
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[2],
            (Shown{"Parse HTML File",
                   "HTML file read ended: 4 files found, 1 page stored.|Not stored:|" + dir + "/" +
                       longName + ": its page path is longer than 80 characters|" + dir +
                       "/long-local.htm: its local path is longer than 80 characters|" + dir +
                       "/back\\slash.htm: its name holds a backslash, which a "
                       "path reads as a folder separator"}));
  // All four files count as found, though only one is stored.
  EXPECT_EQ(driver.text(window, cFileCount), "4");
  const std::vector<Page> read = pages();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].path, web("ok.htm"));
  EXPECT_EQ(read[0].local, dir + "/ok.htm");
  EXPECT_EQ(read[0].title, "ok.htm");
}

// The page-path key ignores case: of two names that differ only in it, one page is stored.
TEST_F(ReadPagesTest, NamesThatDifferOnlyInCaseAreOnePageAndTheOtherIsTold) {
  writePage("site/Walks.htm", {"<TITLE>W</TITLE>"});
  writePage("site/walks.htm", {"<TITLE>w</TITLE>"});
  const std::vector<Shown> said = go(kDomain, "site");
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(
      said[2].text.rfind("HTML file read ended: 2 files found, 1 page stored.|Not stored:|", 0), 0u)
      << said[2].text;
  // The refused name is reported with a reason containing " but for case". Which of the two names
  // is stored is not checked.
  EXPECT_NE(said[2].text.find(" but for case"), std::string::npos) << said[2].text;
  EXPECT_EQ(pages().size(), 1u);
}

// A group of pages whose commit fails is not stored, and the closing word says so.
TEST_F(ReadPagesTest, ARunWhosePagesWereNotStoredDoesNotSayItIsDone) {
  // Every commit is made to fail. The observer is removed right after the run so later reads
  // commit normally.
  struct FailingCommits : rt::CommitObserver {
    void reached(rt::CommitPoint) override {}
    bool failCommit() override { return true; }
  } failing;
  writePage("site/index.htm", kHome);
  writePage("site/q.htm", kHome);
  rt::setCommitObserver(&failing);
  const std::vector<Shown> said = go(kDomain, "site");
  rt::setCommitObserver(nullptr);
  ASSERT_EQ(said.size(), 3u);
  // q.htm, read first, is named first; index.htm follows it.
  EXPECT_EQ(said[2].text.rfind("HTML file read ended: 2 files found, 0 pages stored.|Not "
                               "stored:|site/q.htm: not stored: ",
                               0),
            0u)
      << said[2].text;
  EXPECT_NE(said[2].text.find("|site/index.htm: not stored: "), std::string::npos) << said[2].text;
  EXPECT_TRUE(pages().empty());
}

// While a run reads, the window takes no input and shows it; after it, the focus is on Close.
TEST_F(ReadPagesTest, TheWindowIsDisabledWhileARunReads) {
  for (const char* name : {"a.htm", "b.htm", "c.htm"})
    writePage(std::string("site/") + name, kHome);
  // Every control that takes input, GO!, OK, Close and Help among them, must be disabled whenever
  // the timer samples during reading.
  constexpr int inputs[] = {cDomain, cLocalDir, cSubDir, cGo, cOk, cClose, cHelp};
  int sampled = 0;
  std::vector<int> live;
  open();
  const auto watch = duringRun([&] {
    // htmlfilename is non-blank only while a file is being read, so samples taken before typing or
    // after the run are skipped.
    if (htmlfilename.blank()) return;
    ++sampled;
    for (int c : inputs)
      if (window->enabled(c)) live.push_back(c);
  });
  ASSERT_NO_FATAL_FAILURE(typeDomainAndDirectory());
  // Null entries keep what was typed by keys. The run ends with three boxes, and all the controls
  // are enabled again.
  ASSERT_EQ(go(nullptr, nullptr, nullptr).size(), 3u);
  EXPECT_GT(sampled, 0);
  EXPECT_TRUE(live.empty()) << "first enabled while reading: " << (live.empty() ? 0 : live[0]);
  for (int c : inputs) EXPECT_TRUE(window->enabled(c)) << c;
  EXPECT_EQ(pages().size(), 3u);
  ASSERT_EQ(driver.focusedControl(), cClose);
  // Focus rests on Close, so Space closes the window.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Space));
  EXPECT_TRUE(driver.waitForClose("readpages"));
}

// The lock probe of the data tests, built beside this program, as another program asking to
// write one file: 0 when it may, 1 when it is refused.
int otherProgramWrites(const std::string& diskName) {
  // The probe sits beside this test program's own executable, located through /proc/self/exe.
  const auto probe =
      std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tw_data_lock_probe";
  EXPECT_TRUE(std::filesystem::exists(probe));
  const int status =
      std::system((probe.string() + " lock " + diskName + " </dev/null >/dev/null").c_str());
  // A probe killed by a signal returns -1, which matches neither 0 nor 1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ReadPagesTest, AnotherProgramMayWriteTheFilesExceptWhileARunWorks) {
  const std::vector<std::string> files = {"DOMAINS", "WEBPAGES", "WPLINKS", "WPSCRIPT",
                                          "WPFORM",  "WPIMG",    "WPMETA"};
  writePage("site/index.htm", kHome);
  open();
  ASSERT_TRUE(driver.type(window, cDomain, kDomain));
  ASSERT_TRUE(driver.type(window, cLocalDir, "site"));
  // Typing the domain looks it up but does not keep DOMAINS held.
  EXPECT_EQ(otherProgramWrites("DOMAINS"), 0);  // looked up when the domain was typed
  ASSERT_TRUE(driver.press(window, cGo));
  for (const Shown& expected : {kConfirm, kAdded, kDone}) {
    QMessageBox* box = driver.waitForMessageBox(20000);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(driver.messageText(box), expected.text);
    // While the added-domain box is up, the run is still working: all seven files are held and the
    // status shows old data being cleared.
    if (expected.text == kAdded.text) {  // the run is working: the files it writes are held
      for (const std::string& f : files) EXPECT_EQ(otherProgramWrites(f), 1) << f;
      EXPECT_EQ(driver.text(window, cStatus),
                "Clearing old HTML data before reading in new data. Please be patient.");
      EXPECT_EQ(driver.text(window, cCount), "2");
    }
    // "Yes" goes to the confirmation and "OK" to the other two boxes.
    EXPECT_TRUE(driver.answer(expected.text == kConfirm.text ? "Yes" : "OK"));
    driver.pump();
  }
  // Once the run ends, every file can be written by another program again.
  for (const std::string& f : files) EXPECT_EQ(otherProgramWrites(f), 0) << f;
}

TEST_F(ReadPagesTest, AFileAnotherProgramHoldsStopsTheRunBeforeAnythingIsWritten) {
  writePage("site/index.htm", kHome);
  writePage("site/second.htm", kHome);
  // The file is created and then closed here, so the other program has a file to hold.
  ASSERT_EQ(WPLinksManager->TryOpen(), rt::Status::Ok);  // made, so the other program can hold it
  WPLinksManager->CloseFile();
  rt::testing::OtherProgram other({"WPLINKS"}, "lock");
  ASSERT_TRUE(other.holding());
  // The message log is cleared so only this run's messages are counted.
  shown().clear();
  EXPECT_EQ(go(kDomain, "site"), (std::vector<Shown>{kConfirm}));  // no "read done"
  // One refusal naming the file, never one per page.
  ASSERT_EQ(shown().messages.size(), 1u);
  EXPECT_EQ(shown().messages[0].id, rt::MessageId::AccessDenied);
  EXPECT_NE(shown().messages[0].text.find("WPLinks"), std::string::npos)
      << shown().messages[0].text;
  EXPECT_EQ(domains(), 0);
  EXPECT_TRUE(pages().empty());
}

// The files the other program holds are all named in one box, which says nothing was read.
TEST_F(ReadPagesTest, EveryFileAnotherProgramHoldsIsNamedOnce) {
  writePage("site/index.htm", kHome);
  for (rt::FileManager* m : {DomainsManager, WebPagesManager, WPMetaManager}) {
    ASSERT_EQ(m->TryOpen(), rt::Status::Ok);  // made, so the other program can hold it
    m->CloseFile();
  }
  rt::testing::OtherProgram other({"DOMAINS", "WEBPAGES", "WPMETA"}, "lock");
  ASSERT_TRUE(other.holding());
  shown().clear();
  // The run stops right after the confirmation, and the one refusal names all three held files in
  // file order. No domain or page is written.
  EXPECT_EQ(go(kDomain, "site"), (std::vector<Shown>{kConfirm}));
  ASSERT_EQ(shown().messages.size(), 1u);
  EXPECT_EQ(shown().messages[0].id, rt::MessageId::AccessDenied);
  EXPECT_EQ(shown().messages[0].text,
            "In use by another program: Domains, WebPages, WPMeta.|The pages were not read; "
            "nothing was changed.|Close them in the other program, then try again.");
  EXPECT_EQ(driver.text(window, cStatus),
            "The pages were not read (Domains, WebPages, WPMeta: In use by another program).");
  EXPECT_EQ(domains(), 0);
  EXPECT_TRUE(pages().empty());
}

// The reader and the page form's parser store the same details for the same files.
TEST_F(ReadPagesTest, DetailCountsEqualThoseOfThePageParser) {
  // Adds a line with 300 characters before a link and an image, then a script spread over 50
  // lines. meta.htm holds a meta with empty content and one left unfinished.
  std::vector<std::string> mixed = kHome;
  mixed.push_back(std::string(300, 'x') + "<a href=\"far.htm\"><IMG SRC=\"far.gif\">");
  mixed.push_back("<SCRIPT>");
  for (int i = 0; i < 50; ++i) mixed.push_back("s(" + std::to_string(i) + ");");
  writePage("site/index.htm", kHome);
  writePage("site/mixed.htm", mixed);
  writePage("site/meta.htm", {"<meta name=\"a\" content=\"\">", "<meta name=\"b\"", "<p>"});
  ASSERT_EQ(go(kDomain, "site").size(), 3u);
  driver.press(window, cClose);
  driver.waitForThreadsToEnd();
  // window is cleared after closing, so TearDown does not press Close on a window that is gone.
  window = nullptr;

  for (const char* name : {"index.htm", "mixed.htm", "meta.htm"}) {
    SCOPED_TRACE(name);
    const Counts read = counts(web(name));
    // Each page must have stored some detail, so the comparison below does not pass on two empty
    // counts.
    EXPECT_NE(read, Counts{});
    ASSERT_EQ(WebPagesManager->TryOpen(), rt::Status::Ok);
    WEB.PAGEPATH = web(name);
    // The page is loaded into WEB before the parser runs, so the parser reads the same file again.
    ASSERT_TRUE(WebPages.get(WEB_Path));
    WebPagesManager->CloseFile();
    driver.start([] { ParseHtmlFile(); });
    // The parser's two boxes are answered "Yes" and then "OK", and its thread is waited for before
    // counting.
    for (const char* answer : {"Yes", "OK"}) {
      ASSERT_NE(driver.waitForMessageBox(20000), nullptr);
      driver.answer(answer);
      driver.pump();
    }
    driver.waitForThreadsToEnd();
    EXPECT_EQ(counts(web(name)), read);
  }
}

}  // namespace
