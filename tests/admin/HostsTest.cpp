// The host browse and form: the host's id and its two links, the monthly total, check boxes
// and option groups as stored, the shell buttons, and a link file that cannot be read.
#include <QAbstractButton>

#include "admin/Domains.h"
#include "admin/Hosts.h"
#include "common/System.h"
#include "runtime/text/Dates.h"
#include "runtime/ui/TableWindows.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/TableControls.h"
#include "tests/support/TestHelpers.h"

using rt::testing::expectMessage;
using rt::testing::trimmed;
using ::testing::_;

namespace domaintest {
namespace {

// The browse's controls and the form's.
const tabletest::Controls browser{"BrowseHosts"}, control{"UpdateHosts"};

// Seeds one host straight into the hosts file, without the form, so a test starts with a row in
// the browse. The id defaults to empty.
void addHost(std::string_view name, std::string_view recid = "") {
  addRecords<HostsRecord>(HostsDesc(), {[&](HostsRecord& r) {
                            r.HOSTNAME = name;
                            r.RECID = recid;
                          }});
}

// One link record as comparable values, so a whole link file can be checked with one EXPECT_EQ.
// The defaulted == compares all four members.
struct Link {
  std::string recid;
  int type;
  std::string description, link;
  bool operator==(const Link&) const = default;
};

// Lets gtest print a Link in a failure message, as recid/type/description/link.
std::ostream& operator<<(std::ostream& os, const Link& l) {
  return os << l.recid << "/" << l.type << "/" << l.description << "/" << l.link;
}

// Reads every link record in the order readRecords gives them. Tests compare whole vectors, so
// that order is part of each expectation.
std::vector<Link> links() {
  std::vector<Link> out;
  for (const IntlinkRecord& r : readRecords<IntlinkRecord>(IntlinkDesc()))
    out.push_back({r.RECID.str(), r.TYPE, r.DESCRIPTION.str(), r.LINK.str()});
  return out;
}

void addLink(const Link& l) {
  addRecords<IntlinkRecord>(IntlinkDesc(), {[&](IntlinkRecord& r) {
                              r.RECID = l.recid;
                              // TYPE is one byte, so a test's type must fit in 0 to 255.
                              r.TYPE = static_cast<std::uint8_t>(l.type);
                              r.DESCRIPTION = l.description;
                              r.LINK = l.link;
                            }});
}

class HostsTest : public WindowsTest {
 protected:
  // The form as the program shows it: tabs coloured, redrawn on each change of tab.
  void SetUp() override {
    WindowsTest::SetUp();
    // TearDown sets this back to nullptr, so a look set here never outlives the test.
    SystemTables().look = ColoredTabs;
  }
  void TearDown() override {
    SystemTables().look = nullptr;
    // Drops any clock pinned by pinClock, so a later test's ids come from the real clock again.
    rt::setClockProvider(nullptr);
    WindowsTest::TearDown();
  }

  rt::Window* openBrowse() { return open(&BrowseHosts, "BrowseHosts"); }
  rt::Window* openForm(rt::Request request) { return open(&UpdateHosts, "UpdateHosts", request); }
  // The browse's Change on its first row.
  rt::Window* change(rt::Window* browse) {
    // Gives nullptr when the press fails, so callers must ASSERT_TRUE the result before using it.
    if (!driver.press(browse, browser("&Change"))) return nullptr;
    return driver.waitForWindow("UpdateHosts");
  }

