// The notes: the reminder-only browse of the start-up, the row icons, the reminder box and
// a new note's date.
#include <QAbstractItemView>

#include "admin/Notes.h"
#include "runtime/text/Dates.h"
#include "runtime/text/Picture.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ProgramFixture.h"
#include "tests/support/TableControls.h"

namespace {

// Control lookups for the notes browse and its update form: calling one with a control's name
// gives the number to press, and list() gives the browse's list control.
const tabletest::Controls browse{"BrowseNotes"}, form{"Updatednotes"};

// One note to store, as literal strings; the tests give the reminder as "Y" or "N".
struct NoteRow {
  const char* topic;
  const char* reminder;
};

// Builds one filler per row, in the rows' order, and stores them through addRecords; each lambda
// copies its row, so the fillers do not depend on the loop variable.
void makeNotes(const std::vector<NoteRow>& rows) {
  std::vector<std::function<void(DnotesRecord&)>> fill;
  for (const NoteRow& n : rows)
    fill.push_back([n](DnotesRecord& r) {
      r.TOPIC = n.topic;
      r.REMINDER = n.reminder;
    });
  domaintest::addRecords<DnotesRecord>(DnotesDesc(), fill);
}

// Reads column 2 of every row; the driver counts rows from 1, so the loop runs from 1 to rowCount
// inclusive.
std::vector<std::string> topics(rt::TestDriver& d, rt::Window* w) {
  std::vector<std::string> out;
  for (int r = 1; r <= d.rowCount(w, browse.list()); ++r)
    out.push_back(d.cell(w, browse.list(), r, 2));
  return out;
}

// Asks the list's model directly, so row is counted from 0 here, unlike the driver's cell; a
// non-null decoration value means the row shows an icon.
bool hasIcon(rt::Window* w, int row) {
  const QAbstractItemModel* m = w->listView(browse.list())->model();
  return !m->data(m->index(row, 0), Qt::DecorationRole).isNull();
}

using StartupNotesTest = admintest::ProgramTest;

// Of four notes, two carry a reminder, and the start-up opens the browse once for each of them,
// listing only the reminder notes each time.
TEST_F(StartupNotesTest, EachReminderNoteOpensTheReminderOnlyBrowse) {
  makeNotes({{"plain", "N"}, {"renew a", "Y"}, {"other", "N"}, {"renew b", "Y"}});
  // The wrapper records each opening in calls(), so the test can count how many times the start-up
  // opened the browse.
  SetProcedure("BrowseNotes", [] {
    admintest::calls().push_back("BrowseNotes");
    BrowseNotes();
  });
  ASSERT_NE(startProgram(), nullptr);
  passSplash();
  // One pass for each of the two reminder notes, "renew a" and "renew b".
  for (int i = 0; i < 2; ++i) {
    rt::Window* b = driver.waitForWindow("BrowseNotes");
    ASSERT_NE(b, nullptr) << i;
    EXPECT_EQ(b->title(), "Notes File");
    EXPECT_EQ(topics(driver, b), (std::vector<std::string>{"renew a", "renew b"}));
    EXPECT_TRUE(hasIcon(b, 0));
    ASSERT_TRUE(driver.press(b, browse("Close")));
    driver.pump();  // the scan goes on to the next note
  }
  // After the second close, no further browse opens, the start-up thread ends, and exactly two
  // openings are recorded.
  EXPECT_TRUE(driver.waitForClose("BrowseNotes"));
  EXPECT_TRUE(driver.waitUntil([this] { return startupThread() == 0; }));
  EXPECT_EQ(admintest::calls().size(), 2u);
  // ding is empty once the scan has finished, so the reminder-only state is not left behind for
  // later openings.
  EXPECT_EQ(ding.str(), "");
  exitProgram();
}

class NotesTest : public domaintest::WindowsTest {};

TEST_F(NotesTest, ClearingTheReminderBoxTakesTheNoteOffTheReminderList) {
  makeNotes({{"renew a", "Y"}, {"renew b", "Y"}});
  // Setting ding to "Y" before the browse opens gives the same reminder-only browse that the
  // start-up opens.
  ding = "Y";
  rt::Window* b = open(&BrowseNotes, "BrowseNotes");
  ASSERT_TRUE(b);
  ASSERT_EQ(topics(driver, b), (std::vector<std::string>{"renew a", "renew b"}));
  ASSERT_TRUE(driver.press(b, browse("&Change")));
  rt::Window* f = driver.waitForWindow("Updatednotes");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title(), "Changing a Notes Record");
  // The box starts checked, because the note's reminder is "Y", so this press clears it.
  ASSERT_TRUE(driver.press(f, form("DNO:REMINDER")));
  ASSERT_TRUE(driver.press(f, form("OK")));
  ASSERT_TRUE(driver.waitForClose("Updatednotes"));
  // The browse updates after the form closes, so the test waits for the row to drop from two to
  // one.
  EXPECT_TRUE(driver.waitUntil([&] { return driver.rowCount(b, browse.list()) == 1; }));
  EXPECT_EQ(topics(driver, b), (std::vector<std::string>{"renew b"}));
  driver.close(b);  // the close box ends the reminder-only showing too
  ASSERT_TRUE(driver.waitForClose("BrowseNotes"));
  // Closing the browse clears ding, so the next opening lists every note.
  EXPECT_EQ(ding.str(), "");
  // Without the flag every note shows, the reminder alone with its icon.
  b = open(&BrowseNotes, "BrowseNotes");
  ASSERT_TRUE(b);
  ASSERT_EQ(topics(driver, b), (std::vector<std::string>{"renew a", "renew b"}));
  EXPECT_FALSE(hasIcon(b, 0));
  EXPECT_TRUE(hasIcon(b, 1));
  driver.close(b);
}

TEST_F(NotesTest, ANewNoteShowsTodaysDateBeforeAnythingIsTyped) {
  rt::Window* b = open(&BrowseNotes, "BrowseNotes");
  ASSERT_TRUE(b);
  ASSERT_TRUE(driver.press(b, browse("&Insert")));
  rt::Window* f = driver.waitForWindow("Updatednotes");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->title(), "Adding a Notes Record");
  // Today's date is read once, and the same value is used for both the shown text and the stored
  // field.
  const std::int32_t today = rt::TODAY();
  // The form's date field shows today's date before any key is typed, formatted with the same
  // picture the test uses.
  EXPECT_EQ(f->text(form("DNO:DATE")), rt::Picture("@d17").format(rt::DateValue{today}));
  // Focus starts on the topic, so the typed keys land in it, and Return then ends the form as OK.
  EXPECT_EQ(driver.focusedControl(), form("DNO:TOPIC"));
  ASSERT_TRUE(driver.typeKeys("call the host"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitForClose("Updatednotes"));
  const auto notes = domaintest::readRecords<DnotesRecord>(DnotesDesc());
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].TOPIC.str(), "call the host");
  EXPECT_EQ(notes[0].DATE, today);
  // The reminder box was never touched, so the new record is stored with "N".
  EXPECT_EQ(notes[0].REMINDER.str(), "N");
  EXPECT_EQ(topics(driver, b), (std::vector<std::string>{"call the host"}));
  driver.close(b);
}

}  // namespace
