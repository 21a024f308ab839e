// The form behaviour over a real file: requests, reserved auto-numbered records, refused
// stores, OK order, cancel, delete without a window, drop lists, check boxes and memos.
#include <QComboBox>
#include <QLineEdit>

#include "ListBrowserTestHarness.h"
#include "runtime/data/ErrorReporter.h"
#include "runtime/ui/Window.h"

namespace browsetest {
namespace {

class FormTest : public BrowseTest {
 protected:
  // Clears the shared reporter so every contains() check in a test sees only the messages raised
  // since that test began.
  void SetUp() override { rt::defaultReporter().clear(); }
  void TearDown() override {
    // Puts the confirmation answer back to Yes, so a No set by one test does not carry into the
    // next.
    rt::defaultReporter().answer = rt::Answer::Yes;
    BrowseTest::TearDown();
  }
  // Sets the request before the form's thread starts, so the form reads it when it runs, then
  // waits for the form's window; callers check the result with ASSERT_TRUE.
  rt::Window* start(FormRun& form, rt::Request request) {
    rt::setCallRequest(request);
    driver.start([&form] { form(); }, 25000, "UpdateThings");
    return driver.waitForWindow("UpdateThings");
  }
  // Makes the record current, as a browse does before it calls the form.
  static void current(Things& data, std::string_view name) {
    // Sets the key field and reads by kByName, which loads the whole record, the memo included,
    // into the buffer; a failed ASSERT here leaves only this helper, not the calling test.
    data.rec.name = name;
    ASSERT_TRUE(data.file->get(kByName));
  }
};

// Each cancelled insert must give its reserved record back: the count goes to 1 while the form is
// open and back to 0 once it closes, and the first record really stored still gets recid 1.
TEST_F(FormTest, CancelledInsertsLeaveNoReservedRecordBehind) {
  Things& data = things();
  FormRun& form = formFor(data);
  for (int round = 0; round < 3; ++round) {
    rt::Window* w = start(form, rt::Request::Insert);
    ASSERT_TRUE(w);
    EXPECT_EQ(data.file->records(), 1);  // reserved while the form is open
    driver.press(w, cCancel);
    ASSERT_TRUE(driver.waitForClose("UpdateThings"));
    EXPECT_EQ(data.file->records(), 0) << round;
  }
  rt::Window* w = start(form, rt::Request::Insert);
  ASSERT_TRUE(w);
  driver.close(w);  // the close box cancels too
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_EQ(data.file->records(), 0);

  w = start(form, rt::Request::Insert);
  ASSERT_TRUE(w);
  driver.type(w, cName, "Real");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_EQ(data.file->records(), 1);
  current(data, "Real");
  // Four reservations were undone before this insert, so recid 1 shows that none of them used up a
  // number.
  EXPECT_EQ(std::int32_t{data.rec.recid}, 1);
  // Three Cancel presses and the close box answer RequestCancelled; only the final OK answers
  // RequestCompleted.
  EXPECT_EQ(form.responses,
            (std::vector<int>{rt::RequestCancelled, rt::RequestCancelled, rt::RequestCancelled,
                              rt::RequestCancelled, rt::RequestCompleted}));
}

TEST_F(FormTest, ARefusedDuplicateKeepsTheFormOpenAndWritesNothing) {
  // The same refusal is checked on an auto-numbered file and on a plain one; SCOPED_TRACE names
  // which one in any failure.
  for (bool autoNumber : {true, false}) {
    SCOPED_TRACE(autoNumber ? "auto-numbered" : "plain");
    Things& data = things(autoNumber);
    data.add("Alpha");
    FormRun& form = formFor(data);
    rt::Window* w = start(form, rt::Request::Insert);
    ASSERT_TRUE(w);
    driver.type(w, cName, "ALPHA");  // the unique key ignores case
    driver.press(w, cOk);
    EXPECT_TRUE(driver.isOpen(w));
    // Any one of these three messages passes, so the check does not depend on which one the
    // refusal raises.
    EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::DuplicateKey) ||
                rt::defaultReporter().contains(rt::MessageId::RecordNotUpdated) ||
                rt::defaultReporter().contains(rt::MessageId::RecordNotAdded));
    // The title still shows the insert text, so the refused store left the form in its insert
    // mode.
    EXPECT_EQ(w->title(), "Record Will Be Added");
    driver.press(w, cCancel);
    ASSERT_TRUE(driver.waitForClose("UpdateThings"));
    // Only Alpha is on file and it keeps recid 1, so the refused store wrote nothing and did not
    // renumber.
    EXPECT_EQ(data.file->records(), 1);
    current(data, "Alpha");
    EXPECT_EQ(std::int32_t{data.rec.recid}, 1);
    // Clears the messages before the second pass so its check cannot pass on the first pass's
    // messages.
    rt::defaultReporter().clear();
  }
}

