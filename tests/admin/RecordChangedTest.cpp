// A record changed since a window read it, by another window of the program or by another
// program: nothing the user typed is written over it, and nothing is lost without a word.
#include <QAbstractItemView>
#include <QLineEdit>
#include <cstdlib>

#include "admin/Domains.h"
#include "common/Procedures.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TableControls.h"

namespace admintest {
namespace {

using domaintest::readRecords;

const tabletest::Controls domains{"BrowseDomains"}, domain{"UpdateDomains"};

// The whole program, as its procedure threads each keep their own record buffers.
class RecordChangedTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    domaintest::addDomain("site.com");
    SetProcedure("BrowseDomains", &BrowseDomains);
    ASSERT_NE(startProgram(), nullptr);
    passSplash();
  }
  // F5 in the frame, and the browse it opens.
  rt::Window* browse() {
    const std::size_t before = count("BrowseDomains");
    driver.activate(frame);
    EXPECT_TRUE(driver.hitKey(Qt::Key_F5));
    return newest("BrowseDomains", before + 1);
  }
  // Alt+C in a browse, and the form it opens.
  rt::Window* changeFrom(rt::Window* browse) {
    const std::size_t before = count("UpdateDomains");
    driver.activate(browse);
    EXPECT_TRUE(driver.hitKey(Qt::Key_C, Qt::AltModifier));
    return newest("UpdateDomains", before + 1);
  }
  // Types into the form's field as a user who clicked into it.
  void typeInto(rt::Window* form, int control, std::string_view text) {
    driver.activate(form);
    form->control(control)->setFocus();
    ASSERT_TRUE(driver.hitKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(driver.typeKeys(text));
  }
  // The browse's list takes the keys, as after a click on its row.
  void focusList(rt::Window* browse) {
    driver.activate(browse);
    browse->listView(domains.list())->setFocus();
  }
  // The message box the last key brought up: its caption, answered with a button.
  std::string answered(int button) {
    QMessageBox* box = driver.waitForMessageBox();
    if (!box) return "no message";
    const std::string caption = driver.messageCaption(box);
    EXPECT_TRUE(driver.answer(button));
    driver.pump();
    return caption;
  }
  DomainsRecord stored() {
    const auto recs = readRecords<DomainsRecord>(DomainsDesc());
    EXPECT_EQ(recs.size(), 1u);
    return recs.empty() ? DomainsRecord{} : recs.front();
  }

 private:
  std::size_t count(std::string_view name) const {
    std::size_t n = 0;
    for (rt::Window* w : rt::openWindows()) n += w->procedure() == name;
    return n;
  }
  rt::Window* newest(std::string_view name, std::size_t n) {
    if (!driver.waitUntil([&] { return count(name) >= n; })) return nullptr;
    return driver.find(name);
  }
};

TEST_F(RecordChangedTest, TheSecondOfTwoFormsOnOneRecordDoesNotStoreOverTheFirst) {
  rt::Window* b1 = browse();
  rt::Window* b2 = browse();
  ASSERT_TRUE(b1 && b2 && b1 != b2);
  rt::Window* f1 = changeFrom(b2);
  rt::Window* f2 = changeFrom(b1);
  ASSERT_TRUE(f1 && f2 && f1 != f2);

  typeInto(f2, domain("DOM:REGLOGIN"), "bobreg");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isOpen(f2); }));
  ASSERT_EQ(stored().REGLOGIN.str(), "bobreg");

  // Back in the first form, still showing the old blank login: its OK is refused.
  typeInto(f1, domain("DOM:REGLOGINPWD"), "pw1");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  EXPECT_EQ(answered(rt::button::No), "Record Changed");
  ASSERT_TRUE(driver.isOpen(f1));
  EXPECT_EQ(driver.text(f1, domain("DOM:REGLOGINPWD")), "pw1");  // No: back to what was typed
  EXPECT_EQ(stored().REGLOGIN.str(), "bobreg");
  EXPECT_EQ(stored().REGLOGINPWD.str(), "");

  // Yes takes the stored values into the form; typed again, the password is stored beside them.
  driver.activate(f1);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  EXPECT_EQ(answered(rt::button::Yes), "Record Changed");
  ASSERT_TRUE(driver.isOpen(f1));
  EXPECT_EQ(driver.text(f1, domain("DOM:REGLOGIN")), "bobreg");
  EXPECT_EQ(driver.text(f1, domain("DOM:REGLOGINPWD")), "");
  typeInto(f1, domain("DOM:REGLOGINPWD"), "pw1");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isOpen(f1); }));
  EXPECT_EQ(stored().REGLOGIN.str(), "bobreg");
  EXPECT_EQ(stored().REGLOGINPWD.str(), "pw1");
}

// Another program (the sqlite3 shell) changes the record while a form has it open, or while a
// browse shows it: the form's OK and the browse's deletion leave its change alone.
TEST_F(RecordChangedTest, AChangeByAnotherProgramIsNeitherOverwrittenNorDeletedUnseen) {
  rt::Window* list = browse();
  ASSERT_TRUE(list);
  rt::Window* form = changeFrom(list);
  ASSERT_TRUE(form);
  auto shell = [](const char* sql) {
    return std::system(("sqlite3 DOMAINS.db \"" + std::string(sql) + "\"").c_str());
  };
  ASSERT_EQ(shell("UPDATE Domains SET REGLOGIN = 'shell'"), 0);
  typeInto(form, domain("DOM:REGLOGINPWD"), "pw1");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  EXPECT_EQ(answered(rt::button::No), "Record Changed");
  ASSERT_TRUE(driver.isOpen(form));
  EXPECT_EQ(stored().REGLOGIN.str(), "shell");
  EXPECT_EQ(stored().REGLOGINPWD.str(), "");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  ASSERT_TRUE(driver.waitUntil([&] { return !driver.isOpen(form); }));

  // The browse still shows the record as it was when it was listed.
  ASSERT_EQ(shell("UPDATE Domains SET REGLOGIN = 'again'"), 0);
  focusList(list);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Delete));
  EXPECT_EQ(answered(rt::button::Yes), "Confirm Delete");
  EXPECT_EQ(answered(rt::button::Ok), "Record Changed");
  EXPECT_EQ(stored().REGLOGIN.str(), "again");
  // Asked again with the list up to date, the deletion goes through.
  focusList(list);
  ASSERT_TRUE(driver.hitKey(Qt::Key_Delete));
  EXPECT_EQ(answered(rt::button::Yes), "Confirm Delete");
  ASSERT_TRUE(driver.waitUntil([&] { return driver.rowCount(list, domains.list()) == 0; }));
  EXPECT_TRUE(readRecords<DomainsRecord>(DomainsDesc()).empty());
}

}  // namespace
}  // namespace admintest
