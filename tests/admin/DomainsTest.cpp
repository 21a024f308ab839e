// The domain browse and form over real files: cost totals, the local directory, shell
// addresses, drop lists, refused duplicates, cascade deletes, layouts and the locator.
#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <cstring>

#include "admin/Domains.h"
#include "common/Procedures.h"
#include "runtime/data/CommitObserver.h"
#include "runtime/text/Dates.h"
#include "runtime/ui/IniAccess.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TableControls.h"
#include "tests/support/TestHelpers.h"

using rt::testing::expectMessage;
using rt::testing::trimmed;
using ::testing::_;
using ::testing::AllOf;
using ::testing::HasSubstr;

namespace domaintest {
namespace {

// Control lookups for each window; a label or field name gives the control number that the driver
// and the window calls take.
const tabletest::Controls browse{"BrowseDomains"}, form{"UpdateDomains"};
const tabletest::Controls registrars{"BrowseRegistrars"}, registrar{"UpdateRegistrars"};

// The browse's layout as designed, which a first close stores under both the ORIG and USER keys.
// Its first three characters are the first column's width, which the layout test replaces.
constexpr char kDesign[] =
    "142L(2)|M~Domain Name~@s50@49R(2)|M~Date Started~C(0)@D2@51R(2)|M~Renewal "
    "Date~C(0)@D2@80L(2)|M~Registrar~@s40@80L(2)|M~Reg Login~@s20@80L(2)|M~Reg Login "
    "Pwd~@s20@44D(12)|M~Fee Paid~C(0)@n10.2@80L(2)|M~Owner Name~@s40@80L(2)|M~Contact "
    "Person~@s20@";

// The highlighted row of the browse's list, from 1 (0: none).
int highlighted(rt::Window* w) {
  // Qt rows count from 0; adding 1 gives the row numbering that driver.cell and highlight use.
  const QModelIndex i = w->listView(browse.list())->currentIndex();
  return i.isValid() ? i.row() + 1 : 0;
}

// Highlights a row without acting on it (a double click would change it).
void highlight(rt::Window* w, int row) {
  QAbstractItemView* v = w->listView(browse.list());
  // Setting the current index moves the highlight without any activation, so no form opens.
  v->setCurrentIndex(v->model()->index(row - 1, 0));
}

// money(1200) is 12.00: Decimal holds hundredths.
rt::Decimal money(std::int32_t hundredths) {
  return rt::Decimal{hundredths};
}

class DomainsTest : public WindowsTest {
 protected:
  // Opens the form on an existing domain, as the browse does with the highlighted row.
  rt::Window* change(std::string_view name) {
    // The relation's files are opened before the form, and holding records whether that worked, so
    // release closes only what was opened. Setting the key in the DOM buffer and calling get loads
    // that record into DOM, which the form then opens on, as when the browse opens it on a row.
    holding = DomainsRelations->OpenFiles() == rt::Status::Ok;
    DOM.DOMAINNAME = name;
    EXPECT_TRUE(Domains.get(DOM_name)) << name;
    return open(&UpdateDomains, "UpdateDomains", rt::Request::Change);
  }
  rt::Window* insert() { return open(&UpdateDomains, "UpdateDomains", rt::Request::Insert); }
  // Tests call this before reading records back; TearDown calls it again, and because holding is
  // reset it closes nothing the second time.
  void release() {
    if (holding) DomainsRelations->CloseFiles();
    holding = false;
  }
  void TearDown() override {
    release();
    WindowsTest::TearDown();
  }

