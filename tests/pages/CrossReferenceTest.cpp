// The cross-reference views over small detail files: their queries typed into the query
// dialog, the filter handed over for printing, kept queries loaded again.
#include <QComboBox>
#include <algorithm>

#include "common/Procedures.h"
#include "dictionary/Globals.h"
#include "pages/CrossReference.h"
#include "runtime/text/Strings.h"
#include "runtime/ui/QueryByExample.h"
#include "tests/pages/QueryDialogDriving.h"
#include "tests/support/DomainsTestFixture.h"
#include "tests/support/ExpectMessage.h"
#include "tests/support/TableControls.h"

using rt::testing::expectMessage;
using ::testing::_;
using ::testing::AllOf;
using ::testing::HasSubstr;

namespace {

using namespace domaintest;

// One entry per cross-reference view. `name` is used as the window name, the procedure name and
// the ini section. `pagePath` is the field `fill` writes "/pN.htm" into. Indexes into `queried`
// are what `query` passes to the dialog.
struct Member {
  void (*procedure)();
  const char* name;
  const rt::FileDesc& (*desc)();
  const char* pagePath;
  std::vector<const char*> columns;  // the list's, in order
  std::vector<const char*> queried;  // the query fields, in the dialog's order
  const char* form;
};

// Later tests pick views by index: 0 is viewimages, 2 viewlinks, 3 viewmeta and 4 viewscripts.
// Reordering this table changes which view those tests exercise. viewmeta's path field is
// WEBPAGEPATH rather than WEBPAGEPATHNAME.
const Member kMembers[] = {
    {&pages::viewimages,
     "viewimages",
     &WPIMGDesc,
     "WEBPAGEPATHNAME",
     {"DOMAINNAME", "PAGE", "WEBPAGEIMG", "CURRENTLYUSE"},
     {"DOMAINNAME", "PAGE", "WEBPAGEIMG"},
     "UpdateWPIMG"},
    {&pages::viewforms,
     "viewforms",
     &WPFormDesc,
     "WEBPAGEPATHNAME",
     {"PAGE", "DOMAINNAME", "WEBPAGEPATHNAME", "FORMLINE1", "FORMLINE2", "FORMLINE3"},
     {"DOMAINNAME", "PAGE", "FORMLINE1"},
     "UpdateWPForm"},
    {&pages::viewlinks,
     "viewlinks",
     &WPLinksDesc,
     "WEBPAGEPATHNAME",
     {"DOMAINNAME", "PAGENAME", "WEBPAGELINK"},
     {"DOMAINNAME", "PAGENAME", "WEBPAGELINK"},
     "UpdateWPLinks"},
    {&pages::viewmeta,
     "viewmeta",
     &WPMetaDesc,
     "WEBPAGEPATH",
     {"DOMAINNAME", "PAGENAME", "METANAME", "METACONTENTS"},
     {"DOMAINNAME", "PAGENAME", "METANAME", "METACONTENTS"},
     "UpdateWPMeta"},
    {&pages::viewscripts,
     "viewscripts",
     &WPScriptsDesc,
     "WEBPAGEPATHNAME",
     {"DOMAINNAME", "PAGENAME", "SCRIPTLINE1"},
     {"DOMAINNAME", "PAGENAME", "SCRIPTLINE1"},
     "UpdateWPScripts"},
};

// Stored in every queried field, shifted by one per record, so each field holds each.
const std::vector<std::string> kStored = {"Alpha's (x) & co", "ALPHA.com", "beta",
                                          "\xc3\x9cn\xc3\xaf"
                                          "code-Stra\xc3\x9f"
                                          "e",
                                          "zeta"};
// Typed: a stored text with its quote, parentheses and "&" (in other letter cases), unicode,
// and a try at widening the query.
const std::vector<std::string> kTyped = {"alpha's (X) & CO",
                                         "Stra\xc3\x9f"
                                         "e",
                                         "') OR ('1'='1"};
// With five stored texts, each text lands in exactly two of the ten records per field. Paths
// "/p0.htm".."/p9.htm" are single-digit, so their text order equals insertion order, which
// `expected` relies on. Above ten, "/p10.htm" would sort before "/p2.htm".
constexpr int kRecords = 10;

// A view's controls, through the table of its window.
tabletest::Controls controls(const rt::Window* w) {
  // The table of controls is looked up through the procedure that opened the window.
  return {w->procedure()};
}

// `holds` is the test's own model of an operator; the main test applies it to upper-cased texts on
// both sides.
struct Operator {
  char key;  // typed into the operator's list
  bool (*holds)(const std::string& field, const std::string& value);
};
// Contains, begins with, equals, less than, greater than. The last three compare the upper-cased
// strings lexicographically, byte by byte.
const Operator kOperators[] = {
    {'c', [](const std::string& f, const std::string& v) { return f.find(v) != f.npos; }},
    {'b', [](const std::string& f, const std::string& v) { return f.starts_with(v); }},
    {'e', [](const std::string& f, const std::string& v) { return f == v; }},
    {'l', [](const std::string& f, const std::string& v) { return f < v; }},
    {'g', [](const std::string& f, const std::string& v) { return f > v; }},
};

using Record = std::vector<std::pair<std::string, std::string>>;  // field, text

// Returns the first text stored under `field`. A field `fill` never set yields "", so columns such
// as CURRENTLYUSE or FORMLINE2 are expected empty.
std::string valueOf(const Record& r, std::string_view field) {
  for (const auto& [f, v] : r)
    if (f == field) return v;
  return "";
}

// Builds each view's file, reads its list back as "cell|cell|" rows, predicts those rows, and
// captures the filter a view hands over.
class CrossReferenceTest : public WindowsTest {
 protected:
  // Records in page-path order, each queried field a stored text.
  std::vector<Record> fill(const Member& m) {
    std::vector<Record> records;
    const rt::FileDesc& d = m.desc();
    // The file is bound to this buffer, so `add()` stores whatever was last written into it.
    std::vector<char> buffer(d.recordSize);
    rt::KeyedFile f(d, buffer.data());
    // The file is created fresh before opening, so records from an earlier view or loop do not
    // remain.
    EXPECT_TRUE(f.create());
    EXPECT_TRUE(f.open());
    for (int i = 0; i < kRecords; ++i) {
      // The record's path comes first; each queried field follows.
      Record r = {{m.pagePath, "/p" + std::to_string(i) + ".htm"}};
      // The stored text is shifted by field: for record i=1 and field q=2 it is kStored[3].
      for (std::size_t q = 0; q < m.queried.size(); ++q)
        r.push_back({m.queried[q], kStored[(i + q) % kStored.size()]});
      // Zeroing leaves non-string fields at zero and clears text from the previous record.
      std::fill(buffer.begin(), buffer.end(), '\0');
      for (const rt::FieldDesc& fd : d.fields)
        if (fd.type == rt::FieldType::String)
          rt::assignPadded(buffer.data() + fd.offset, fd.size, valueOf(r, fd.name.substr(4)));
      EXPECT_TRUE(f.add());
      records.push_back(std::move(r));
    }
    EXPECT_TRUE(f.close());
    return records;
  }