  // As a user: the focus into the field, its text replaced by typing, Tab to leave it. The
  // window settles (a change of tab redraws every field) before the first key, as at a
  // user's pace.
  void typeInto(rt::Window* w, int c, std::string_view text) {
    driver.activate(w);
    w->selectControl(c);
    driver.pump();
    // Checks the focus before typing, so the keys go to the intended field and not to whatever had
    // it.
    ASSERT_EQ(driver.focusedControl(), c);
    // Ctrl+A then Delete clears what the field held, so the typed text replaces it rather than
    // adding to it. With empty text the field is simply left blank.
    ASSERT_TRUE(driver.hitKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Delete));
    if (!text.empty()) {
      ASSERT_TRUE(driver.typeKeys(text));
    }
    // Leaving with Tab is what runs the form's on-leave work, such as the monthly total being
    // worked out again.
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    driver.pump();
  }
  // A check box or radio ticked from the keyboard.
  void tick(rt::Window* w, int c) {
    driver.activate(w);
    w->selectControl(c);
    driver.pump();
    ASSERT_EQ(driver.focusedControl(), c);
    // Space toggles a check box or selects a radio, the same as a user's click.
    ASSERT_TRUE(driver.hitKey(Qt::Key_Space));
    driver.pump();
  }
  void pressOk(rt::Window* w) {
    driver.activate(w);
    // Return is struck with the focus in the host name field, so it is not taken by a button or
    // list that happens to have the focus.
    w->selectControl(control("HOS:HOSTNAME"));
    driver.pump();
    ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
    driver.pump();
  }

  void pinClock(std::int32_t date, std::int32_t time) {
    // Until TearDown, every clock read returns this pair. A new host's id follows from it: date
    // 82000 and time 4567 give HS820004567, and time 11 gives HS8200011.
    rt::setClockProvider([=] { return rt::ClockReading{date, time}; });
  }
};

TEST_F(HostsTest, ANewHostKeepsItsIdAndTheSameTwoLinksThroughLaterChanges) {
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->title(), "Browse the Hosts File");
  EXPECT_EQ(driver.rowCount(b, browser.list()), 0);
  EXPECT_FALSE(b->enabled(browser("&Print All Hosts")));  // no host to print
  ASSERT_TRUE(driver.press(b, browser("&Insert")));
  rt::Window* f = driver.waitForWindow("UpdateHosts");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title(), "Record Will Be Added");
  // Exactly 45 characters, longer than the 40 the link descriptions keep, so the cut can be seen.
  const std::string name45 = "Very Long Hosting Company Name Incorporated 1";
  ASSERT_EQ(name45.size(), 45u);
  pinClock(82000, 4567);
  typeInto(f, control("HOS:HOSTNAME"), name45);
  typeInto(f, control("HOS:URL"), "www.host.example");
  typeInto(f, control("HOS:SUPPORTEMAIL"), "help@host.example");
  pressOk(f);
  ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  const std::string id = "HS820004567";
  const std::string cut = name45.substr(0, 40);
  // An insert writes two links: type 2 under the host's id holding the URL, and type 1 under "A"
  // plus the id holding the support e-mail. Both descriptions are cut to 40 characters.
  EXPECT_EQ(links(), (std::vector<Link>{{id, 2, cut, "www.host.example"},
                                        {"A" + id, 1, cut, "help@host.example"}}));

  pinClock(82001, 99);  // a later OK makes no new id
  // Round 0 presses OK with nothing changed; round 1 renames the host. Neither round makes a
  // second host or a new id.
  for (int round = 0; round < 2; ++round) {
    rt::Window* g = change(b);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title(), "Record Will Be Changed");
    if (round == 1) {
      typeInto(g, control("HOS:HOSTNAME"), "Renamed Host");
      typeInto(g, control("HOS:URL"), "https://renamed.example");
      typeInto(g, control("HOS:SUPPORTEMAIL"), "");  // leaves the e-mail link as it was
    }
    pressOk(g);
    ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  }
  const auto hosts = readRecords<HostsRecord>(HostsDesc());
  ASSERT_EQ(hosts.size(), 1u);
  EXPECT_EQ(hosts[0].RECID.str(), id);
  // The type-2 link follows the rename and the new URL. The e-mail link keeps its old, cut
  // description too, not only its address.
  EXPECT_EQ(links(), (std::vector<Link>{{id, 2, "Renamed Host", "https://renamed.example"},
                                        {"A" + id, 1, cut, "help@host.example"}}));
  ASSERT_TRUE(driver.press(b, browser("Close")));
  ASSERT_TRUE(driver.waitForClose("BrowseHosts"));
  // Closing the browse stores its column layout under this key, compared here as a whole string.
  EXPECT_EQ(ini("BrowseHosts", "?Browse:1:ORIG"),
            "20C|M~Use~L(2)@s1@80L(2)|M~Host Name~@s50@80L(2)|M~Contact Name~@s30@80L(2)|M~Phone "
            "Number~@s20@80L(2)|M~Fax Number~@s20@80L(2)|M~Support Email~@s40@80L(2)|M~URL~@s40@"
            "80L(2)|M~Street Address~@s40@80L(2)|M~Hos City~@s30@24L(2)|M~State~@s2@");
}