  bool holding = false;
};

TEST_F(DomainsTest, AnyCostFieldRecomputesBothTotals) {
  addRecords<DomainsRecord>(DomainsDesc(), {[](DomainsRecord& r) {
                              r.DOMAINNAME = "costs.com";
                              r.FEEPAID = money(1200);
                              r.INITIALDESIGNCOST = money(10000);
                              r.HOSTMOCOST = money(995);
                              r.DESIGNMOCOST = money(5);
                              r.NONMONTHTOTAL = money(1);  // stale totals
                              r.MONTHLYTOTAL = money(2);
                            }});
  rt::Window* w = change("costs.com");
  ASSERT_TRUE(w);
  // Stored totals stand until a cost is accepted.
  EXPECT_EQ(trimmed(w->text(form("DOM:NONMONTHTOTAL"))), "0.01");
  EXPECT_EQ(trimmed(w->text(form("DOM:MONTHLYTOTAL"))), "0.02");

  // Each cost typed refreshes both totals, a monthly one the one-time total as well; a
  // total typed by hand is replaced by the sum when it is left.
  const struct {
    int control;
    const char* typed;
    const char* nonMonthly;
    const char* monthly;
  } steps[] = {{form("DOM:HOSTMOCOST"), "20.00", "112.00", "20.05"},
               {form("DOM:INITIALDESIGNCOST"), "-50.50", "-38.50", "20.05"},
               {form("DOM:DESIGNMOCOST"), "1,000.00", "-38.50", "1,020.00"},
               {form("DOM:NONMONTHTOTAL"), "999.99", "-38.50", "1,020.00"},
               {form("DOM:MONTHLYTOTAL"), "5", "-38.50", "1,020.00"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.typed);
    ASSERT_TRUE(driver.type(w, s.control, s.typed));
    driver.pump();
    EXPECT_EQ(trimmed(w->text(form("DOM:NONMONTHTOTAL"))), s.nonMonthly);
    EXPECT_EQ(trimmed(w->text(form("DOM:MONTHLYTOTAL"))), s.monthly);
  }

  ASSERT_TRUE(driver.press(w, form("OK")));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  release();
  const auto recs = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 1u);
  // Stored in hundredths: -38.50 as -3850 and 1,020.00 as 102000.
  EXPECT_EQ(recs[0].NONMONTHTOTAL.hundredths, -3850);
  EXPECT_EQ(recs[0].MONTHLYTOTAL.hundredths, 102000);
}

// The function returns an empty optional rather than a sum that would not fit. The one-time total
// is 15.00 + 0.07 + 0.08 = 15.15; the monthly total is 1.00 + 2.00 + 3.00 + 4.00 + 5.00 + 6.00 =
// 21.00.
TEST(DomainCostTotalsTest, SumsOneTimeAndMonthlyCostsApartAndRefusesOverflow) {
  DomainsRecord r{};
  r.FEEPAID = money(1500);
  EXPECT_EQ(DomainCostTotals(r)->nonMonthly.hundredths, 1500);
  EXPECT_EQ(DomainCostTotals(r)->monthly.hundredths, 0);
  r.ECOMMOCOST = money(100);
  r.ADVERTISINGMOCOST = money(200);
  r.ADDLMOCOST = money(300);
  r.BANKCHGSMOCOST = money(400);
  r.SERVICEMOCOST = money(500);
  r.PROGRAMMOCOST = money(600);
  r.MISCSETUPCOSTS = money(7);
  r.INITPROGRAMCOST = money(8);
  EXPECT_EQ(DomainCostTotals(r)->nonMonthly.hundredths, 1515);
  EXPECT_EQ(DomainCostTotals(r)->monthly.hundredths, 2100);
  // Two costs at the top of the range do not fit one total: no wrapped value.
  r.HOSTMOCOST = money(rt::Decimal::kMax);
  EXPECT_FALSE(DomainCostTotals(r).has_value());
  r = DomainsRecord{};
  // Overflow is checked in the negative direction too: -kMax minus 1.00 is below the range.
  r.HOSTMOCOST = money(-rt::Decimal::kMax);
  r.ECOMMOCOST = money(-100);
  EXPECT_FALSE(DomainCostTotals(r).has_value());
}

// 90,000.00 already in HOSTMOCOST and MONTHLYTOTAL, plus 50,000.00 typed, would give 140,000.00.
// That is more than the total field holds, so the message shows and the total keeps 90,000.00.
TEST_F(DomainsTest, ATotalBeyondItsFieldIsRefusedWithAMessage) {
  addRecords<DomainsRecord>(DomainsDesc(), {[](DomainsRecord& r) {
                              r.DOMAINNAME = "big.com";
                              r.HOSTMOCOST = money(9000000);
                              r.MONTHLYTOTAL = money(9000000);
                            }});
  rt::Window* w = change("big.com");
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, form("DOM:DESIGNMOCOST"), "50,000.00"));
  ASSERT_TRUE(expectMessage(driver, "Domain Data Error", _, rt::button::Ok));
  driver.pump();
  EXPECT_EQ(trimmed(w->text(form("DOM:MONTHLYTOTAL"))), "90,000.00");

  // OK is refused while the total cannot hold the sum: nothing stored with a stale total.
  driver.activate(w);
  ASSERT_TRUE(driver.press(w, form("OK")));
  ASSERT_TRUE(expectMessage(driver, "Domain Data Error", _, rt::button::Ok));
  driver.pump();
  EXPECT_TRUE(driver.isOpen(w));
  driver.activate(w);
  // The focus goes back to the cost that made the sum too big.
  EXPECT_EQ(w->focusedControl(), form("DOM:DESIGNMOCOST"));
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  release();
  const auto recs = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 1u);
  // Cancel after the refusals stores nothing: the design cost is still 0 and the total is as it
  // was added.
  EXPECT_EQ(recs[0].DESIGNMOCOST.hundredths, 0);
  EXPECT_EQ(recs[0].MONTHLYTOTAL.hundredths, 9000000);
}

