// What a table window takes from its program's context: the look made at open, told of tab
// changes and dropped at close; procedures called by name, unavailable when missing.
#include "runtime/ui/TableWindows.h"

#include <map>

#include "ThingTables.h"
#include "UiFixture.h"
#include "runtime/expr/BindTable.h"
#include "runtime/text/Strings.h"

namespace {

using browsetest::Things;
using K = rt::ControlKind;
using B = rt::ButtonRole;

// Counts RecordedLook's lifetime events; the tests read it after opening, changing tabs and
// closing.
struct LookLog {
  int made = 0, tabChanges = 0, dropped = 0;
};

// WindowLook that counts its own construction, tab changes and destruction in a shared LookLog.
class RecordedLook : public rt::WindowLook {
 public:
  explicit RecordedLook(LookLog& log) : log_(log) { ++log_.made; }
  ~RecordedLook() override { ++log_.dropped; }
  void tabChanged() override { ++log_.tabChanges; }

 private:
  LookLog& log_;
};

class TableWindowsTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    browsetest::resolveThings(context, names, data);
    // Procedures are found by name in the map; "Missing" is not there, so it resolves to null.
    context.procedure = [this](std::string_view name) -> rt::TableProcedure {
      auto it = procedures.find(std::string(name));
      return it == procedures.end() ? nullptr : it->second;
    };
    // Each window opened through this context gets a new RecordedLook that logs into log.
    context.look = [this](rt::Window&) { return std::make_unique<RecordedLook>(log); };
    table = {.context = &context,
             .procedure = "BrowseThings",
             .title = "Things",
             .controls = {{1, K::List},
                          {2, K::Sheet},
                          {3, K::Tab, "One", 2},
                          {4, K::Tab, "Two", 2},
                          {5, K::Button, "Known"},
                          {6, K::Button, "Missing"},
                          {7, K::Button, "Close"}},
             .buttons = {{5, B::Call, "Known"}, {6, B::Call, "Missing"}, {7, B::Close}},
             .lists = {{.control = 1,
                        .file = data.file.get(),
                        .format = "80L(2)|M~Name~@s40@",
                        .fields = {"THI:NAME"},
                        .orders = {{.key = "THI:name"}}}},
             .relations = {&relationsPtr}};
  }

  // Runs the browse on a procedure thread and waits for a window with its procedure's name.
  rt::Window* open() {
    driver.start([this] { rt::RunBrowse(table); }, 50000, "BrowseThings");
    return driver.waitForWindow("BrowseThings");
  }

  // Kept in a function-local static because known is a plain function with no captures; the count
  // outlives a test, so tests reset it first.
  static int& knownCalls() {
    static int n = 0;
    return n;
  }
  static void known() { ++knownCalls(); }

  Things data;
  // The table holds the address of this pointer, so it must stay alive, and in place, as long as
  // the table.
  rt::FileRelations* relationsPtr = &data.relations;
  rt::BindTable names;
  std::map<std::string, rt::TableProcedure> procedures{{"Known", &known}};
  LookLog log;
  rt::TableContext context;
  rt::WindowTable table{.context = nullptr, .procedure = "", .title = "", .controls = {}};
};

TEST_F(TableWindowsTest, LookIsMadeAtOpenToldOfTabsAndDroppedAtClose) {
  rt::Window* w = open();
  ASSERT_TRUE(w);
  EXPECT_EQ(log.made, 1);
  const int before = log.tabChanges;
  ASSERT_TRUE(driver.selectTab(w, 2, 2));
  driver.pump();
  EXPECT_GT(log.tabChanges, before);
  EXPECT_EQ(log.dropped, 0);
  // Control 7 is the Close button, whose closing drops the look.
  ASSERT_TRUE(driver.press(w, 7));
  ASSERT_TRUE(driver.waitForClose("BrowseThings"));
  EXPECT_EQ(log.dropped, 1);
}

TEST_F(TableWindowsTest, CalledProceduresAreFoundByNameOrUnavailable) {
  knownCalls() = 0;
  rt::Window* w = open();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->enabled(5));
  // Button 6 calls "Missing", which resolves to null, so it starts disabled.
  EXPECT_FALSE(w->enabled(6));
  ASSERT_TRUE(driver.press(w, 5));
  driver.pump();
  EXPECT_EQ(knownCalls(), 1);
}

}  // namespace

TEST(ControlNamedTest, FindsTheOneControlByFieldElseCaption) {
  const std::vector<rt::ControlRow> controls = {{1, K::Prompt, "Name:"},
                                                {2, K::Entry, "", 0, "THI:NAME"},
                                                {3, K::Check, "Name:", 0, "THI:FLAG"},
                                                {4, K::Button, "Web"},
                                                {5, K::Button, "Web"}};
  EXPECT_EQ(rt::controlNamed(controls, "THI:NAME"), 2);
  // "Name:" is also the caption of control 3, but that control has a field, so only the prompt
  // answers to it.
  EXPECT_EQ(rt::controlNamed(controls, "Name:"), 1);  // a field's control is not named by caption
  EXPECT_EQ(rt::controlField(controls, 3), "THI:FLAG");
  EXPECT_EQ(rt::controlField(controls, 4), "");
  // Two controls share "Web", none has THI:GROUP, and an empty name matches nothing, so each
  // throws.
  for (const char* unanswered : {"Web", "THI:GROUP", ""})
    EXPECT_THROW(rt::controlNamed(controls, unanswered), std::logic_error) << unanswered;
}