// A refusal must not spoil the form: after the duplicate Alpha is refused, changing the name to
// Beta and pressing OK again stores it, giving two records.
TEST_F(FormTest, AStoreRefusedOnceCanBeCorrectedAndCompleted) {
  Things& data = things();
  data.add("Alpha");
  FormRun& form = formFor(data);
  rt::Window* w = start(form, rt::Request::Insert);
  ASSERT_TRUE(w);
  driver.type(w, cName, "Alpha");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.isOpen(w));
  driver.type(w, cName, "Beta");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_EQ(data.file->records(), 2);
  EXPECT_TRUE(data.has("Beta"));
}

// The log must show the pending entry's accepted event first and the OK code second, and the date
// the OK code puts into the buffer must be on file, so the OK code runs before the store.
TEST_F(FormTest, TheFormsOwnOkCodeRunsAfterThePendingEditAndBeforeTheStore) {
  Things& data = things();
  data.add("Alpha");
  current(data, "Alpha");
  std::vector<std::string> log;
  FormRun& form = formFor(data);
  form.configure = [&](TestForm& f) {
    f.log = &log;
    f.okCode = [&data] { data.rec.date = 81234; };  // stored with the record
  };
  rt::Window* w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  // Typed but not yet left: the entry's accepted event has not come.
  auto* edit = qobject_cast<QLineEdit*>(w->control(cName));
  ASSERT_TRUE(edit);
  w->selectControl(cName);
  edit->setText("Typed");
  edit->setModified(true);
  // Lets queued events run so the focus check sees the selection made above.
  driver.pump();
  ASSERT_EQ(w->focusedControl(), cName);
  w->post(rt::EventKind::Accepted, cOk);  // OK by the keyboard: the focus stays
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_EQ(log, (std::vector<std::string>{"accepted 1", "ok code"}));
  // The change renamed the current record, so Alpha is gone and Typed carries the date set by the
  // OK code.
  EXPECT_FALSE(data.has("Alpha"));
  current(data, "Typed");
  EXPECT_EQ(std::int32_t{data.rec.date}, 81234);
}

// Renaming Beta to "alpha" collides with Alpha under the case-blind key, so the store is refused;
// the OK code has already run once by then, and cancelling afterwards leaves Beta on file with the
// buffer still holding Beta.
TEST_F(FormTest, OkCodeWritesToOtherFilesStayWhenTheStoreIsRefused) {
  Things& data = things();
  data.add("Alpha");
  data.add("Beta");
  current(data, "Beta");
  int okRuns = 0;
  FormRun& form = formFor(data);
  form.configure = [&](TestForm& f) { f.okCode = [&okRuns] { ++okRuns; }; };
  rt::Window* w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  driver.type(w, cName, "alpha");
  driver.press(w, cOk);
  EXPECT_TRUE(driver.isOpen(w));
  EXPECT_EQ(okRuns, 1);
  driver.press(w, cCancel);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_TRUE(data.has("Beta"));
  EXPECT_EQ(data.rec.name.str(), "Beta");  // the buffer as it was
}