// A refused entry keeps the user's text and the focus, and says what it takes, however
// the form is redrawn meanwhile (another tab shown, the totals recomputed).
TEST_F(DomainsTest, RefusedInputStaysWithItsMessage) {
  addRecords<DomainsRecord>(DomainsDesc(), {[](DomainsRecord& r) {
                              r.DOMAINNAME = "typo.com";
                              r.RENEWALDATE = rt::dateFromYmd(2026, 3, 1);
                              r.HOSTMOCOST = money(995);
                            }});
  rt::Window* w = change("typo.com");
  ASSERT_TRUE(w);
  auto* bar = w->widget()->findChild<QStatusBar*>();
  ASSERT_NE(bar, nullptr);
  // The hints that the status bar and the refusal tip show for each kind of refused entry.
  const std::string date = "Enter a date as MM/DD/YYYY", number = "Enter a number up to 99,999.99";
  const struct {
    int control;
    const char* typed;
    const std::string& says;
    // 0 means the next action is switching to tab 3; otherwise it is the control a valid cost is
    // typed into, so the totals are recomputed.
    int redraw;  // what the user does next: another tab, or another cost accepted
  } cases[] = {
      {form("DOM:RENEWALDATE"), "02/31/2026", date, 0},
      {form("DOM:RENEWALDATE"), "00/00/0000", date, 0},
      {form("DOM:RENEWALDATE"), "abc", date, 0},
      {form("DOM:HOSTMOCOST"), "123456789", number, form("DOM:DESIGNMOCOST")},
      {form("DOM:HOSTMOCOST"), "999,999.99", number,
       0},  // the picture shows it; DECIMAL cannot hold it
  };
  // The focus put into the field; then as a user: its text replaced, Tab to leave it.
  auto typeInto = [&](int control, const char* text) {
    // The text is replaced with Ctrl+A and then typed; leaving with Tab is what makes the field
    // check its entry.
    w->selectControl(control);
    ASSERT_EQ(driver.focusedControl(), control);
    ASSERT_TRUE(driver.hitKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(driver.typeKeys(text));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    driver.pump();
  };
  driver.activate(w);
  for (const auto& c : cases) {
    typeInto(c.control, c.typed);
    EXPECT_EQ(w->focusedControl(), c.control) << c.typed;
    EXPECT_EQ(bar->currentMessage().toStdString(), c.says) << c.typed;
    auto* tip = w->widget()->findChild<QLabel*>("refusalTip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->isVisible()) << c.typed;
    EXPECT_EQ(tip->text().toStdString(), c.says) << c.typed;
    if (c.redraw)
      typeInto(c.redraw, "1.00");
    else
      ASSERT_TRUE(driver.selectTab(w, form.sheet(), 3));
    driver.pump();
    // Whatever redraw came between, the refused text is still there as typed.
    EXPECT_EQ(trimmed(w->text(c.control)), c.typed);
  }
  // 9.95 stored plus the 1.00 typed into DESIGNMOCOST; the refused HOSTMOCOST entries never
  // counted.
  EXPECT_EQ(trimmed(w->text(form("DOM:MONTHLYTOTAL"))), "10.95");
  // Mended, the field is taken and shows as its picture does.
  typeInto(form("DOM:HOSTMOCOST"), "12");
  EXPECT_EQ(trimmed(w->text(form("DOM:HOSTMOCOST"))), "12.00");
  EXPECT_FALSE(w->widget()->findChild<QLabel*>("refusalTip")->isVisible());
  EXPECT_EQ(trimmed(w->text(form("DOM:MONTHLYTOTAL"))), "13.00");
  // OK goes back to a field still refused.
  ASSERT_TRUE(driver.press(w, form("OK")));
  EXPECT_TRUE(driver.isOpen(w));
  // The date field is still refused and holds "abc", the last text typed into it, so OK returns
  // the focus there.
  EXPECT_EQ(w->focusedControl(), form("DOM:RENEWALDATE"));
  EXPECT_EQ(trimmed(w->text(form("DOM:RENEWALDATE"))), "abc");
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  release();
  // Cancel leaves the stored renewal date as it was added.
  EXPECT_EQ(readRecords<DomainsRecord>(DomainsDesc())[0].RENEWALDATE, rt::dateFromYmd(2026, 3, 1));
}

// Only a name that is exactly "1" is taken as the placeholder and blanked; "10" shows as stored.
TEST_F(DomainsTest, APlaceholderNameOfOneIsBlankedWhenTheFormOpens) {
  addDomain("1");
  addDomain("10");
  rt::Window* w = change("1");
  ASSERT_TRUE(w);
  EXPECT_EQ(trimmed(w->text(form("DOM:DOMAINNAME"))), "");
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  release();
  w = change("10");
  ASSERT_TRUE(w);
  EXPECT_EQ(trimmed(w->text(form("DOM:DOMAINNAME"))), "10");
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
}

// Leaving the local directory field with a path that does not exist asks whether to create it. No
// keeps the text and the focus in the field; Yes creates the directory.
TEST_F(DomainsTest, AMissingLocalDirectoryIsAskedAboutAndCreatedOnYes) {
  addDomain("site.com");
  const std::string existing = dir.path().toStdString();
  const std::string fresh = existing + "/html";
  rt::Window* w = change("site.com");
  ASSERT_TRUE(w);

  // An existing directory raises nothing.
  ASSERT_TRUE(driver.type(w, form("DOM:DEFAULTLOCALDIR"), existing));
  driver.pump();
  EXPECT_EQ(driver.messageBox(), nullptr);

  // No: the field keeps the value and has the focus again.
  ASSERT_TRUE(driver.type(w, form("DOM:DEFAULTLOCALDIR"), fresh));
  // The expected text, given verbatim with "||" where the message breaks its lines.
  ASSERT_TRUE(expectMessage(driver, "Data Warning",
                            "The directory entered, does not exist.||\"" + fresh +
                                "\"||Do you wish to create it (only 1 level deep)?",
                            rt::button::No));
  driver.pump();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(fresh)));
  driver.activate(w);  // offscreen, the box took the activation with it
  EXPECT_EQ(w->focusedControl(), form("DOM:DEFAULTLOCALDIR"));
  EXPECT_EQ(trimmed(w->text(form("DOM:DEFAULTLOCALDIR"))), fresh);

  // Yes creates it.
  ASSERT_TRUE(driver.type(w, form("DOM:DEFAULTLOCALDIR"), fresh));
  ASSERT_TRUE(expectMessage(driver, "Data Warning", _, rt::button::Yes));
  driver.pump();
  EXPECT_TRUE(QFileInfo(QString::fromStdString(fresh)).isDir());
  EXPECT_EQ(driver.messageBox(), nullptr);
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
}

