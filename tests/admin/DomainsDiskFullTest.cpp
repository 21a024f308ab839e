// The domain form's OK when the disk fills under it: one message with the cause, the form
// kept as typed, the file as it was; with space freed, the same OK stores the record once.
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>

#include "admin/Domains.h"
#include "common/System.h"
#include "tests/support/DiskFull.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/SqlProbe.h"
#include "tests/support/TableControls.h"
#include "tests/support/TestHelpers.h"

using rt::testing::expectMessage;
using rt::testing::trimmed;
using ::testing::AllOf;
using ::testing::HasSubstr;

namespace domaintest {
namespace {

const tabletest::Controls browse{"BrowseDomains"}, form{"UpdateDomains"};

off_t sizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

// As on a full disk: no file may grow past the data file's or its log's size as they are now.
rt::testing::DiskFull fullAt(const std::string& db) {
  return rt::testing::DiskFull(static_cast<rlim_t>(std::min(sizeOf(db), sizeOf(db + "-wal"))));
}

// What DOMAINS.db holds, read by a connection of the test's own.
struct OnDisk {
  std::vector<std::string> names;  // in record order
  std::string integrity;
};

OnDisk onDisk() {
  OnDisk out;
  rt::testing::SqlProbe db(Domains.path(), SQLITE_OPEN_READONLY);
  for (const auto& v : db.column("SELECT DOMAINNAME FROM Domains ORDER BY rowid"))
    out.names.push_back(trimmed(v));
  for (const auto& v : db.column("PRAGMA integrity_check")) out.integrity += trimmed(v);
  return out;
}

class DomainsDiskFullTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    ProgramErrors.Init();  // the file managers' messages as the program shows them
  }
  void TearDown() override {
    ProgramErrors.Kill();
    WindowsTest::TearDown();
  }

  // Enter in the name field, as a user ends the form.
  void enter(rt::Window* f) {
    driver.activate(f);
    f->selectControl(form("DOM:DOMAINNAME"));
    driver.pump();
    ASSERT_EQ(driver.focusedControl(), form("DOM:DOMAINNAME"));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  }
};

TEST_F(DomainsDiskFullTest, OkOnAFullDiskIsToldOnceAndStoresOnceSpaceIsFreed) {
  const struct {
    int button;
    const char* typed;
    const char* caption;
    const char* says;
    std::vector<std::string> during, after;
  } cases[] = {
      // The Insert reserved its record ("1") when the form opened, before the disk filled.
      {browse("&Insert"),
       "new.com",
       "Record Was Not Added",
       "could not be added",
       {"kept.com", "1"},
       {"kept.com", "new.com"}},
      // Change opens on the first row, kept.com.
      {browse("&Change"),
       "renamed.com",
       "Record Was Not Updated",
       "could not be changed",
       {"kept.com", "new.com"},
       {"renamed.com", "new.com"}},
  };
  addDomain("kept.com");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    rt::Window* b = open(&BrowseDomains, "BrowseDomains");
    ASSERT_TRUE(b);
    ASSERT_TRUE(driver.press(b, c.button));
    rt::Window* f = driver.waitForWindow("UpdateDomains");
    ASSERT_TRUE(f);
    driver.activate(f);
    f->selectControl(form("DOM:DOMAINNAME"));
    driver.pump();
    ASSERT_TRUE(driver.hitKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(driver.typeKeys(c.typed));

    {
      const rt::testing::DiskFull full = fullAt(Domains.path());
      ASSERT_TRUE(full.on());
      enter(f);
    }
    ASSERT_TRUE(expectMessage(driver, c.caption,
                              AllOf(HasSubstr(c.says), HasSubstr("The disk is full")),
                              rt::button::Ok));
    driver.pump();
    EXPECT_EQ(driver.messageBox(), nullptr);
    EXPECT_TRUE(rt::defaultReporter().messages.empty());
    ASSERT_TRUE(driver.isOpen(f));
    EXPECT_EQ(trimmed(f->text(form("DOM:DOMAINNAME"))), c.typed);
    OnDisk disk = onDisk();
    EXPECT_EQ(disk.names, c.during);
    EXPECT_EQ(disk.integrity, "ok");

    // Space freed: the same OK again.
    enter(f);
    ASSERT_TRUE(driver.waitForClose("UpdateDomains"));
    EXPECT_EQ(driver.messageBox(), nullptr);
    EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(b, browse.list()) == 2; }));
    ASSERT_TRUE(driver.press(b, browse("Close")));
    ASSERT_TRUE(driver.waitForClose("BrowseDomains"));
    disk = onDisk();
    EXPECT_EQ(disk.names, c.after);
    EXPECT_EQ(disk.integrity, "ok");
  }
}

}  // namespace
}  // namespace domaintest