  std::vector<std::string> shown(rt::Window* w, const Member& m) {
    std::vector<std::string> rows;
    // List rows are counted from 1, while cell columns below are counted from 0.
    for (int r = 1; r <= driver.rowCount(w, controls(w).list()); ++r) {
      std::string row;
      for (std::size_t c = 0; c < m.columns.size(); ++c)
        row += rt::CLIP(driver.cell(w, controls(w).list(), r, static_cast<int>(c))) + "|";
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<std::string> expected(const Member& m, const std::vector<Record>& records,
                                    const std::function<bool(const Record&)>& passes) {
    std::vector<std::string> rows;
    // Records are kept in insertion order, so the view must list them in that order too.
    for (const Record& r : records) {
      if (!passes(r)) continue;
      std::string row;
      for (const char* c : m.columns) row += valueOf(r, c) + "|";
      rows.push_back(row);
    }
    return rows;
  }

  void query(rt::Window* w, std::size_t field, const std::string& value, char op) {
    typeQuery(driver, w, field, value, op);
  }

  // The filter the view hands over when its print button takes the focus.
  std::string handedOver(rt::Window* w) {
    // Clearing first means an empty result shows nothing was handed over, rather than a value left
    // from an earlier call.
    queryfilter[0] = '\0';
    w->selectControl(controls(w)("Print Selected Records"));
    // Events are pumped so the focus change is processed before `queryfilter` is read.
    driver.pump();
    return queryfilter;
  }
};

TEST_F(CrossReferenceTest, EachQueryFieldWithEachOperatorShowsExactlyTheRowsThatMatch) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    EXPECT_TRUE(ProcedureAvailable(m.name));
    const std::vector<Record> records = fill(m);
    rt::Window* w = open(m.procedure, m.name);
    ASSERT_NE(w, nullptr);
    // With no query, all ten records appear.
    EXPECT_EQ(shown(w, m), expected(m, records, [](const Record&) { return true; }));
    for (std::size_t q = 0; q < m.queried.size(); ++q)
      for (const Operator& op : kOperators)
        for (const std::string& typed : kTyped) {
          // The trace names field, operator and typed text, so a failure out of the 5×3
          // combinations per field can be located.
          SCOPED_TRACE(std::string(m.queried[q]) + " " + op.key + " " + typed);
          query(w, q, typed, op.key);
          EXPECT_EQ(shown(w, m), expected(m, records, [&](const Record& r) {
                      // Upper-casing both sides makes "alpha's (X) & CO" equal to stored "Alpha's
                      // (x) & co". The text "') OR ('1'='1" must then match only as literal text.
                      return op.holds(rt::UPPER(valueOf(r, m.queried[q])), rt::UPPER(typed));
                    }));
        }
    // The newest five are kept, the newest first.
    EXPECT_EQ(ini(m.name, "Query1"), handedOver(w));
    EXPECT_NE(ini(m.name, "Query5"), "<none>");
    EXPECT_EQ(ini(m.name, "Query6"), "<none>");
    driver.press(w, controls(w)("Close"));
    ASSERT_TRUE(driver.waitForClose(m.name));
  }
}

TEST_F(CrossReferenceTest, AFilterReadBackAndLoadedAgainShowsTheSameRows) {
  const Member& m = kMembers[3];
  fill(m);
  rt::Window* w = open(m.procedure, m.name);
  ASSERT_NE(w, nullptr);
  // Field 3 is METACONTENTS. Texts beginning "ALPHA" are kStored[0] and [1], so (i+3)%5 is 0 or 1
  // for i = 2, 3, 7, 8: four rows.
  query(w, 3, "alpha", 'b');
  const std::vector<std::string> rows = shown(w, m);
  ASSERT_EQ(rows.size(), 4u);
  const std::string filter = handedOver(w);
  ASSERT_FALSE(filter.empty());
  driver.press(w, controls(w)("Close"));
  ASSERT_TRUE(driver.waitForClose(m.name));

  // Kept as a newer query beside the one the dialog kept, then loaded in a new window.
  rt::iniPut(m.name, {{"Query1", filter}, {"Query2", "UPPER(WPM:MetaName) = 'BETA'"}});
  w = open(m.procedure, m.name);
  ASSERT_NE(w, nullptr);
  // A newly opened window starts unfiltered.
  EXPECT_EQ(driver.rowCount(w, controls(w).list()), kRecords);
  ASSERT_TRUE(driver.press(w, findButton(w)));
  rt::Window* dialog = driver.waitForWindow("QueryWindow");
  ASSERT_NE(dialog, nullptr);
  auto* kept = qobject_cast<QComboBox*>(dialog->control(rt::QueryWindow::kKeptList));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->count(), 2);
  // Loading without choosing an entry takes Query1, as the rows below show.
  ASSERT_TRUE(driver.press(dialog, rt::QueryWindow::kLoad));
  ASSERT_TRUE(driver.waitForClose("QueryWindow"));
  EXPECT_EQ(shown(w, m), rows);
  EXPECT_EQ(handedOver(w), filter);