// A delete request opens no window: the form asks for confirmation through the reporter, whose
// answer decides. With No, Alpha stays, ConfirmDelete was raised and the form answers
// RequestCancelled.
TEST_F(FormTest, DeleteIsCarriedOutWithoutTheWindowAfterTheConfirmation) {
  Things& data = things();
  data.add("Alpha");
  data.add("Beta");
  FormRun& form = formFor(data);

  current(data, "Alpha");
  rt::defaultReporter().answer = rt::Answer::No;
  rt::setCallRequest(rt::Request::Delete);
  driver.start([&form] { form(); }, 25000, "UpdateThings");
  // No window is awaited here; the test waits for the form's thread to finish instead.
  driver.waitForThreadsToEnd();
  EXPECT_TRUE(data.has("Alpha"));
  EXPECT_TRUE(rt::defaultReporter().contains(rt::MessageId::ConfirmDelete));

  // Reads Alpha again so the second request acts on a freshly loaded record.
  current(data, "Alpha");
  rt::defaultReporter().answer = rt::Answer::Yes;
  rt::setCallRequest(rt::Request::Delete);
  driver.start([&form] { form(); }, 25000, "UpdateThings");
  driver.waitForThreadsToEnd();
  EXPECT_FALSE(data.has("Alpha"));
  EXPECT_EQ(data.file->records(), 1);
  // One response per request: the refused confirmation, then the carried-out delete.
  EXPECT_EQ(form.responses, (std::vector<int>{rt::RequestCancelled, rt::RequestCompleted}));
}

// A view request takes its title from the view text set through SetActionTexts; the G2 typed into
// the group never reaches the file, yet OK still answers RequestCompleted.
TEST_F(FormTest, AViewRequestShowsTheRecordAndWritesNothing) {
  Things& data = things();
  data.add("Alpha", "G1");
  current(data, "Alpha");
  FormRun& form = formFor(data);
  form.configure = [](TestForm& f) {
    rt::ActionTexts texts;
    texts.view = "Viewing a Things Record";
    f.SetActionTexts(texts);
  };
  rt::Window* w = start(form, rt::Request::View);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title(), "Viewing a Things Record");
  EXPECT_EQ(w->text(cGroup), "G1");
  driver.type(w, cGroup, "G2");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  current(data, "Alpha");
  EXPECT_EQ(data.rec.group.str(), "G1");
  EXPECT_EQ(form.responses, std::vector<int>{rt::RequestCompleted});
}

// Pressing the check box turns the flag to Y and a second press turns it back to N; the typed note
// is stored in the memo along with the record.
TEST_F(FormTest, ChecksAndMemosAreStoredWithTheRecord) {
  Things& data = things();
  data.add("Alpha");
  current(data, "Alpha");
  FormRun& form = formFor(data);
  rt::Window* w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  driver.press(w, cFlag);
  driver.type(w, cNotes, "a note");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  // Fills the memo buffer with x before reading back, so the compare below can only pass if the
  // read brought the stored note in.
  std::memset(data.memo, 'x', sizeof data.memo);
  current(data, "Alpha");
  EXPECT_EQ(data.rec.flag.str(), "Y");
  EXPECT_EQ(rt::clipView(data.memo, sizeof data.memo), "a note");

  w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  driver.press(w, cFlag);
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  current(data, "Alpha");
  EXPECT_EQ(data.rec.flag.str(), "N");
}

// The History toolbar event puts the focused field back to its value at opening: the typed G2
// becomes G1 again, and G1 is what OK stores.
TEST_F(FormTest, PreviousValuePutsTheFocusedFieldBack) {
  Things& data = things();
  data.add("Alpha", "G1");
  current(data, "Alpha");
  FormRun& form = formFor(data);
  rt::Window* w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  driver.type(w, cGroup, "G2");
  // History acts on the focused control, so the group is selected and the events pumped before the
  // event is posted.
  w->selectControl(cGroup);
  driver.pump();
  w->post(rt::EventKind::Accepted, rt::toolbar::History);
  driver.pump();
  EXPECT_EQ(w->text(cGroup), "G1");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  current(data, "Alpha");
  EXPECT_EQ(data.rec.group.str(), "G1");
}