// Creation goes only one level deep. With two missing parents, Yes is followed by a second warning
// naming the path, the focus returns to the field, and nothing is created.
TEST_F(DomainsTest, AFailedDirectoryCreationIsReportedAndReturnsToTheField) {
  addDomain("site.com");
  const std::string deep = dir.path().toStdString() + "/no/such/level";
  rt::Window* w = change("site.com");
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, form("DOM:DEFAULTLOCALDIR"), deep));
  ASSERT_TRUE(expectMessage(driver, "Data Warning", _, rt::button::Yes));
  ASSERT_TRUE(expectMessage(driver, "Data Warning",
                            AllOf(HasSubstr("could not be created"), HasSubstr(deep)),
                            rt::button::Ok));
  driver.pump();
  driver.activate(w);  // offscreen, the box took the activation with it
  EXPECT_EQ(w->focusedControl(), form("DOM:DEFAULTLOCALDIR"));
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(deep)));
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
}

TEST_F(DomainsTest, WebAndMailButtonsHandTheirAddressesToTheShell) {
  addDomain("site.com");
  rt::Window* w = change("site.com");
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, form("DOM:IPPRIMARYADDRESS"), "192.168.1.20"));
  ASSERT_TRUE(driver.press(w, form.shell("DOM:IPPRIMARYADDRESS")));
  driver.pump();
  // The account of the row, never its forward.
  ASSERT_TRUE(driver.type(w, form("DOM:EMAILACCT0"), "info@site.com"));
  ASSERT_TRUE(driver.type(w, form("DOM:FORWARD0"), "me@home.net"));
  ASSERT_TRUE(driver.press(w, form.shell("DOM:EMAILACCT0")));
  driver.pump();
  // Nothing is tested before the call: an empty address still goes out.
  ASSERT_TRUE(driver.press(w, form.shell("DOM:IPSECONDARYADDRESS")));
  driver.pump();
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[0], rt::shellUrl("http://www.192.168.1.20"));
  EXPECT_EQ(opened[0].toString().toStdString(), "http://www.192.168.1.20");
  EXPECT_EQ(opened[1], rt::shellUrl("mailto:info@site.com"));
  EXPECT_EQ(opened[2], rt::shellUrl("http://www."));
  driver.press(w, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
}