TEST_F(HostsTest, TheTotalIsTheSumOfTheFeesAndCancelWritesNoLink) {
  rt::Window* f = openForm(rt::Request::Insert);
  ASSERT_TRUE(f);
  typeInto(f, control("HOS:HOSTNAME"), "Cheap Host");
  // A fee's total shows the sum after each field is left: 10.00, then 10.00 + 25.50 = 35.50, then
  // 35.50 + 4.99 = 40.49.
  const int total = control("HOS:TOTALMONTHLYCOST");
  const struct {
    const char* field;
    const char* typed;
    const char* total;
  } steps[] = {
      {"HOS:FEEMONTHLY", "10.00", "10.00"},
      {"HOS:FEESETUP", "25.50", "35.50"},
      {"HOS:ECOMCOST", "4.99", "40.49"},
      {"HOS:TOTALMONTHLYCOST", "99.00", "40.49"},  // a typed total gives way to the sum
  };
  for (const auto& s : steps) {
    typeInto(f, control(s.field), s.typed);
    // The total is trimmed before comparing, so only its digits matter and not the padding around
    // them.
    EXPECT_EQ(trimmed(f->text(total)), s.total) << s.field;
  }
  // Escape cancels the insert, so neither a host nor any link reaches the files.
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  EXPECT_TRUE(links().empty());
  EXPECT_TRUE(readRecords<HostsRecord>(HostsDesc()).empty());
}

TEST_F(HostsTest, RefusedOksKeepTheFormOpenAndTheFirstIdStays) {
  addHost("Alpha Hosting", "HS1");
  rt::Window* f = openForm(rt::Request::Insert);
  ASSERT_TRUE(f);
  pinClock(82000, 11);
  // The first refused OK happens at time 11. The id made then is the one the host keeps, although
  // the clock later moves to 22.
  pressOk(f);  // no name yet
  ASSERT_TRUE(expectMessage(driver, _, "Host Name is required.", rt::button::Ok));
  EXPECT_TRUE(links().empty());

  // The lower-case name collides with "Alpha Hosting", so the host key is compared without regard
  // to case, and OK is refused with a duplicate key.
  typeInto(f, control("HOS:HOSTNAME"), "alpha hosting");
  pressOk(f);
  EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::DuplicateKey));
  EXPECT_TRUE(driver.isOpen(f));

  pinClock(82000, 22);
  typeInto(f, control("HOS:HOSTNAME"), "Beta Hosting");
  pressOk(f);
  ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  const auto hosts = readRecords<HostsRecord>(HostsDesc());
  ASSERT_EQ(hosts.size(), 2u);
  EXPECT_EQ(hosts[0].HOSTNAME.str(), "Alpha Hosting");
  EXPECT_EQ(hosts[1].HOSTNAME.str(), "Beta Hosting");
  EXPECT_EQ(hosts[1].RECID.str(), "HS8200011");
  // With no e-mail typed, only the type-2 link is written, and its link text is empty.
  EXPECT_EQ(links(), (std::vector<Link>{{"HS8200011", 2, "Beta Hosting", ""}}));
}

