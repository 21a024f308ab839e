// The registrar browse and form: the shell address, the placeholder name, check boxes, the
// drop list of the domain form, and domains left alone by registrar changes.
#include <QAbstractItemView>
#include <QComboBox>

#include "admin/Domains.h"
#include "admin/Registrars.h"
#include "common/Procedures.h"
#include "runtime/ui/IniAccess.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/TableControls.h"

namespace domaintest {
namespace {

// Control lookups for the registrar browse and form; the call operator gives a control's number by
// its name.
const tabletest::Controls browse{"BrowseRegistrars"}, form{"UpdateRegistrars"};
// The domain form's lookup, used for its registrar drop list and its OK and Cancel buttons.
const tabletest::Controls domain{"UpdateDomains"};

// Adds one registrar with only its company name set; the lambda holds name by reference, which is
// safe because addRecords runs before name goes out of scope.
void addRegistrar(std::string_view name) {
  addRecords<RegistrarsRecord>(RegistrarsDesc(),
                               {[&](RegistrarsRecord& r) { r.COMPANYNAME = name; }});
}

// Opens the registrar windows directly on the test's procedure, without the program's frame.
class RegistrarsTest : public WindowsTest {
 protected:
  rt::Window* openForm(rt::Request request) {
    return open(&UpdateRegistrars, "UpdateRegistrars", request);
  }
  rt::Window* openBrowse() { return open(&BrowseRegistrars, "BrowseRegistrars"); }
  // An ASSERT that fails inside this void helper leaves only the helper, so the calling test goes
  // on to its next line.
  void finish(rt::Window* w, int button, std::string_view name) {
    ASSERT_TRUE(driver.press(w, button));
    ASSERT_TRUE(driver.waitForClose(name));
  }
};

// On insert, the company-name field starts blank. A pressed check box is stored as "Y", and an
// untouched one as "N".
TEST_F(RegistrarsTest, ChecksAreStoredAsYAndNAndThePlaceholderNameIsBlanked) {
  rt::Window* w = openForm(rt::Request::Insert);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title(), "Record will be Added");
  EXPECT_EQ(w->text(form("REG:COMPANYNAME")), "");
  ASSERT_TRUE(driver.type(w, form("REG:COMPANYNAME"), "Names Inc"));
  // Only CURRENTLYUSE is pressed, so ACCREDITEDBYICANN keeps its unchecked "N".
  ASSERT_TRUE(driver.press(w, form("REG:CURRENTLYUSE")));
  finish(w, form("OK"), "UpdateRegistrars");
  auto recs = readRecords<RegistrarsRecord>(RegistrarsDesc());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].COMPANYNAME.str(), "Names Inc");
  EXPECT_EQ(recs[0].CURRENTLYUSE.str(), "Y");
  EXPECT_EQ(recs[0].ACCREDITEDBYICANN.str(), "N");
}

TEST_F(RegistrarsTest, AnEmptyRegistrarFileGivesAnEmptyListAndDropList) {
  // SetProcedure returns the entry it replaces. Clearing PrintRegistrars disables the browse's
  // print button, and the saved entry is put back after the browse closes.
  const ProcedureEntry report = SetProcedure("PrintRegistrars", nullptr);
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  EXPECT_EQ(driver.rowCount(b, browse.list()), 0);
  EXPECT_EQ(b->title(), "Browse the Registrars File");
  EXPECT_FALSE(b->enabled(browse("&Print Registrars")));  // without its report in the program
  finish(b, browse("Close"), "BrowseRegistrars");
  SetProcedure("PrintRegistrars", report);

  rt::Window* f = open(&UpdateDomains, "UpdateDomains", rt::Request::Insert);
  ASSERT_TRUE(f);
  // qobject_cast gives null if the control is not a combo box, so the ASSERT stops the test before
  // count() is called.
  auto* box = qobject_cast<QComboBox*>(f->control(domain.dropList("DOM:REGISTRAR")));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->count(), 0);
  finish(f, domain("Cancel"), "UpdateDomains");
}