// The host name is 50 characters, and the domain's HOST field keeps the first 40.
TEST_F(DomainsTest, AChosenHostNameIsCutToTheDomainsField) {
  const std::string longName(50, 'h');
  addRecords<HostsRecord>(HostsDesc(), {[&](HostsRecord& r) { r.HOSTNAME = longName; }});
  addDomain("site.com");
  rt::Window* w = change("site.com");
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.choose(w, form.dropList("DOM:HOST"), 1));
  driver.pump();
  ASSERT_TRUE(driver.press(w, form("OK")));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  release();
  const auto recs = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].HOST.str(), longName.substr(0, 40));
}

// Names are compared without case, so "ALPHA.COM" is refused against "alpha.com". The duplicate is
// reported through the default reporter and the form stays open, in insert mode.
TEST_F(DomainsTest, ADuplicateNameIsRefusedAndTheFormStaysOpen) {
  addDomain("alpha.com");
  rt::Window* w = insert();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title(), "Record will be added");
  ASSERT_TRUE(driver.type(w, form("DOM:DOMAINNAME"), "ALPHA.COM"));
  ASSERT_TRUE(driver.press(w, form("OK")));
  driver.pump();
  EXPECT_TRUE(driver.isOpen(w));
  EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::DuplicateKey));
  ASSERT_TRUE(driver.press(w, form("Cancel")));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  const auto recs = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].DOMAINNAME.str(), "alpha.com");
}

// Whether Cancel or the close box ends an Insert, the count stays at one each time. After one real
// insert, no record is named "1" or left blank.
TEST_F(DomainsTest, CancelledInsertsLeaveNoPlaceholderBehind) {
  addDomain("alpha.com");
  for (int round = 0; round < 3; ++round) {
    rt::Window* w = insert();
    ASSERT_TRUE(w);
    EXPECT_EQ(trimmed(w->text(form("DOM:DOMAINNAME"))), "");
    if (round == 2)
      driver.close(w);  // the close box as well as Cancel
    else
      ASSERT_TRUE(driver.press(w, form("Cancel")));
    ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
    EXPECT_EQ(readRecords<DomainsRecord>(DomainsDesc()).size(), 1u) << round;
  }
  rt::Window* w = insert();
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.type(w, form("DOM:DOMAINNAME"), "beta.com"));
  ASSERT_TRUE(driver.press(w, form("OK")));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  const auto recs = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 2u);
  for (const DomainsRecord& r : recs) {
    EXPECT_NE(r.DOMAINNAME.str(), "1");
    EXPECT_NE(r.DOMAINNAME.str(), "");
  }
}

// Every key leaves blank names out: such a record could never be listed again.
TEST_F(DomainsTest, BlankNameIsRefusedAtOkAndNothingIsStored) {
  addDomain("kept.com");
  for (const bool inserting : {true, false}) {
    SCOPED_TRACE(inserting ? "insert" : "change");
    rt::Window* w = inserting ? insert() : change("kept.com");
    ASSERT_TRUE(w);
    ASSERT_TRUE(driver.type(w, form("DOM:DOMAINNAME"), "   "));
    ASSERT_TRUE(driver.type(w, form("DOM:IPPRIMARYADDRESS"), "10.0.0.1"));
    ASSERT_TRUE(driver.press(w, form("OK")));
    ASSERT_TRUE(expectMessage(driver, _, "Domain Name is required.", rt::button::Ok));
    driver.pump();
    EXPECT_TRUE(driver.isOpen(w));
    driver.activate(w);  // offscreen, the box took the activation with it
    EXPECT_EQ(w->focusedControl(), form("DOM:DOMAINNAME"));
    ASSERT_TRUE(driver.press(w, form("Cancel")));
    ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
    release();
    const auto recs = readRecords<DomainsRecord>(DomainsDesc());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].DOMAINNAME.str(), "kept.com");
    EXPECT_EQ(recs[0].IPPRIMARYADDRESS.str(), "");
  }
}