TEST_F(HostsTest, TheDomainBrowseOpensTheHostsAndADeletedHostLeavesItsLinks) {
  addHost("Gone Host", "HS9");
  addLink({"HS9", 2, "Gone Host", "www.gone.example"});
  rt::Window* d = open(&BrowseDomains, "BrowseDomains");
  ASSERT_TRUE(d);
  const int hosts = tabletest::Controls{"BrowseDomains"}("Hosts");
  ASSERT_TRUE(d->enabled(hosts));
  // The hosts browse runs on the domains browse's thread, which the thread check below confirms.
  ASSERT_TRUE(driver.press(d, hosts));  // modal on the browse's thread
  rt::Window* b = driver.waitForWindow("BrowseHosts");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->thread(), d->thread());
  ASSERT_EQ(driver.rowCount(b, browser.list()), 1);
  ASSERT_TRUE(driver.press(b, browser("&Delete")));  // confirmed
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(b, browser.list()) == 0; }));
  ASSERT_TRUE(driver.press(b, browser("Close")));
  ASSERT_TRUE(driver.waitForClose("BrowseHosts"));
  EXPECT_TRUE(readRecords<HostsRecord>(HostsDesc()).empty());
  // Deleting the host removes only the host record. Its link stays in the link file.
  EXPECT_EQ(links().size(), 1u);
}

TEST_F(HostsTest, ChecksStoreYAndNAndEveryOptionStoresItsValue) {
  struct Case {
    const char* field;
    const char* radio;
    const char* stored;
  };
  // Each radio's caption and the exact text expected in the record. The values are compared
  // character for character, quotes included.
  const Case cases[] = {
      {"HOS:EMAILCONTROL", "User Controlled", "User"},
      {"HOS:EMAILCONTROL", "ISP Controlled", "ISP"},
      {"HOS:EMAILCONTROL", "None", "None"},
      {"HOS:PAYMENTBY", "Amex", "A"},
      {"HOS:PAYMENTBY", "Check", "K"},
      {"HOS:PAYMENTBY", "Discover", "D"},
      {"HOS:PAYMENTBY", "Mastercard", "M"},
      {"HOS:PAYMENTBY", "Visa", "V"},
      {"HOS:INTERNETACCESSUSE", "Unlimited", "U"},
      {"HOS:INTERNETACCESSUSE", "MultipleLogins", "M"},
      {"HOS:INTERNETACCESSUSE", "LimitedTime", "L"},
      {"HOS:INTERNETACCESSUSE", "SingleUse", "S"},
      {"HOS:INTERNETACCESSUSE", "None", "N"},
      {"HOS:FILEDOWNLOADS", "FTP", "\"F"},
      {"HOS:FILEDOWNLOADS", "Other", "O\""},
  };
  // Finds a radio by scanning the form's control table for a row whose parent is the group's
  // control and whose text is the caption. If there is none, the test fails and 0 is returned.
  auto radioOf = [](const Case& c) {
    const int group = control(c.field);
    for (const rt::ControlRow& r : control.table().controls)
      if (r.parent == group && std::string_view(r.text) == c.radio) return r.number;
    ADD_FAILURE() << c.radio;
    return 0;
  };
  addHost("Plan A", "HS7");
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  // Reads any record field by name, through its descriptor's offset and size, clipped with
  // rt::clipView, so every check box can be checked without a typed member.
  const auto field = [](const HostsRecord& r, std::string_view name) {
    const rt::FieldDesc& f = HostsDesc().fields[HostsDesc().fieldIndex(name)];
    return std::string(rt::clipView(reinterpret_cast<const char*>(&r) + f.offset, f.size));
  };

  // Only the ticked box is "Y"; every other one was stored "N".
  rt::Window* f = change(b);
  ASSERT_TRUE(f);
  tick(f, control("HOS:TELNETACCESS"));
  pressOk(f);
  ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  auto hosts = readRecords<HostsRecord>(HostsDesc());
  ASSERT_EQ(hosts.size(), 1u);
  // Walks every check control on the form. Only the one ticked is "Y"; all the others were written
  // as "N".
  for (const rt::ControlRow& r : control.table().controls) {
    if (r.kind != rt::ControlKind::Check) continue;
    EXPECT_EQ(field(hosts[0], r.field), r.field == std::string_view("HOS:TELNETACCESS") ? "Y" : "N")
        << r.field;
  }

  for (const Case& c : cases) {
    f = change(b);
    ASSERT_TRUE(f);
    tick(f, radioOf(c));
    pressOk(f);
    ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
    hosts = readRecords<HostsRecord>(HostsDesc());
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(field(hosts[0], c.field), c.stored) << c.radio;
    // The form is reopened to see the stored value shown as chosen, then left with Escape so
    // nothing more is written.
    f = change(b);  // and shown again as chosen
    ASSERT_TRUE(f);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(f->control(radioOf(c)))->isChecked()) << c.radio;
    ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
    ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  }
  // The telnet tick from the first OK survives all the later OKs on radio groups.
  EXPECT_EQ(readRecords<HostsRecord>(HostsDesc())[0].TELNETACCESS.str(), "Y");
}