  // Escape leaves the query as it was; the dialog keeps its place.
  ASSERT_TRUE(driver.press(w, findButton(w)));
  ASSERT_NE(driver.waitForWindow("QueryWindow"), nullptr);
  // Typing "zeta" before Escape checks that the text is discarded rather than run.
  ASSERT_TRUE(driver.typeKeys("zeta"));
  ASSERT_TRUE(driver.hitKey(Qt::Key_Escape));
  ASSERT_TRUE(driver.waitForClose("QueryWindow"));
  EXPECT_EQ(shown(w, m), rows);
  // The dialog's position is kept in its own ini section.
  EXPECT_NE(ini("QueryWindow", "XPos"), "<none>");
}

TEST_F(CrossReferenceTest, AFilterTheEvaluatorCannotUseIsReportedAndTheViewStaysUsable) {
  const Member& m = kMembers[2];
  fill(m);
  // The parenthesis is left unbalanced on purpose.
  rt::iniPut(m.name, "Query1", "UPPER(WPL:WebPageLink = 'X'");
  rt::Window* w = open(m.procedure, m.name);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(driver.press(w, findButton(w)));
  rt::Window* dialog = driver.waitForWindow("QueryWindow");
  ASSERT_NE(dialog, nullptr);
  driver.press(dialog, rt::QueryWindow::kLoad);
  ASSERT_TRUE(expectMessage(driver, _, AllOf(HasSubstr("cannot be used: "), HasSubstr("character")),
                            rt::button::Ok));
  // After the error the list is still unfiltered and nothing is handed over.
  EXPECT_EQ(driver.rowCount(w, controls(w).list()), kRecords);
  EXPECT_EQ(handedOver(w), "");
  query(w, 0, "beta", 'e');
  // kStored[i%5] equals "beta" for i = 2 and 7: two rows.
  EXPECT_EQ(driver.rowCount(w, controls(w).list()), 2);
}