// ---- the browse ----

TEST_F(DomainsTest, DeletingADomainFromTheBrowseDeletesItsPages) {
  // The cascade matches page domains without case, so "A.COM"'s page goes with "a.com"'s and only
  // b.com's page is left.
  addDomain("a.com");
  addDomain("b.com");
  addRecords<WebPagesRecord>(
      WebPagesDesc(),
      {[](WebPagesRecord& r) { r.DOMAINNAME = "a.com", r.PAGENAME = "index", r.PAGEPATH = "a/i"; },
       [](WebPagesRecord& r) { r.DOMAINNAME = "A.COM", r.PAGENAME = "about", r.PAGEPATH = "a/b"; },
       [](WebPagesRecord& r) {
         r.DOMAINNAME = "b.com", r.PAGENAME = "index", r.PAGEPATH = "b/i";
       }});
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  ASSERT_EQ(driver.rowCount(w, browse.list()), 2);
  highlight(w, 1);
  ASSERT_TRUE(driver.press(w, browse("&Delete")));
  driver.pump();
  EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::ConfirmDelete));
  // The list is refreshed after the delete finishes, so the test polls for it.
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(w, browse.list()) == 1; }));
  EXPECT_EQ(driver.cell(w, browse.list(), 1), "b.com");
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  const auto pages = readRecords<WebPagesRecord>(WebPagesDesc());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].DOMAINNAME.str(), "b.com");
}

// A domain of some thousand pages: while its cascade works, the browse takes no input and
// tells how far it is; afterwards it is as it was.
TEST_F(DomainsTest, DeletingADomainOfManyPagesShowsTheBrowseBusy) {
  // 3000 pages, each with one meta record tied to it by its path, make the delete long enough to
  // watch.
  constexpr int kPages = 3000;
  addDomain("a.com");
  addDomain("b.com");
  std::vector<std::function<void(WebPagesRecord&)>> pages;
  std::vector<std::function<void(WPMetaRecord&)>> metas;
  for (int i = 0; i < kPages; ++i) {
    const std::string path = "http://www.a.com/p" + std::to_string(i) + ".htm";
    pages.push_back([i, path](WebPagesRecord& r) {
      r.DOMAINNAME = "a.com", r.PAGENAME = "p" + std::to_string(i), r.PAGEPATH = path;
    });
    metas.push_back([path](WPMetaRecord& r) { r.WEBPAGEPATH = path, r.METANAME = "m"; });
  }
  addRecords<WebPagesRecord>(WebPagesDesc(), pages);
  addRecords<WPMetaRecord>(WPMetaDesc(), metas);
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  auto* bar = w->widget()->findChild<QStatusBar*>();
  ASSERT_NE(bar, nullptr);
  // The change's commit begins once every record is deleted in it.
  struct AtCommit : rt::CommitObserver {
    rt::Window* w;
    QStatusBar* bar;
    std::vector<std::pair<bool, std::string>> seen;  // Delete enabled, status bar
    // Called at each commit point; only the start of a change is recorded, with what Delete and
    // the status bar show at that moment.
    void reached(rt::CommitPoint p) override {
      if (p == rt::CommitPoint::ChangeBegun)
        seen.emplace_back(w->enabled(browse("&Delete")), bar->currentMessage().toStdString());
    }
    // Returning false lets every commit go through.
    bool failCommit() override { return false; }
  } atCommit;
  atCommit.w = w;
  atCommit.bar = bar;
  rt::setCommitObserver(&atCommit);
  highlight(w, 1);
  ASSERT_TRUE(driver.press(w, browse("&Delete")));
  // Up to 60 seconds, for a cascade over 6000 records.
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(w, browse.list()) == 1; }, 60000));
  rt::setCommitObserver(nullptr);
  // A single begun change means the whole cascade was committed as one.
  ASSERT_EQ(atCommit.seen.size(), 1u);
  EXPECT_FALSE(atCommit.seen[0].first);
  // rfind from position 0 is a prefix check: the message starts with "Deleting: ".
  EXPECT_EQ(atCommit.seen[0].second.rfind("Deleting: ", 0), 0u) << atCommit.seen[0].second;
  EXPECT_TRUE(w->enabled(browse("&Delete")));
  EXPECT_EQ(bar->currentMessage().toStdString().find("Deleting"), std::string::npos);
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  EXPECT_TRUE(readRecords<WebPagesRecord>(WebPagesDesc()).empty());
  EXPECT_TRUE(readRecords<WPMetaRecord>(WPMetaDesc()).empty());
}

