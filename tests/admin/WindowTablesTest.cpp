// Every window table of the program builds; a misspelt name fails naming itself.
#include <QPoint>
#include <algorithm>
#include <stdexcept>

#include "common/System.h"
#include "tests/support/DomainsTestFixture.h"

namespace domaintest {
namespace {

using K = rt::ControlKind;
using B = rt::ButtonRole;

// Every registered table passes checkTable, and each window named in the loop below is among the
// registered ones.
TEST(WindowTables, EveryRegisteredTableBuilds) {
  std::vector<std::string> names;
  for (const rt::RegisteredTable& r : rt::windowTables()) {
    names.emplace_back(r.name);
    EXPECT_NO_THROW(rt::checkTable(r.table())) << r.name;
  }
  for (const char* landed : {"BrowseDomains", "UpdateDomains", "notice", "BrowseRegistrars",
                             "UpdateRegistrars", "BrowseHosts", "UpdateHosts"})
    EXPECT_NE(std::find(names.begin(), names.end(), landed), names.end()) << landed;
}

// Tables are built once, on whichever procedure thread opens their window first; nothing of
// theirs may point into that thread's stack, which the next thread overwrites.
TEST(WindowTables, ATableFirstBuiltOnAnEndedThreadKeepsItsTexts) {
  // Collects every text pointer of every control in every table, with null read as empty. The
  // comparison then checks the characters each pointer reaches, not the pointers themselves.
  auto texts = [] {
    std::vector<std::string> out;
    for (const rt::RegisteredTable& r : rt::windowTables())
      for (const rt::ControlRow& c : r.table().controls)
        for (const char* t : {c.text, c.field, c.picture, c.tip, c.status, c.icon})
          out.emplace_back(t ? t : "");
    return out;
  };
  std::vector<std::string> built;
  rt::TestDriver driver;
  // The first thread builds the tables and ends. The second fills 64 KiB of its own stack with '#'
  // (volatile keeps the writes), so any text left on the first thread's stack would now read
  // differently.
  driver.start([&] { built = texts(); });
  driver.waitForThreadsToEnd();
  driver.start([] {
    volatile char scribble[64 * 1024];
    for (volatile char& c : scribble) c = '#';
  });
  driver.waitForThreadsToEnd();
  EXPECT_EQ(texts(), built);
}

// The domain form's column headings stand over the columns they head: the cost descriptions,
// the mail accounts and their forwards.
TEST(WindowTables, DomainFormHeadingsStandOverTheirColumns) {
  const auto registered = std::find_if(
      rt::windowTables().begin(), rt::windowTables().end(),
      [](const rt::RegisteredTable& r) { return r.name == std::string("UpdateDomains"); });
  ASSERT_NE(registered, rt::windowTables().end());
  // Lays the domain form out as a dialog, which gives each control a position to compare.
  const rt::WindowDesc d = rt::DescribeWindow(registered->table(), rt::WindowKind::Dialog);
  // Returns control n's position. For a missing control, it records a failure and returns (0,0) so
  // the loop can go on.
  const auto at = [&](int n) {
    for (const rt::ControlDesc& c : d.controls)
      if (c.number == n) return QPoint(c.x, c.y);
    ADD_FAILURE() << "no control " << n;
    return QPoint();
  };
  // Pairs of heading and column control numbers. Each heading must share its column's x and have a
  // smaller y, so that it sits above the column.
  const struct { int heading, column; } cases[] = {{50, 49}, {84, 64}, {91, 94}, {92, 95}};
  for (const auto& c : cases) {
    EXPECT_EQ(at(c.heading).x(), at(c.column).x()) << c.heading;
    EXPECT_LT(at(c.heading).y(), at(c.column).y()) << c.heading;
  }
}

// A small browse and form over the domains; each case spoils one name.
TEST(WindowTables, AMisspeltNameFailsNamingIt) {
  // A table that names a field in every slot checkTable resolves: entries, list fields, the order
  // key, appended key, locator, filter and range, the button field, both drop-list fields, and the
  // placeholder. Radio 6 hangs under option 5.
  const rt::WindowTable good{
      .context = &SystemTables(),
      .procedure = "Probe",
      .title = "Probe",
      .controls = {{1, K::List},
                   {2, K::Entry, "", 0, "DOM:DOMAINNAME"},
                   {3, K::Button, "Mail"},
                   {4, K::DropList},
                   {5, K::Option, "", 0, "DOM:OWNERNAME"},
                   {.number = 6, .kind = K::Radio, .text = "Mine", .parent = 5, .value = "M"}},
      .buttons = {{3, B::Shell, "mailto:", "DOM:CONTACTEMAIL"}},
      .lists = {{.control = 1,
                 .file = &Domains,
                 .format = "80L(2)|M~Name~@s50@",
                 .fields = {"DOM:DOMAINNAME"},
                 .orders = {{.key = "DOM:name",
                             .appended = "dom:renewaldate",
                             .locatorField = "DOM:DOMAINNAME",
                             .filter = "dom:feepaid > 0",
                             .range = {"REG:COMPANYNAME"}}}}},
      .manager = &DomainsManager,
      .dropLists = {{4, &Registrars, "REG:COMPANYNAME", "DOM:REGISTRAR"}},
      .placeholderField = "DOM:DOMAINNAME",
  };
  // The good table must pass first, so each later failure comes only from its one spoiled name.
  ASSERT_NO_THROW(rt::checkTable(good));
  struct Case {
    const char* bad;
    std::function<void(rt::WindowTable&)> spoil;
  };
  // Each case changes one name and gives the text the error message must contain. The last three
  // point a button at control 99, hide control 98, and move radio 6 under drop list 4.
  const Case cases[] = {
      {"DOM:DOMIANNAME", [](rt::WindowTable& t) { t.controls[1].field = "DOM:DOMIANNAME"; }},
      {"XYZ:NAME", [](rt::WindowTable& t) { t.controls[1].field = "XYZ:NAME"; }},
      {"DOM:NAMEE", [](rt::WindowTable& t) { t.lists[0].fields[0] = "DOM:NAMEE"; }},
      {"DOM:nmae", [](rt::WindowTable& t) { t.lists[0].orders[0].key = "DOM:nmae"; }},
      {"dom:renewal", [](rt::WindowTable& t) { t.lists[0].orders[0].appended = "dom:renewal"; }},
      {"DOM:DOMAIN", [](rt::WindowTable& t) { t.lists[0].orders[0].locatorField = "DOM:DOMAIN"; }},
      {"dom:feepaidd",
       [](rt::WindowTable& t) { t.lists[0].orders[0].filter = "dom:feepaidd > 0"; }},
      {"REG:COMPANY", [](rt::WindowTable& t) { t.lists[0].orders[0].range[0] = "REG:COMPANY"; }},
      {"DOM:CONTACTMAIL", [](rt::WindowTable& t) { t.buttons[0].field = "DOM:CONTACTMAIL"; }},
      {"DOM:REGISTRA", [](rt::WindowTable& t) { t.dropLists[0].targetField = "DOM:REGISTRA"; }},
      {"REG:NAME", [](rt::WindowTable& t) { t.dropLists[0].sourceField = "REG:NAME"; }},
      {"DOM:NAME", [](rt::WindowTable& t) { t.placeholderField = "DOM:NAME"; }},
      {"99", [](rt::WindowTable& t) { t.buttons[0].control = 99; }},
      {"98", [](rt::WindowTable& t) { t.hidden = {98}; }},
      {"6", [](rt::WindowTable& t) { t.controls[5].parent = 4; }},
  };
  for (const Case& c : cases) {
    // Each case works on a fresh copy of good, so spoils never add up.
    rt::WindowTable t = good;
    c.spoil(t);
    try {
      rt::checkTable(t);
      // A table that goes through without a throw counts as a failure. Any exception other than
      // std::logic_error escapes the try and fails the test.
      ADD_FAILURE() << c.bad << " was taken";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.bad), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace domaintest