TEST_F(CrossReferenceTest, PrintBeforeAnyQueryAsksForOneWhateverAnotherViewHandedOver) {
  for (const Member& m : {kMembers[0], kMembers[4]}) fill(m);
  rt::Window* images = open(kMembers[0].procedure, kMembers[0].name);
  ASSERT_NE(images, nullptr);
  query(images, 2, "zeta", 'c');
  // This leaves `queryfilter` non-empty before the second view prints.
  EXPECT_FALSE(handedOver(images).empty());

  rt::Window* w = open(kMembers[4].procedure, kMembers[4].name);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(driver.press(w, controls(w)("Print Selected Records")));
  ASSERT_TRUE(expectMessage(driver, "Print Selected Records",
                            "No query string to print, Please run query First.", rt::button::Ok));
  // The scripts view empties `queryfilter` rather than printing the images view's filter.
  EXPECT_EQ(std::string(queryfilter), "");
}

TEST_F(CrossReferenceTest, ViewDetailsOpensTheViewFormOnTheChosenRow) {
  for (const Member& m : kMembers) {
    SCOPED_TRACE(m.name);
    fill(m);
    rt::Window* w = open(m.procedure, m.name);
    ASSERT_NE(w, nullptr);
    // Starting on the first row, two Downs reach the third record, whose path is "/p2.htm".
    ASSERT_TRUE(driver.hitKey(Qt::Key_Down));
    ASSERT_TRUE(driver.hitKey(Qt::Key_Down));
    ASSERT_TRUE(driver.press(w, controls(w).button(rt::ButtonRole::Change)));
    rt::Window* form = driver.waitForWindow(m.form);
    ASSERT_NE(form, nullptr);
    bool showsPath = false;
    // Any entry control may show the path, so every control is checked.
    for (int c : form->controls())
      showsPath |= form->controlKind(c) == rt::ControlKind::Entry && form->text(c) == "/p2.htm";
    EXPECT_TRUE(showsPath);
    driver.close(form);
    ASSERT_TRUE(driver.waitForClose(m.form));
    driver.press(w, controls(w)("Close"));
    ASSERT_TRUE(driver.waitForClose(m.name));
  }
}

// At most 1999 bytes are kept. The ß case has 1998 bytes before a two-byte character, so keeping
// 1999 would split it and the cut falls at 1998. An empty filter stays empty.
TEST(HandOverQuery, KeepsAtMostWholeCharactersShortOfTheBuffer) {
  const struct {
    std::string filter;
    std::size_t kept;
  } cases[] = {
      {"UPPER(WPL:WebPageLink) = 'A'", 28},
      {std::string(2500, 'x'), 1999},
      {std::string(1998, 'x') + "\xc3\x9f" + "tail", 1998},
      {"", 0},
  };
  for (const auto& c : cases) {
    pages::HandOverQuery(c.filter);
    EXPECT_EQ(std::string(queryfilter), c.filter.substr(0, c.kept));
  }
}

}  // namespace