TEST_F(DomainsTest, TheLocatorBeyondTheLastNameStaysOnTheLastRow) {
  // Added out of order; the browse lists them sorted, so alpha.com is row 1, charlie.com row 2 and
  // delta.com row 3.
  for (const char* n : {"delta.com", "alpha.com", "charlie.com"}) addDomain(n);
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  ASSERT_EQ(driver.rowCount(w, browse.list()), 3);
  EXPECT_EQ(driver.cell(w, browse.list(), 1), "alpha.com");
  ASSERT_TRUE(driver.type(w, browse.locator(), "C"));
  driver.pump();
  EXPECT_EQ(highlighted(w), 2);
  // A locator past every name highlights the last row instead of none.
  ASSERT_TRUE(driver.type(w, browse.locator(), "zzz"));
  driver.pump();
  EXPECT_EQ(highlighted(w), 3);
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
}

// Each focused control puts its own text in the status bar.
TEST_F(DomainsTest, TheStatusBarFollowsTheFocusedControl) {
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  auto* bar = w->widget()->findChild<QStatusBar*>();
  ASSERT_NE(bar, nullptr);
  w->control(browse.locator())->setFocus();
  driver.pump();
  EXPECT_EQ(bar->currentMessage().toStdString(), "This is the actual domain name.");
  w->control(browse.list())->setFocus();
  driver.pump();
  EXPECT_EQ(bar->currentMessage().toStdString(), "Browsing Records");
  w->control(browse("Close"))->setFocus();
  driver.pump();
  EXPECT_EQ(bar->currentMessage().toStdString(), "Browse Domains File");
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
}

// The first close writes both keys as designed. After the user's layout is set, each round checks
// that whatever shows at close is saved as USER: two F9 presses bring back the user's layout, one
// press leaves the designed one. ORIG never changes.
TEST_F(DomainsTest, LayoutsStartAsDesignedAndF9TwiceReturnsToTheUsersLayout) {
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  EXPECT_EQ(ini("BrowseDomains", "?Browse:1:ORIG"), kDesign);
  EXPECT_EQ(ini("BrowseDomains", "?Browse:1:USER"), kDesign);

  std::string user = kDesign;
  user.replace(0, 3, "200");  // the user widened the first column
  rt::iniPut("BrowseDomains", "?Browse:1:USER", user);
  for (int presses : {2, 1}) {
    SCOPED_TRACE(presses);
    w = open(&BrowseDomains, "BrowseDomains");
    ASSERT_TRUE(w);
    for (int i = 0; i < presses; ++i) driver.pressKey(w, browse.list(), rt::key::F9);
    driver.pump();
    driver.press(w, browse("Close"));
    ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
    // What shows at the close is kept as the user's layout.
    EXPECT_EQ(ini("BrowseDomains", "?Browse:1:USER"), presses == 2 ? user : kDesign);
    EXPECT_EQ(ini("BrowseDomains", "?Browse:1:ORIG"), kDesign);
  }
}

TEST_F(DomainsTest, ButtonsForWindowsNotInTheProgramAreUnavailable) {
  // SetProcedure returns the previous entry, which is restored at the end. A null entry makes the
  // matching browse button unavailable.
  const ProcedureEntry hosts = SetProcedure("BrowseHosts", nullptr);
  const ProcedureEntry pages = SetProcedure("BrowseWebPages", nullptr);
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->enabled(browse("Web Pages")));
  EXPECT_FALSE(w->enabled(browse("Hosts")));
  EXPECT_TRUE(w->enabled(browse("Registrars")));
  EXPECT_EQ(w->title(), "Browse the Domains File");
  // An empty file still inserts.
  ASSERT_TRUE(driver.press(w, browse("&Insert")));
  rt::Window* f = driver.waitForWindow("UpdateDomains");
  ASSERT_TRUE(f);
  driver.press(f, form("Cancel"));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  // Registrars opens modal over the browse and returns to it.
  ASSERT_TRUE(driver.press(w, browse("Registrars")));
  rt::Window* r = driver.waitForWindow("BrowseRegistrars");
  ASSERT_TRUE(r);
  EXPECT_TRUE(w->blocked());
  driver.press(r, registrars("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseRegistrars"));
  EXPECT_FALSE(w->blocked());
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  SetProcedure("BrowseHosts", hosts);
  SetProcedure("BrowseWebPages", pages);
}