// The drop list keeps the order in which the records were added, not alphabetical order, and the
// chosen company name is copied into the domain.
TEST_F(RegistrarsTest, TheDomainFormCopiesTheChosenRegistrar) {
  addRegistrar("Zed Names");
  addRegistrar("Alpha Registry");
  rt::Window* f = open(&UpdateDomains, "UpdateDomains", rt::Request::Insert);
  ASSERT_TRUE(f);
  auto* box = qobject_cast<QComboBox*>(f->control(domain.dropList("DOM:REGISTRAR")));
  ASSERT_TRUE(box);
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0).toStdString(), "Zed Names");  // record order
  ASSERT_TRUE(driver.type(f, domain("DOM:DOMAINNAME"), "mine.com"));
  // choose counts items from 1: item 2 is "Alpha Registry", which sits at combo index 1 after "Zed
  // Names" at index 0.
  ASSERT_TRUE(driver.choose(f, domain.dropList("DOM:REGISTRAR"), 2));
  finish(f, domain("OK"), "UpdateDomains");
  const auto recs = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].REGISTRAR.str(), "Alpha Registry");
}

// Renaming Beta to Gamma and deleting Alpha only changes the registrar file; both domains keep the
// registrar names they were stored with.
TEST_F(RegistrarsTest, DeletingOrRenamingARegistrarLeavesTheDomainsAlone) {
  addRegistrar("Alpha Registry");
  addRegistrar("Beta Names");
  addRecords<DomainsRecord>(DomainsDesc(), {[](DomainsRecord& r) {
                                              r.DOMAINNAME = "a.com";
                                              r.REGISTRAR = "Alpha Registry";
                                            },
                                            [](DomainsRecord& r) {
                                              r.DOMAINNAME = "b.com";
                                              r.REGISTRAR = "Beta Names";
                                            }});
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  ASSERT_EQ(driver.rowCount(b, browse.list()), 2);
  EXPECT_EQ(driver.cell(b, browse.list(), 1, 1), "Alpha Registry");
  // A typed initial moves to the first company beginning with it.
  driver.pressKey(b, browse.list(), 'b');
  driver.pump();
  EXPECT_EQ(b->listView(browse.list())->currentIndex().row(), 1);
  ASSERT_TRUE(driver.press(b, browse("&Change")));
  rt::Window* f = driver.waitForWindow("UpdateRegistrars");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title(), "Record will be Changed");
  ASSERT_TRUE(driver.type(f, form("REG:COMPANYNAME"), "Gamma Names"));
  finish(f, form("OK"), "UpdateRegistrars");
  // The current row is set through the model, at index 0 ("Alpha Registry"), so Delete removes
  // Alpha, and the one row left is the renamed Gamma.
  b->listView(browse.list())->setCurrentIndex(b->listView(browse.list())->model()->index(0, 0));
  ASSERT_TRUE(driver.press(b, browse("&Delete")));
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(b, browse.list()) == 1; }));
  EXPECT_EQ(driver.cell(b, browse.list(), 1, 1), "Gamma Names");
  finish(b, browse("Close"), "BrowseRegistrars");
  const auto domains = readRecords<DomainsRecord>(DomainsDesc());
  ASSERT_EQ(domains.size(), 2u);
  EXPECT_EQ(domains[0].REGISTRAR.str(), "Alpha Registry");
  EXPECT_EQ(domains[1].REGISTRAR.str(), "Beta Names");
}

// F9 itself is checked for every window by the window conventions.
TEST_F(RegistrarsTest, TheDesignedLayoutIsKeptUnderTheBrowsesSection) {
  // Opening and closing the browse writes its layout under the browses' ini section; only the
  // first 20 characters are compared.
  rt::Window* b = openBrowse();
  ASSERT_TRUE(b);
  finish(b, browse("Close"), "BrowseRegistrars");
  EXPECT_EQ(ini("BrowseRegistrars", "?Browse:1:ORIG").substr(0, 20), "23C(2)|M~ Use~@s1@80");
}

}  // namespace
}  // namespace domaintest