// The link file's manager as it is when the disk fails: every look-up ends in an error
// other than a missing record; what would be written is counted.
class UnreadableLinks : public rt::FileManager {
 public:
  // Opening and closing succeed, so the failure only appears at the look-up.
  rt::Status OpenFile() override { return rt::Status::Ok; }
  rt::Status CloseFile() override { return rt::Status::Ok; }
  // Every look-up records a file-system error, raises a file access message and returns Failed. It
  // never reports a missing record.
  rt::Status FetchByKey(int) override {
    rt::setError(rt::ErrorCode::FileSystemError, "Intlink", "disk read error");
    RaiseError(rt::MessageId::FileAccessError);
    return rt::Status::Failed;
  }
  // Inserts and updates write nothing and only add to writes, so the test can tell whether a write
  // was tried.
  rt::Status InsertRecord() override { return written(); }
  rt::Status UpdateRecord() override { return written(); }
  int writes = 0;

 private:
  rt::Status written() {
    ++writes;
    return rt::Status::Ok;
  }
};

TEST_F(HostsTest, ALinkThatCannotBeReadIsReportedAndNothingIsWritten) {
  addHost("Kept Host", "HS5");
  addLink({"HS5", 2, "Kept Host", "www.kept.example"});
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  rt::Window* f = change(b);
  ASSERT_TRUE(f);
  typeInto(f, control("HOS:URL"), "www.other.example");
  // The real manager is swapped out only around this one OK, after the URL is typed. It is put
  // back straight after, so Cancel and links() below use the real file.
  UnreadableLinks failing;
  rt::FileManager* const real = IntlinkManager;
  IntlinkManager = &failing;
  // Cleared so that the check below sees only messages raised by this OK.
  rt::defaultReporter().clear();
  pressOk(f);
  IntlinkManager = real;
  EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::FileAccessError));
  EXPECT_EQ(failing.writes, 0);
  EXPECT_TRUE(driver.isOpen(f));  // the host waits with its links
  ASSERT_TRUE(driver.press(f, control("Cancel")));
  ASSERT_TRUE(driver.waitForClose("UpdateHosts"));
  // The link is unchanged, and the host's URL is still the empty one addHost wrote, so the host
  // was not saved either.
  EXPECT_EQ(links(), (std::vector<Link>{{"HS5", 2, "Kept Host", "www.kept.example"}}));
  EXPECT_EQ(readRecords<HostsRecord>(HostsDesc())[0].URL.str(), "");
}

}  // namespace
}  // namespace domaintest