// A second file whose names fill the drop list.
struct Source {
  Source() {
    // Fills the memo with spaces before the file is created and opened, so records added later
    // carry a blank memo rather than indeterminate bytes.
    std::memset(memo, ' ', sizeof memo);
    file = std::make_unique<rt::KeyedFile>(desc, &rec, std::vector<char*>{memo});
    file->create();
    file->open();
  }
  void add(std::string_view name) {
    // Clears the whole buffer first so no field from the previous add carries over; recid counts
    // up from 1.
    rec = Thing{};
    rec.name = name;
    rec.recid = ++id;
    file->add();
  }
  // The same layout as the Things file under another disk name, so the two files stay apart.
  rt::FileDesc desc = [] {
    rt::FileDesc d = thingDesc();
    d.diskName = "SOURCES";
    return d;
  }();
  Thing rec{};
  char memo[60];
  std::unique_ptr<rt::KeyedFile> file;
  int id = 0;
};

// Choosing an entry copies its name into the target field at the field's width: "A name much
// longer than ten" is cut to the ten characters "A name muc", in the buffer and on the group
// entry, and OK stores that.
TEST_F(FormTest, DropListCopiesTheChosenEntryCutToTheTargetsWidth) {
  Things& data = things();
  data.add("Alpha", "Keep");
  Source source;
  source.add("Short");
  source.add("A name much longer than ten");
  source.add("Another one");
  current(data, "Alpha");
  FormRun& form = formFor(data);
  form.configure = [&](TestForm& f) {
    f.AddDropList(cPick, *source.file, "THI:NAME", data.rec.group);
  };
  rt::Window* w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  auto* box = qobject_cast<QComboBox*>(w->control(cPick));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->count(), 3);
  EXPECT_EQ(box->currentIndex(), -1);  // "Keep" is none of them: nothing chosen
  driver.choose(w, cPick, 2);
  EXPECT_EQ(data.rec.group.str(), "A name muc");
  EXPECT_EQ(w->text(cGroup), "A name muc");
  driver.press(w, cOk);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  current(data, "Alpha");
  EXPECT_EQ(data.rec.group.str(), "A name muc");

  w = start(form, rt::Request::Change);  // the cut value shows its entry as chosen
  ASSERT_TRUE(w);
  box = qobject_cast<QComboBox*>(w->control(cPick));
  EXPECT_EQ(box->currentIndex(), 1);
  driver.press(w, cCancel);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
}

// A stored value that matches no entry shows as the box's placeholder with no entry chosen, and
// finishing the form with Return stores it unchanged.
TEST_F(FormTest, AFormLeftAloneDoesNotChangeAFieldThatIsNotInItsDropList) {
  Things& data = things();
  data.add("Alpha", "Gone");
  Source source;
  source.add("Other");
  current(data, "Alpha");
  FormRun& form = formFor(data);
  form.configure = [&](TestForm& f) {
    f.AddDropList(cPick, *source.file, "THI:NAME", data.rec.group);
  };
  rt::Window* w = start(form, rt::Request::Change);
  ASSERT_TRUE(w);
  // It shows as stored (an entry renamed since), though none of the entries is chosen.
  auto* box = qobject_cast<QComboBox*>(w->control(cPick));
  ASSERT_TRUE(box);
  EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_EQ(box->placeholderText(), "Gone");
  EXPECT_EQ(w->text(cPick), "Gone");
  ASSERT_TRUE(driver.hitKey(Qt::Key_Return));
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  current(data, "Alpha");
  EXPECT_EQ(data.rec.group.str(), "Gone");
}

}  // namespace
}  // namespace browsetest