// Inserting a registrar from the browse leaves every byte of the domain record as it was, checked
// with memcmp over the whole record.
TEST_F(DomainsTest, ARegistrarAddedFromTheBrowseLeavesTheDomainsAsTheyWere) {
  addRecords<DomainsRecord>(DomainsDesc(), {[](DomainsRecord& r) {
                              r.DOMAINNAME = "a.com";
                              r.REGISTRAR = "Old Registry";
                              r.FEEPAID = money(1234);
                            }});
  const auto before = readRecords<DomainsRecord>(DomainsDesc());
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  ASSERT_TRUE(driver.press(w, browse("Registrars")));
  rt::Window* r = driver.waitForWindow("BrowseRegistrars");
  ASSERT_TRUE(r);
  ASSERT_TRUE(driver.press(r, registrars("&Insert")));
  rt::Window* f = driver.waitForWindow("UpdateRegistrars");
  ASSERT_TRUE(f);
  ASSERT_TRUE(driver.type(f, registrar("REG:COMPANYNAME"), "New Registry"));
  ASSERT_TRUE(driver.press(f, registrar("OK")));
  ASSERT_TRUE(driver.waitForClose("UpdateRegistrars"));
  EXPECT_EQ(driver.rowCount(r, registrars.list()), 1);
  ASSERT_TRUE(driver.press(r, registrars("Close")));
  ASSERT_TRUE(driver.waitForClose("BrowseRegistrars"));
  EXPECT_EQ(driver.cell(w, browse.list(), 1), "a.com");
  ASSERT_TRUE(driver.press(w, browse("Close")));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  const auto after = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof(DomainsRecord)), 0);
  EXPECT_EQ(readRecords<RegistrarsRecord>(RegistrarsDesc()).size(), 1u);
}

// A function-local static, because the captureless lambda given to SetProcedure can reach state
// only through something it does not capture.
std::vector<std::string>& seen() {
  static std::vector<std::string> s;
  return s;
}

// The Web Pages procedure reads DOM.DOMAINNAME at the press. Each highlight is pumped first, so
// the buffer holds that row by then.
TEST_F(DomainsTest, WebPagesFindsTheHighlightedDomainInTheBuffer) {
  for (const char* n : {"a.com", "b.com", "c.com"}) addDomain(n);
  seen().clear();
  const ProcedureEntry before =
      SetProcedure("BrowseWebPages", [] { seen().push_back(DOM.DOMAINNAME.str()); });
  rt::Window* w = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->enabled(browse("Web Pages")));
  highlight(w, 2);
  driver.pump();
  ASSERT_TRUE(driver.press(w, browse("Web Pages")));
  highlight(w, 3);
  driver.pump();
  ASSERT_TRUE(driver.press(w, browse("Web Pages")));
  EXPECT_EQ(seen(), (std::vector<std::string>{"b.com", "c.com"}));
  driver.press(w, browse("Close"));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  SetProcedure("BrowseWebPages", before);
}

}  // namespace
}  // namespace domaintest

namespace admintest {
namespace {

using DomainsFromFrameTest = ProgramTest;

// Through the whole program: the frame's menu opens the browse on a thread asking for a 50000
// stack. The form runs on that same thread, and the new domain is on disk after the program exits.
TEST_F(DomainsFromFrameTest, TheMainWorkAreaAddsADomainAndShowsIt) {
  SetProcedure("BrowseDomains", &BrowseDomains);
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  ASSERT_TRUE(frame->menuEnabled(frameitem::BrowseDomains));
  ASSERT_TRUE(driver.pickMenu(frame, frameitem::BrowseDomains));
  rt::Window* b = driver.waitForWindow("BrowseDomains");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(rt::requestedStack(b->thread()), 50000);
  EXPECT_EQ(driver.rowCount(b, domaintest::browse.list()), 0);
  ASSERT_TRUE(driver.press(b, domaintest::browse("&Insert")));
  rt::Window* f = driver.waitForWindow("UpdateDomains");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->thread(), b->thread());
  ASSERT_TRUE(driver.type(f, domaintest::form("DOM:DOMAINNAME"), "new.com"));
  ASSERT_TRUE(driver.press(f, domaintest::form("OK")));
  ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(b, domaintest::browse.list()) == 1; }));
  EXPECT_EQ(driver.cell(b, domaintest::browse.list(), 1), "new.com");
  ASSERT_TRUE(driver.press(b, domaintest::browse("Close")));
  ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
  exitProgram();
  const auto recs = domaintest::readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].DOMAINNAME.str(), "new.com");
}

}  // namespace
}  // namespace admintest
