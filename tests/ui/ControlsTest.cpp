// Controls bound to variables, pictures on input, properties, sheets, and the base
// behaviour of OK, Cancel and rejected input.
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <functional>

#include "UiFixture.h"
#include "runtime/text/FixedString.h"

namespace uitest {
namespace {

using rt::ControlKind;
using rt::EventKind;
using rt::Flow;

TEST(BindingTest, TextIsCutAndPadded) {
  // Str<5> holds exactly five characters, so longer text is cut and shorter text is padded with
  // spaces.
  rt::Str<5> s;
  rt::Binding b(s);
  EXPECT_TRUE(b.set(std::string("abcdefgh")));
  EXPECT_EQ(s.raw(), "abcde");
  EXPECT_TRUE(b.set(std::string("ab")));
  EXPECT_EQ(s.raw(), "ab   ");
  // Reading it back drops the padding.
  EXPECT_EQ(std::get<std::string>(b.get()), "ab");
}

TEST(BindingTest, ZeroTerminatedTextKeepsItsTerminatorAndWholeCharacters) {
  char buf[6];
  std::memset(buf, 'x', sizeof buf);
  rt::Binding b(buf, sizeof buf, true);
  // abcd fills four bytes, and the two-byte é would use up the sixth byte the terminator needs, so
  // the text stops before it.
  EXPECT_TRUE(b.set(std::string("abcd\xC3\xA9z")));  // "é" would straddle the end
  EXPECT_STREQ(buf, "abcd");
  EXPECT_TRUE(b.set(std::string("a b ")));
  // Trailing spaces are kept here, unlike in the padded fixed-length form.
  EXPECT_STREQ(buf, "a b ");
}

TEST(BindingTest, NumbersThatDoNotFitAreRefusedNotWrapped) {
  std::int16_t sh = 7;
  std::uint8_t by = 7;
  rt::Decimal dec{123};
  std::int32_t day = 0;
  struct Case {
    rt::Binding b;
    rt::Value v;
    bool ok;
  };
  // Refused sets leave the variable alone, so each final value comes from the last accepted case
  // for that variable.
  const Case cases[] = {
      {rt::Binding(sh), 40000.0, false},   {rt::Binding(sh), -32768.0, true},
      {rt::Binding(by), 256.0, false},     {rt::Binding(by), -1.0, false},
      {rt::Binding(dec), 100000.0, false}, {rt::Binding(dec), std::string("x"), false},
      {rt::Binding(dec), -99999.99, true}, {rt::Binding::date(day), rt::DateValue{80000}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.b.set(c.v), c.ok) << rt::textOf(c.v);
  EXPECT_EQ(sh, -32768);
  EXPECT_EQ(by, 7);
  EXPECT_EQ(dec.hundredths, -9999999);
  EXPECT_EQ(day, 80000);
}

#pragma pack(push, 1)
struct OddRecord {
  char flag;
  double real;
  rt::Decimal money;
  std::int32_t day;
  std::int16_t count;
};
#pragma pack(pop)

TEST(BindingTest, FieldsOfPackedRecordsAtOddOffsetsKeepTheirValues) {
  OddRecord r{'x', 0, {}, 0, 0};
  auto at = [&](std::size_t offset) { return reinterpret_cast<char*>(&r) + offset; };
  const rt::Binding real = rt::Binding::field(rt::FieldType::Real, at(1), 8);
  const rt::Binding money = rt::Binding::field(rt::FieldType::Decimal, at(9), 4);
  const rt::Binding day = rt::Binding::field(rt::FieldType::Date, at(13), 4);
  const rt::Binding count = rt::Binding::field(rt::FieldType::Short, at(17), 2);
  ASSERT_TRUE(real.set(rt::Value(2.5)));
  ASSERT_TRUE(money.set(rt::Value(std::string("1234.56"))));
  ASSERT_TRUE(day.set(rt::Value(rt::DateValue{80000})));
  ASSERT_TRUE(count.set(rt::Value(-7.0)));
  EXPECT_FALSE(count.set(rt::Value(40000.0)));
  EXPECT_EQ(r.flag, 'x');
  // Unary plus copies each packed member into a temporary, so the comparison never binds a
  // reference to a misaligned field.
  EXPECT_EQ(+r.real, 2.5);
  EXPECT_EQ(+r.money.hundredths, 123456);
  EXPECT_EQ(+r.day, 80000);
  EXPECT_EQ(+r.count, -7);
  EXPECT_EQ(std::get<double>(real.get()), 2.5);
  EXPECT_EQ(std::get<rt::DateValue>(day.get()).day, 80000);
  EXPECT_EQ(rt::numberOf(count.get()), -7);
}

// A form with most kinds of control, bound to a small record.
struct Record {
  rt::Str<20> name;
  rt::Decimal cost{};
  rt::Str<1> flag;
  rt::Str<4> kind;
  rt::Str<10> pick;
  rt::Str<200> notes;
  std::int32_t renewal = 0;
};

// Radios 16 and 17 belong to option 15, tabs 21 and 22 belong to sheet 20, the text box 23 sits on
// tab 22, and date entry 24 sits on tab 21.
rt::WindowDesc formDesc() {
  rt::WindowDesc d;
  d.kind = rt::WindowKind::Dialog;
  d.title = "Update Things";
  d.add(ControlKind::Prompt, 10, "&Name:");
  d.entry(11, "@s20");
  d.add(ControlKind::Prompt, 12, "Cost:");
  d.entry(13, "@n10.2");
  // The check box stores Y when checked and N when cleared.
  d.add(ControlKind::Check, 14, "Flag").trueValue = "Y";
  d.controls.back().falseValue = "N";
  d.add(ControlKind::Option, 15, "Kind");
  d.add(ControlKind::Radio, 16, "Web", 15).value = "WEB";
  d.add(ControlKind::Radio, 17, "Mail", 15).value = "MAIL";
  d.add(ControlKind::DropList, 18).items = "one|two|three";
  d.add(ControlKind::Sheet, 20);
  d.add(ControlKind::Tab, 21, "General", 20);
  d.add(ControlKind::Tab, 22, "Notes", 20);
  d.add(ControlKind::Text, 23, {}, 22);
  d.entry(24, "@d2", 21);
  d.add(ControlKind::Button, 1, "OK").okButton = true;
  d.add(ControlKind::Button, 2, "Cancel").cancelButton = true;
  return d;
}

class FormController : public Recorder {
 public:
  // All bindings are made before Run, so the window opens showing the record's values.
  FormController(Record& r) : Recorder(formDesc(), "UpdateThings") {
    bind(11, r.name);
    bind(13, r.cost);
    bind(14, r.flag);
    bind(15, r.kind);
    bind(18, r.pick);
    bind(23, r.notes);
    bind(24, rt::Binding::date(r.renewal));
  }
  int performed = 0;
  int rejected = 0;
  Flow PerformRequest() override {
    ++performed;
    return Flow::Continue;
  }
  // Counts each rejection, then defers to the base reaction so its handling still applies.
  Flow OnRejected() override {
    ++rejected;
    return Recorder::OnRejected();
  }
};

class Controls : public UiTest {
 protected:
  // Runs the form on a thread of its own; the record and controller live there.
  rt::Window* openForm(rt::Request request = rt::Request::Change) {
    // The controller lives on the driver's thread, and form points to it only while Run executes,
    // so tests may use form only while the window is open.
    driver.start([this, request] {
      FormController f(rec);
      f.setRequest(request);
      form = &f;
      response = f.Run();
      form = nullptr;
    });
    return driver.waitForWindow("UpdateThings");
  }
  // The record as the form's thread sees it.
  Record& seen() { return rec; }
  // A value in each kind of control.
  void fill() {
    // Each control starts with a value the typed-change test can type back to.
    rec.name = "example.com";
    rec.cost = rt::Decimal{123456};
    rec.flag = "Y";
    rec.kind = "MAIL";
    rec.pick = "two";
    rec.notes = "line one";
  }

  Record rec;
  FormController* form = nullptr;
  int response = 0;
};

TEST_F(Controls, VariablesAreShownThroughTheirPictures) {
  fill();
  rec.renewal = 82000;
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->text(11), "example.com");
  // 123456 hundredths shown through @n10.2 gets two decimals and a thousands separator.
  EXPECT_EQ(w->text(13), "1,234.56");
  // Checked because flag equals the box's true value, Y.
  EXPECT_TRUE(static_cast<QCheckBox*>(w->control(14))->isChecked());
  EXPECT_EQ(rt::textOf(w->value(15)), "MAIL");
  EXPECT_EQ(w->text(18), "two");
  EXPECT_EQ(w->text(23), "line one");
  EXPECT_EQ(w->text(24), rt::Picture("@d2").format(rt::DateValue{82000}));
}

TEST_F(Controls, AcceptedInputGoesIntoItsVariable) {
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  driver.type(w, 11, "new name");
  // The separator is accepted on input, so 2,000.5 is stored as 200050 hundredths.
  driver.type(w, 13, "2,000.5");
  driver.press(w, 14);
  driver.press(w, 16);
  // Choices count from 1, so the third item, three, is picked.
  driver.choose(w, 18, 3);
  driver.type(w, 23, "memo text");
  EXPECT_EQ(seen().name, "new name");
  EXPECT_EQ(seen().cost.hundredths, 200050);
  EXPECT_EQ(seen().flag, "Y");
  EXPECT_EQ(seen().kind, "WEB");
  EXPECT_EQ(seen().pick, "three");
  EXPECT_EQ(seen().notes, "memo text");
  driver.press(w, 14);
  EXPECT_EQ(seen().flag, "N");
}

TEST_F(Controls, InputThePictureCannotTakeIsRejected) {
  rec.cost = rt::Decimal{500};
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  // The number picture cannot read this text, so the rejection handler runs once and cost keeps
  // 500 hundredths.
  driver.type(w, 13, "abc");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->rejected, 1);
  EXPECT_EQ(seen().cost.hundredths, 500);
  driver.type(w, 13, "999999");  // beyond DECIMAL's range: refused, not wrapped
  EXPECT_EQ(form->rejected, 2);
  EXPECT_EQ(seen().cost.hundredths, 500);
  // OK with a bad field goes back to it instead of completing.
  driver.press(w, 1);
  EXPECT_TRUE(driver.isOpen(w));
  EXPECT_EQ(form->performed, 0);
  driver.type(w, 13, "12");
  driver.press(w, 1);
  // Once the field holds a valid 12, OK closes the form with RequestCompleted and cost becomes
  // 1200 hundredths.
  EXPECT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_EQ(response, rt::RequestCompleted);
  EXPECT_EQ(seen().cost.hundredths, 1200);
}

// Leaving a field shows what it stored, in its picture; a refused text stays to be mended.
TEST_F(Controls, LeavingAFieldShowsItsValueInItsPicture) {
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  const struct {
    int control;
    const char* typed;
    const char* shown;
  } cases[] = {{13, "8", "8.00"},
               {13, "2000.5", "2,000.50"},
               {24, "1/5/27", "01/05/2027"},
               {24, "13/45/27", "13/45/27"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Tabs through the form until the wanted control has focus, and gives up after twenty presses.
    for (int i = 0; i < 20 && driver.focusedControl() != c.control; ++i)
      ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    ASSERT_EQ(driver.focusedControl(), c.control);
    // Ctrl+A selects the whole text so the typed keys replace it.
    ASSERT_TRUE(driver.hitKey(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(driver.typeKeys(c.typed));
    // Leaving the field is what reformats it through its picture.
    ASSERT_TRUE(driver.hitKey(Qt::Key_Tab));
    driver.pump();
    EXPECT_EQ(w->text(c.control), c.shown);
  }
  // Only the impossible date 13/45/27 was refused; both numbers and the valid date were taken.
  EXPECT_EQ(form->rejected, 1);
  EXPECT_EQ(seen().cost.hundredths, 200050);
}

TEST_F(Controls, BytesThatAreNotUtf8ShowAsWindows1252AndAnUnchangedFieldKeepsThem) {
  const std::string legacy = "Caf\xE9 \x93q\x94 \x80";
  rec.name = legacy;
  rec.notes = legacy;
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  const QString shown = QString::fromUtf8("Café “q” €");
  EXPECT_EQ(static_cast<QLineEdit*>(w->control(11))->text(), shown);
  EXPECT_EQ(static_cast<QPlainTextEdit*>(w->control(23))->toPlainText(), shown);
  driver.press(w, 1);
  ASSERT_TRUE(driver.waitForClose("UpdateThings"));
  // OK on an untouched field writes the original bytes back, not a re-encoding of the text that
  // was shown.
  EXPECT_EQ(seen().name.str(), legacy);
  EXPECT_EQ(seen().notes.str(), legacy);
}

TEST_F(Controls, CancelLeavesWithoutPerforming) {
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  driver.press(w, 2);
  EXPECT_TRUE(driver.waitForClose("UpdateThings"));
  EXPECT_EQ(response, rt::RequestCancelled);
}

TEST_F(Controls, ViewRequestMakesFieldsReadOnly) {
  rt::Window* w = openForm(rt::Request::View);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(static_cast<QLineEdit*>(w->control(11))->isReadOnly());
  EXPECT_TRUE(static_cast<QPlainTextEdit*>(w->control(23))->isReadOnly());
  // A check box has no read-only state, so it is disabled instead.
  EXPECT_FALSE(w->enabled(14));
}

TEST_F(Controls, SheetTabsReportChangesAndKeepTheirLook) {
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  // Tab positions count from 1, and position 1 is control 21.
  EXPECT_EQ(w->currentTab(20), 1);
  EXPECT_EQ(w->currentTabControl(20), 21);
  EXPECT_EQ(w->tabsOf(20), (std::vector<int>{21, 22}));
  EXPECT_EQ(w->parentOf(23), 22);
  driver.selectTab(w, 20, 2);
  EXPECT_EQ(w->currentTabControl(20), 22);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(countOf(*form->log, EventKind::NewSelection, 20), 1);

  w->setFillColor(21, 0xDEF5F8);
  w->setFontColor(21, 0x0000FF);
  // 400 | 0x2BC is 956, and the property reads back as that same combined number.
  w->setFontStyle(21, 400 | 0x2BC);
  EXPECT_EQ(w->fillColor(21), 0xDEF5F8);
  EXPECT_EQ(w->fontColor(21), 0x0000FF);
  EXPECT_EQ(w->fontStyle(21), 956);
  // A control takes the colour in the red-lowest order.
  w->setFillColor(11, 0x8FDCE7);
  // In red-lowest order, 0x8FDCE7 gives red E7, green DC and blue 8F.
  EXPECT_EQ(w->control(11)->palette().color(QPalette::Base), QColor(0xE7, 0xDC, 0x8F));
  w->setFontStyle(11, rt::fontstyle::Bold | rt::fontstyle::Italic);
  EXPECT_EQ(w->control(11)->font().weight(), QFont::Bold);
  EXPECT_TRUE(w->control(11)->font().italic());

  w->setHidden(22, true);
  EXPECT_TRUE(w->hidden(22));
  w->setEnabled(11, false);
  EXPECT_FALSE(w->enabled(11));
  w->setText(21, "Main");
  EXPECT_EQ(w->text(21), "Main");
}

TEST_F(Controls, RecallHistoryRestoresTheOpeningValue) {
  rec.name = "before";
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  // RecallHistory restores the value the field had when the form opened, not this later text.
  w->setText(11, "after");
  // RecallHistory acts on the focused control, so focus is moved to 11 and checked before the
  // call.
  w->selectControl(11);
  driver.activate(w);
  w->control(11)->setFocus();
  ASSERT_EQ(w->focusedControl(), 11);
  form->RecallHistory();
  EXPECT_EQ(w->text(11), "before");
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// A multi-document child holding a link entry, a progress bar that tops out at 200, a filled list,
// a prompt with its own font, an image and an empty list.
rt::WindowDesc gadgetsDesc() {
  rt::WindowDesc d;
  d.kind = rt::WindowKind::MdiChild;
  d.title = "Gadgets";
  d.entry(1, "@s40").link = true;
  rt::ControlDesc& bar = d.add(ControlKind::Progress, 2);
  bar.rangeHigh = 200;
  d.add(ControlKind::List, 3).items = "alpha|beta|gamma";
  rt::ControlDesc& title = d.add(ControlKind::Prompt, 4, "Tarnwick");
  title.font = "Arial Black";
  title.fontSize = 20;
  d.add(ControlKind::Image, 5);
  d.add(ControlKind::List, 6);  // no items: waits for a browse
  return d;
}

class Gadgets : public UiTest {};

TEST_F(Gadgets, LinkProgressListAndFonts) {
  std::int32_t done = 50;
  std::int32_t row = 0;
  auto log = std::make_shared<std::vector<rt::Event>>();
  Recorder* ctl = nullptr;
  driver.start([&] {
    Recorder w(gadgetsDesc(), "Gadgets");
    w.bind(2, done);
    w.bind(3, row);
    // The test reads events through this shared pointer, which now refers to the log Recorder
    // fills.
    log = w.log;
    ctl = &w;
    w.Run();
    ctl = nullptr;
  });
  rt::Window* w = driver.waitForWindow("Gadgets");
  ASSERT_NE(w, nullptr);

  // Clicking a link entry accepts it, and the entry shows a pointing-hand cursor.
  driver.click(w, 1, rt::key::MouseLeft);
  EXPECT_EQ(countOf(*log, EventKind::Accepted, 1), 1);
  EXPECT_EQ(w->control(1)->cursor().shape(), Qt::PointingHandCursor);

  EXPECT_EQ(rt::numberOf(w->value(2)), 50);
  done = 260;  // beyond the bar's range: shown full, not wrapped
  ASSERT_NE(ctl, nullptr);
  ctl->RefreshItems();
  // RefreshItems re-reads done, and 260 exceeds the range, so the bar sits at its high end of 200.
  EXPECT_EQ(rt::numberOf(w->value(2)), 200);

  EXPECT_EQ(driver.rowCount(w, 3), 3);
  EXPECT_EQ(driver.cell(w, 3, 2), "beta");
  driver.choose(w, 3, 3);
  EXPECT_EQ(countOf(*log, EventKind::NewSelection, 3), 1);
  EXPECT_EQ(countOf(*log, EventKind::Accepted, 3), 1);
  // Choosing the third row raises NewSelection and Accepted, then stores 3 in the bound row.
  EXPECT_EQ(row, 3);
  EXPECT_EQ(driver.rowCount(w, 6), 0);
  // The empty list has no row 1, so the choice fails and nothing is accepted.
  EXPECT_FALSE(driver.choose(w, 6, 1));
  EXPECT_EQ(countOf(*log, EventKind::Accepted, 6), 0);

  const QFont f = w->control(4)->font();
  // The family named in the description is replaced by this one; the size is kept and the weight
  // is at least bold.
  EXPECT_EQ(f.family(), "Liberation Sans");
  EXPECT_EQ(f.pointSize(), 20);
  EXPECT_GE(f.weight(), QFont::Bold);

  w->setImage(5, "no such picture.jpg");  // missing: shows nothing, says nothing
  EXPECT_TRUE(static_cast<QLabel*>(w->control(5))->pixmap().isNull());
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Changed by the user's keys, each kind of control in turn: a change stays one while the
// program shows the value it took from it, and is none once typed back to what the program
// showed (the same number in another spelling too) or replaced by a value of the program's.
TEST_F(Controls, TypedChangesAreWhatTheUserChangedInEachKindOfControl) {
  fill();
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(w->hasTypedChanges()) << "as it opened";
  const auto typeOver = [this](std::string_view text) {
    return driver.hitKey(Qt::Key_A, Qt::ControlModifier) && driver.typeKeys(text);
  };
  // Returns a callable, so each case can hold its change and its way back without running them
  // yet.
  const auto hit = [this](Qt::Key key) { return [this, key] { return driver.hitKey(key); }; };
  const auto type = [&](const char* text) { return [&typeOver, text] { return typeOver(text); }; };
  struct Case {
    const char* what;
    int control;
    std::function<bool()> change, back;
  };
  // Each case starts from fill()'s value, makes one change and then undoes it; the option case
  // acts on the selected Mail radio, and the drop list case moves from two to three and back.
  const Case cases[] = {
      {"entry", 11, type("example.org"), type("example.com")},
      {"number", 13, type("99"), type("1234.56")},
      {"check box", 14, hit(Qt::Key_Space), hit(Qt::Key_Space)},
      {"option", 17, hit(Qt::Key_Up), hit(Qt::Key_Down)},
      {"drop list", 18, hit(Qt::Key_Down), hit(Qt::Key_Up)},
      {"text box", 23, type("other lines"), type("line one")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w->selectControl(c.control);
    ASSERT_TRUE(c.change());
    EXPECT_TRUE(w->hasTypedChanges());
    // Storing the values and showing them again does not clear the user's change.
    form->UpdateItemValues();
    form->RefreshItems();
    EXPECT_TRUE(w->hasTypedChanges()) << "shown again as taken";
    ASSERT_TRUE(c.back());
    EXPECT_FALSE(w->hasTypedChanges()) << "put back";
  }
  // A value set by the program becomes the new baseline, so it is not a typed change.
  w->setValue(11, std::string("shown.example"));
  EXPECT_FALSE(w->hasTypedChanges()) << "the program's own value";
  w->selectControl(11);
  ASSERT_TRUE(typeOver("typed.example"));
  // The program sets what the user typed in another letter case, so the field still counts as the
  // user's change.
  w->setValue(11, std::string("TYPED.EXAMPLE"));
  EXPECT_TRUE(w->hasTypedChanges()) << "the program's spelling of the user's value";
}

TEST_F(Controls, DropListKeepsAValueThatIsNoneOfItsItems) {
  rec.pick = "zzz";
  rt::Window* w = openForm();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->text(18), "zzz");  // shown as it is
  ASSERT_NE(form, nullptr);
  form->UpdateItemValues();
  // Reading the values back stores the shown text as it stands.
  EXPECT_EQ(seen().pick, "zzz");  // neither blanked nor replaced by the first item
  driver.choose(w, 18, 1);
  EXPECT_EQ(seen().pick, "one");
}

TEST_F(Controls, PrintableKeysCanBeAlertKeys) {
  auto log = std::make_shared<std::vector<rt::Event>>();
  driver.start([&] {
    Recorder w(simpleWindow("Keys"), "Keys");
    w.addAlertKey('a');
    log = w.log;
    w.Run();
  });
  rt::Window* w = driver.waitForWindow("Keys");
  ASSERT_NE(w, nullptr);
  driver.pressKey(w, 3, 'b');
  driver.pressKey(w, 3, 'a');
  driver.pressKey(w, 3, rt::key::F1 + 1);  // F2: not registered, and not 'q'
  ASSERT_EQ(countOf(*log, EventKind::AlertKey), 1);
  for (const rt::Event& e : *log) {
    if (e.kind == EventKind::AlertKey) {
      EXPECT_EQ(e.key, 'a');
    }
  }
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(Controls, WizardSheetIsTurnedByTheProgramOnly) {
  std::int16_t page = 2;
  driver.start([&] {
    rt::WindowDesc d = simpleWindow("Wizard");
    // A wizard sheet hides its tab bar, so only the program can turn its pages.
    d.add(ControlKind::Sheet, 20).wizard = true;
    d.add(ControlKind::Tab, 21, "Step 1", 20);
    d.add(ControlKind::Tab, 22, "Step 2", 20);
    d.add(ControlKind::Tab, 23, "Step 3", 20);
    d.entry(24, "@s10", 23);
    Recorder w(d, "Wizard");
    // The bound int16 holds the tab position, counted from 1; it sets the tab shown and receives
    // the tab in front.
    w.bind(20, page);
    w.Run();
  });
  rt::Window* w = driver.waitForWindow("Wizard");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->wizard(20));
  EXPECT_FALSE(static_cast<QTabWidget*>(w->control(20))->tabBar()->isVisible());
  EXPECT_EQ(w->currentTab(20), 2);  // shown from its variable
  w->setCurrentTab(20, 9);          // no such tab: stays
  EXPECT_EQ(w->currentTab(20), 2);
  w->selectControl(24);  // a control on another tab brings its tab forward
  EXPECT_EQ(w->currentTabControl(20), 23);
  // Writing the values back stores the tab now in front, the third, into page.
  EXPECT_TRUE(w->updateValues());
  EXPECT_EQ(page, 3);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST_F(Controls, PlacesGivenInTheDescriptionAreKept) {
  driver.start([] {
    rt::WindowDesc d;
    d.kind = rt::WindowKind::Plain;
    rt::ControlDesc& name = d.add(ControlKind::Prompt, 1, "Tarnwick");
    // Positions and sizes given here are used as they stand for the widget geometry.
    name.x = 10, name.y = 8, name.width = 200, name.height = 30;
    rt::ControlDesc& line = d.add(ControlKind::Prompt, 2, "Version 1.0");
    line.x = 10, line.y = 44, line.width = 150, line.height = 16;
    Recorder w(d, "placed");
    w.Run();
  });
  rt::Window* w = driver.waitForWindow("placed");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->control(1)->geometry(), QRect(10, 8, 200, 30));
  EXPECT_EQ(w->control(2)->geometry(), QRect(10, 44, 150, 16));
  // The window grows to hold its controls: 10 + 200 across and 44 + 16 down.
  EXPECT_GE(w->widget()->width(), 210);
  EXPECT_GE(w->widget()->height(), 60);
}

}  // namespace
}  // namespace uitest
