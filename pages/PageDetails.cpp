/*
 * Builds the window tables for the five detail browses of web page data (links, images, meta tags,
 * scripts, forms), their five view forms and the WebPages selection list, and registers each table
 * and entry procedure by name. Each browse is one row of kBrowses turned into a table by
 * browseTable, and each form is one row of viewForms turned into a table by formTable. The tables
 * are built on first use and kept in function statics. A browse lists only the detail rows whose
 * path matches the WebPages record in the buffer, opens its view form through its update action,
 * and may call SelectWebPages to change that record. The array indices tie kBrowses and viewForms
 * to runBrowse, runForm and the registrations, so their order must stay the same.
 */
#include "pages/PageDetails.h"

#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "common/Procedures.h"
#include "common/System.h"
#include "dictionary/Dictionary.h"
#include "dictionary/Globals.h"
#include "runtime/ui/FormCall.h"
#include "runtime/ui/Window.h"

namespace pages {
namespace {

using K = rt::ControlKind;
using B = rt::ButtonRole;

// Tip shared by the page path entry of every view form.
constexpr char kPagePathTip[] =
    "The complete path of the page as listed under the domain. Include the page name in the path.";
constexpr int kListWidth = 760;  // a few columns in view at opening
// Number of the Select WebPages button in the browses without a domain entry; it equals
// kDomainEntry, so a browse has one or the other, never both.
constexpr int kSelectPages = 10;
constexpr int kDomainEntry = 10;  // where the members without "Select WebPages" have it

// Names built for the tables live as long as the program.
const char* keep(std::string text) {
  // A deque keeps earlier strings in place when it grows, so each returned pointer stays valid;
  // nothing is ever removed.
  static std::deque<std::string> pool;
  return pool.emplace_back(std::move(text)).c_str();
}

// ---- the detail browses ----

enum class SelectButton { None, Shown, Hidden };

// One row of kBrowses describing a detail browse; browseTable turns it into a window table.
struct DetailBrowse {
  const char* procedure;
  const char* title;
  rt::KeyedFile* file;
  rt::FileRelations** relations;
  const char* key;  // its first component is the page path
  const char* appended;
  const char* locator;  // a step locator's field; nullptr: none
  const char* tab;
  const char* printText;
  const char* printProcedure;
  const char* viewForm;
  const char* domainField;  // shown under the list in place of "Select WebPages"
  // None: no select button is wired; Shown: number 10 calls SelectWebPages; Hidden: the same call,
  // with the button hidden.
  SelectButton select;
  bool wideNumbering;  // the buttons one further along, the print button two
  const char* format;
  std::vector<const char*> fields;
};

const DetailBrowse kBrowses[] = {
    {"BrowseLinks",
     "Browse the Web Pages Links File",
     &WPLinks,
     &WPLinksRelations,
     "WPL:PathName",
     "WPL:WEBPAGELINK",
     "WPL:WEBPAGEPATHNAME",
     "PathName",
     "&Print All Links",
     "listlinks2",
     "UpdateWPLinks",
     "WPL:DOMAINNAME",
     SelectButton::None,
     false,
     "80L(2)|M~Page Name~@s20@80L(2)|M~Web Page Link~@s80@",
     {"WPL:PAGENAME", "WPL:WEBPAGELINK"}},
    {"BrowseImages",
     "Browse Images Data File",
     &WPIMG,
     &WPIMGRelations,
     "WPI:PageName",
     "WPI:WEBPAGEIMG",
     "WPI:WEBPAGEIMG",
     "By PageName",
     "&Print All Images",
     "PrintImage2",
     "UpdateWPIMG",
     "WPI:DOMAINNAME",
     SelectButton::None,
     false,
     "80L(2)|M~Page~@s20@80L(2)|M~Web Page IMG~@s80@26R(2)|M~Line~C(0)@n-7@24L(2)|M~Date "
     "Entered~C(0)@d17@",
     {"WPI:PAGE", "WPI:WEBPAGEIMG", "WPI:LINENUMBER", "WPI:DATEENTERED"}},
    {"BrowseMeta",
     "Browse the MetaTags  File",
     &WPMeta,
     &WPMetaRelations,
     "WPM:PagePath",
     "wpm:metaname",
     nullptr,
     "Meta Tags",
     "&Print Meta Tags",
     "listmetas2",
     "UpdateWPMeta",
     nullptr,
     SelectButton::Shown,
     false,
     "80L(2)|M~Page Name~@s20@80L(2)|M~Meta Name~@s20@80L(2)|M~Meta Contents~@s200@",
     {"WPM:PAGENAME", "WPM:METANAME", "WPM:METACONTENTS"}},
    {"browsescripts",
     "Browse the Scripts File",
     &WPScripts,
     &WPScriptsRelations,
     "WPS:PageNam",
     "",
     nullptr,
     "PageName",
     "&Print Scripts",
     "PrintScript",
     "UpdateWPScripts",
     nullptr,
     SelectButton::Hidden,
     false,
     "80L(2)|M~Page Name~@s20@80L(2)|M~Script Line 1~@s80@80L(2)|M~Script Line 2~@s80@80L(2)|M~"
     "Script Line 3~@s80@80L(2)|M~Script Line 4~@s80@80L(2)|M~Script Line 5~@s80@",
     {"WPS:PAGENAME", "WPS:SCRIPTLINE1", "WPS:SCRIPTLINE2", "WPS:SCRIPTLINE3", "WPS:SCRIPTLINE4",
      "WPS:SCRIPTLINE5"}},
    {"browseforms",
     "Browse the Forms File",
     &WPForm,
     &WPFormRelations,
     "WPF:PageName",
     "",
     nullptr,
     "By PageName",
     "&Print Forms",
     "printform",
     "UpdateWPForm",
     nullptr,
     SelectButton::Shown,
     true,
     "80L(2)|M~Page Path~L(2)@s80@80L(2)|M~Domain Name~L(2)@s50@80L(2)|M~Page Name~L(2)@s20@80R(2)|"
     "M~Record Date~C(0)@d17@48R(2)|M~Line Number~C(0)@n-7@80L(2)|M~Form Line 1~L(2)@s200@80L(2)|"
     "M~ 2~L(2)@s200@80L(2)|M~ 3~L(2)@s200@80L(2)|M~ 4~L(2)@s200@",
     {"WPF:WEBPAGEPATHNAME", "WPF:DOMAINNAME", "WPF:PAGE", "WPF:RECORDDATE", "WPF:LINENUMBER",
      "WPF:FORMLINE1", "WPF:FORMLINE2", "WPF:FORMLINE3", "WPF:FORMLINE4"}},
};

// Control numbers that move with a browse's layout; delete is always 6, close 11 and help 12.
struct BrowseNumbers {
  int insert, change, print, sheet;
};

// Wide layout gives insert 4, change 5, print 7, sheet 8. Otherwise insert 3, change 4, print 5,
// and the sheet is 7 when a domain entry is shown, so that tab 8, prompt 9 and entry 10 follow it,
// or 8 when the Select WebPages button takes 10.
BrowseNumbers numbersOf(const DetailBrowse& m) {
  if (m.wideNumbering) return {4, 5, 7, 8};
  return {3, 4, 5, m.domainField ? 7 : 8};
}

std::vector<rt::ControlRow> browseControls(const DetailBrowse& m) {
  const BrowseNumbers n = numbersOf(m);
  // The one tab follows the sheet: 8 for the links and images browses, 9 for the others.
  const int tab = n.sheet + 1;
  std::vector<rt::ControlRow> c = {
      {1, K::List, "", 0, nullptr, "", "", "", "Browsing Records", kListWidth},
      {2, K::Button, "&Select"},
      InsertRow(n.insert),
      rt::asButton(B::Change, {n.change, K::Button, "&View Detail", 0, nullptr, "", "",
                               m.wideNumbering ? "chg4.ico" : ""}),
      rt::asButton(B::Print, {n.print, K::Button, m.printText}),
      DeleteRow(6),
      {n.sheet, K::Sheet},
      {tab, K::Tab, m.tab, n.sheet},
  };
  // Number 10 holds either the domain entry or the Select WebPages button, never both.
  if (m.domainField) {
    c.push_back({9, K::Prompt, "Domain Name:", tab});
    c.push_back({kDomainEntry, K::Entry, "", tab, m.domainField, "@s50",
                 "This is the actual domain name that you have registered."});
  } else {
    c.push_back({kSelectPages, K::Button, "Select WebPages"});
  }
  c.push_back(CloseRow(11));
  c.push_back(HelpRow(12));
  c.push_back({13, K::Prompt, kResizeHint});
  return c;
}

// The list's update and print actions open the view form and the print procedure named by the row;
// Select, Insert and Delete are hidden and Select is also disabled, leaving view and print in use.
rt::WindowTable browseTable(const DetailBrowse& m) {
  const BrowseNumbers n = numbersOf(m);
  rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = m.procedure,
      .title = m.title,
      .controls = browseControls(m),
      .lists = {{
          .control = 1,
          .file = m.file,
          .format = m.format,
          .fields = m.fields,
          // No domain in the range: pages of two domains with one path share their rows.
          .orders = {{.key = m.key,
                      .appended = m.appended,
                      .locatorField = m.locator,
                      .range = {"WEB:PAGEPATH"}}},
          .update = 1,
          .print = 2,
          .layouts = rt::LayoutKeeping::F9Switch,
      }},
      .children = {{1, nullptr, m.viewForm}, {2, nullptr, m.printProcedure}},
      .relations = {m.relations, &WebPagesRelations},
      .hidden = {2, n.insert, 6},
      .disabled = {2},
  };
  // Only browses that want the select button wire number 10 to a call of SelectWebPages.
  if (m.select != SelectButton::None)
    t.buttons.push_back({kSelectPages, B::Call, "SelectWebPages"});
  // The Hidden kind keeps the call wired but does not show the button.
  if (m.select == SelectButton::Hidden) t.hidden.push_back(kSelectPages);
  return t;
}

template <std::size_t I>
const rt::WindowTable& browseTableOf() {
  // Built once, on first call, for each index; the registration and runBrowse share this one
  // table.
  static const rt::WindowTable t = browseTable(kBrowses[I]);
  return t;
}

// A table browse that keeps the domain entry current and re-ranges the list after a page is
// picked.
class DetailBrowseWindow : public rt::TableBrowse {
 public:
  DetailBrowseWindow(const rt::WindowTable& table, const DetailBrowse& member)
      : TableBrowse(table), member_(member) {}

  rt::Flow OnEvent() override {
    const rt::Flow f = TableBrowse::OnEvent();
    // The domain entry follows the highlighted row.
    if (member_.domainField && window()) window()->display(kDomainEntry);
    return f;
  }

  rt::Flow OnAccepted() override {
    // Only the Select WebPages button counts, and only in browses that wire it; in the others
    // number 10 is the domain entry.
    const bool selecting = member_.select != SelectButton::None && control() == kSelectPages;
    // Set before the base handler makes the SelectWebPages call, so that call is made as a select
    // request.
    if (selecting) rt::setCallRequest(rt::Request::Select);
    const rt::Flow f = TableBrowse::OnAccepted();
    // The range is read again from the page the buffer holds now, picked or not.
    if (selecting) list().SelectSortOrder(list().currentOrder());
    return f;
  }

 private:
  // Refers into kBrowses, a static array, so it outlives the window.
  const DetailBrowse& member_;
};

template <std::size_t I>
void runBrowse() {
  DetailBrowseWindow w(browseTableOf<I>(), kBrowses[I]);
  w.Run();
}

// ---- the view forms ----

struct FieldRow {
  const char* prompt;
  const char* field;
  const char* picture;
  const char* tip = "";
};

struct TabRows {
  const char* text;
  std::vector<FieldRow> fields;
};

// One view form: its fixed control numbers, its tabs of prompt and entry pairs, and its own extra
// controls placed on the first tab. ok, cancel, help and sheet keep their numbers; formTable
// numbers everything else.
struct ViewForm {
  const char* procedure;
  const char* title;
  const char* viewing;
  rt::FileManager** manager;
  std::vector<rt::FileRelations**> relations;
  int ok, cancel, help, sheet;
  std::vector<TabRows> tabs;
  std::vector<rt::ControlRow> own = {};  // on the first tab, after its fields
  std::vector<rt::ButtonRow> ownButtons = {};
};

// Block lines first..last of a script or form record, with their prompts.
std::vector<FieldRow> blockLines(const char* prefix, const char* prompt, int first, int last,
                                 const char* tip) {
  std::vector<FieldRow> rows;
  for (int i = first; i <= last; ++i)
    rows.push_back({keep(std::string(prompt) + std::to_string(i) + ":"),
                    keep(std::string(prefix) + std::to_string(i)), "@s200", tip});
  return rows;
}

std::vector<FieldRow> joined(std::vector<FieldRow> a, const std::vector<FieldRow>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Four tabs of ten script lines each, 1-10 through 31-40; every tab repeats the path and page
// name, and only the first shows the domain.
std::vector<TabRows> scriptTabs() {
  static constexpr char kTip[] = "Line can extend beyond width of field on screen.";
  const FieldRow path{"Page Path:", "WPS:WEBPAGEPATHNAME", "@s80", kPagePathTip};
  const FieldRow page{"Page Name:", "WPS:PAGENAME", "@s20"};
  std::vector<TabRows> tabs = {
      {"Lines 1-10", joined({path, {"Domain Name:", "WPS:DOMAINNAME", "@s50"}, page},
                            blockLines("WPS:SCRIPTLINE", "Script Line ", 1, 10, kTip))}};
  for (int first = 11; first <= 31; first += 10)
    tabs.push_back({keep("Lines " + std::to_string(first) + "-" + std::to_string(first + 9)),
                    joined({path, page},
                           blockLines("WPS:SCRIPTLINE", "Script Line ", first, first + 9, kTip))});
  return tabs;
}

// Forty form lines: five on the General tab after path, domain and page, then tabs of up to ten.
std::vector<TabRows> formTabs() {
  std::vector<TabRows> tabs = {
      {"General", joined({{"Page Path:", "WPF:WEBPAGEPATHNAME", "@s80", kPagePathTip},
                          {"Domain Name:", "WPF:DOMAINNAME", "@s50"},
                          {"Page Name:", "WPF:PAGE", "@s20"}},
                         blockLines("WPF:FORMLINE", "Form Line ", 1, 5, ""))}};
  for (int first = 6; first <= 36; first += 10) {
    const int last = std::min(first + 9, 40);
    tabs.push_back({keep("Lines " + std::to_string(first) + "-" + std::to_string(last)),
                    blockLines("WPF:FORMLINE", "Form Line ", first, last, "")});
  }
  return tabs;
}

// The image form's own controls.
constexpr int kShowWebImage = 10;
constexpr int kPrintImage = 15;
// kImageRegion is a clickable area that layOpenings lays over the address entry.
constexpr int kImageRegion = 100;
constexpr int kImage = 101;
constexpr int kImageMark = 102;
constexpr int kImageGuide = 103;

const std::vector<ViewForm>& viewForms() {
  static const std::vector<ViewForm> forms = {
      {"UpdateWPLinks",
       "Update the Links File",
       "Viewing a Links Record",
       &WPLinksManager,
       {&WPLinksRelations},
       7,
       8,
       9,
       1,
       {{"General",
         {{"Web Page Path Name:", "WPL:WEBPAGEPATHNAME", "@s80", kPagePathTip},
          {"Web Page Link:", "WPL:WEBPAGELINK", "@s200"}}}}},
      {"UpdateWPIMG",
       "Update the IMAGE Data File",
       "Viewing an IMG Record",
       &WPIMGManager,
       {&WPIMGRelations, &WebPagesRelations},
       19,
       20,
       24,
       2,
       {{"General",
         {{"Web Page IMG:", "WPI:WEBPAGEIMG", "@s200"},
          {"Page Name:", "WPI:WEBPAGEPATHNAME", "@s80", kPagePathTip},
          {"Height:", "WPI:HEIGHT", "@s20"},
          {"Width:", "WPI:WIDTH", "@s20"},
          {"Line Number:", "WPI:LINENUMBER", "@n-7"},
          {"Date Entered:", "WPI:DATEENTERED", "@d17"}}}},
       {{90, K::Check, "Currently Use", 0, "WPI:CURRENTLYUSE"},
        {kShowWebImage, K::Button, "&Click to see Internet based image."},
        {kPrintImage, K::Button, "&Print", 0, nullptr, "", "Print information"},
        {kImageGuide, K::Prompt,
         "The graphic will begin near X, and extend towards right.  If graphic is too big for "
         "screen, click Print button."},
        {kImageMark, K::Prompt, "X"},
        {kImage, K::Image, "", 0, nullptr, "", "", "", "", 640, 360},
        {kImageRegion, K::Region}},
       {{kShowWebImage, B::Shell, "", "WPI:WEBPAGEIMG"}, {kPrintImage, B::Call, "PrintImage"}}},
      {"UpdateWPMeta",
       "Update the Meta Tags File",
       "Viewing a Meta Record",
       &WPMetaManager,
       {&WPMetaRelations},
       15,
       16,
       17,
       1,
       {{"General",
         {{"Page Path:", "WPM:WEBPAGEPATH", "@s80", kPagePathTip},
          {"Domain Name:", "WPM:DOMAINNAME", "@s50"},
          {"Page Name:", "WPM:PAGENAME", "@s20"},
          {"Local Path:", "WPM:LOCALPATH", "@s80"},
          {"Meta Name:", "WPM:METANAME", "@s20"},
          {"Meta Contents:", "WPM:METACONTENTS", "@s200"}}}}},
      {"UpdateWPScripts",
       "Update the Scripts File",
       "Viewing a Scripts Record",
       &WPScriptsManager,
       {&WPScriptsRelations},
       105,
       106,
       107,
       1,
       scriptTabs()},
      {"UpdateWPForm",
       "Update the Forms File",
       "Viewing a Form Record",
       &WPFormManager,
       {&WPFormRelations},
       93,
       94,
       95,
       1,
       formTabs()},
  };
  return forms;
}

rt::WindowTable formTable(const ViewForm& m) {
  // Numbers fixed by the form and its own controls; next() never hands them out.
  std::vector<int> taken = {m.ok, m.cancel, m.help, m.sheet};
  for (const rt::ControlRow& r : m.own) taken.push_back(r.number);
  int last = 0;
  // Returns the lowest free number above the last one given. For the links form, taken is 7, 8, 9,
  // 1: the tab gets 2, the two prompt and entry pairs 3 to 6, and the closing warning skips 7, 8
  // and 9 and gets 10.
  auto next = [&] {
    do ++last;
    while (std::find(taken.begin(), taken.end(), last) != taken.end());
    return last;
  };
  std::vector<rt::ControlRow> c = {{m.sheet, K::Sheet}};
  for (const TabRows& tab : m.tabs) {
    const int t = next();
    c.push_back({t, K::Tab, tab.text, m.sheet});
    for (const FieldRow& f : tab.fields) {
      c.push_back({next(), K::Prompt, f.prompt, t});
      c.push_back({next(), K::Entry, "", t, f.field, f.picture, f.tip});
    }
    // Compared by address, so only the first tab gets the own controls; each is copied so its
    // parent can be set to that tab while it keeps its own number.
    if (&tab == &m.tabs.front())
      for (rt::ControlRow r : m.own) {
        r.parent = t;
        c.push_back(r);
      }
  }
  c.push_back({next(), K::Prompt,
               "This record will be overwritten the next time you read in the web page. "
               "Therefore it is not advisable to update or change this record."});
  c.push_back(OkRow(m.ok));
  c.push_back(CancelRow(m.cancel));
  c.push_back(HelpRow(m.help));
  // Insert and delete are refused, so the form only views or changes an existing record, and a
  // change is titled by the viewing text.
  return {
      .context = &SystemTables(),
      .procedure = m.procedure,
      .title = m.title,
      .controls = std::move(c),
      .buttons = m.ownButtons,
      .relations = m.relations,
      .manager = m.manager,
      .actionTexts = {.insert = "", .change = m.viewing, .remove = "", .view = ""},
      .refused = {.insert = true, .remove = true},
  };
}

template <std::size_t I>
const rt::WindowTable& formTableOf() {
  // Built once per index from the static viewForms list.
  static const rt::WindowTable t = formTable(viewForms()[I]);
  return t;
}

template <std::size_t I>
void runForm() {
  rt::TableForm w(formTableOf<I>());
  w.Run();
}

// Index of UpdateWPIMG in viewForms.
constexpr std::size_t kImageForm = 1;

// Shows the local copy of the image; the entry of its address opens it on the web.
class ImageForm : public rt::TableForm {
 public:
  // Left clicks are requested as alert keys so OnWindowEvent sees them before the base class.
  ImageForm() : TableForm(formTableOf<kImageForm>()) { addAlertKey(rt::key::MouseLeft); }

  rt::Flow OnWindowEvent() override {
    // Every left click stops here with Cycle and never reaches the base class; only one on the
    // region over the address entry opens the address held in WPI:WEBPAGEIMG.
    if (eventKind() == rt::EventKind::AlertKey && keyCode() == rt::key::MouseLeft) {
      if (control() == kImageRegion) ShellOpen(window(), WPI.WEBPAGEIMG.clip());
      return rt::Flow::Cycle;
    }
    const rt::Flow f = TableForm::OnWindowEvent();
    // Runs after the base handler has dealt with the opening, so the controls exist when the
    // picture is set from WPI:IMAGEPATH and the region is laid.
    if (eventKind() == rt::EventKind::OpenWindow) {
      imagepath = WPI.IMAGEPATH.clip();
      window()->setImage(kImage, imagepath.clip());
      layOpenings();
      RefreshItems();
    }
    return f;
  }

 private:
  // The region lies exactly over the address entry; the mark stands bold above the picture.
  void layOpenings() {
    rt::Window& w = *window();
    QWidget* region = w.control(kImageRegion);
    QWidget* entry = w.control(addressEntry());
    if (region && entry) {
      // Moved into the entry's parent so both share coordinates and the same geometry puts the
      // region exactly on the entry; raise puts it above the entry so it takes the click.
      region->setParent(entry->parentWidget());
      region->setGeometry(entry->geometry());
      region->setCursor(Qt::PointingHandCursor);
      region->show();
      region->raise();
    }
    w.setFontStyle(kImageMark, rt::fontstyle::Bold);
    // The picture starts under the mark, however much smaller than its box it is.
    if (auto* image = qobject_cast<QLabel*>(w.control(kImage)))
      image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

  // The address entry's number is handed out by formTable, so it is looked up by field; returns 0
  // when no control holds WPI:WEBPAGEIMG.
  int addressEntry() const {
    for (const rt::ControlRow& r : table().controls)
      if (r.field && std::string_view(r.field) == "WPI:WEBPAGEIMG") return r.number;
    return 0;
  }
};

// ---- the page selection ----

const rt::WindowTable& selectTable() {
  // The three tabs choose the key: Names orders by domain, Path by page path, Pages by page name,
  // each with its own locator field. The list runs in select mode and its Select button is hidden.
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "SelectWebPages",
      .title = "Select a WebPages Record",
      .controls = {{1, K::List, "", 0, nullptr, "", "", "", "Browsing Records", kListWidth},
                   rt::asButton(B::Select, {2, K::Button, "&Select"}),
                   {3, K::Sheet},
                   {4, K::Tab, "Names", 3},
                   {5, K::Tab, "Path", 3},
                   {6, K::Tab, "Pages", 3},
                   CloseRow(7),
                   HelpRow(8)},
      .lists = {{
          .control = 1,
          .file = &WebPages,
          .format = "80L(2)|M~Domain Name~@s50@80L(2)|M~Page Name~@s20@34C(2)|M~Use "
                    "Now~L@s1@80L(2)|M~Page Path~@s80@80L(2)|M~Local Path~@s80@80D(10)|M~Local "
                    "Default Directory~C(0)@s90@80L(2)|M~Author~@s30@80L(2)|M~Purpose~@s40@80R(2)|"
                    "M~Implement Date~C(0)@d17@",
          .fields = {"WEB:DOMAINNAME", "WEB:PAGENAME", "WEB:USENOW", "WEB:PAGEPATH",
                     "WEB:LOCALPATH", "WEB:LOCALDEFAULTDIRECTORY", "WEB:AUTHOR", "WEB:PURPOSE",
                     "WEB:IMPLEMENTDATE"},
          .orders = {{.key = "WEB:Path", .tab = 5, .locatorField = "WEB:PAGEPATH"},
                     {.key = "WEB:Pages", .tab = 6, .locatorField = "WEB:PAGENAME"},
                     {.key = "WEB:NAMES", .tab = 4, .locatorField = "WEB:DOMAINNAME"}},
          .otherOrder = 2,
          .selectMode = true,
      }},
      .relations = {&WebPagesRelations},
      .hidden = {2},
  };
  return t;
}

// Names each table for lookup; each name matches the procedure field of its table.
const rt::WindowTableRegistration tables{
    {"BrowseLinks", &browseTableOf<0>},   {"BrowseImages", &browseTableOf<1>},
    {"BrowseMeta", &browseTableOf<2>},    {"browsescripts", &browseTableOf<3>},
    {"browseforms", &browseTableOf<4>},   {"UpdateWPLinks", &formTableOf<0>},
    {"UpdateWPIMG", &formTableOf<1>},     {"UpdateWPMeta", &formTableOf<2>},
    {"UpdateWPScripts", &formTableOf<3>}, {"UpdateWPForm", &formTableOf<4>},
    {"SelectWebPages", &selectTable},
};

// Entry procedures registered under the same names, each with the small stack.
const ProcedureRegistration procedures{
    {"BrowseLinks", kSmallStack, &BrowseLinks},
    {"BrowseImages", kSmallStack, &BrowseImages},
    {"BrowseMeta", kSmallStack, &BrowseMeta},
    {"browsescripts", kSmallStack, &browsescripts},
    {"browseforms", kSmallStack, &browseforms},
    {"UpdateWPLinks", kSmallStack, &UpdateWPLinks},
    {"UpdateWPIMG", kSmallStack, &UpdateWPIMG},
    {"UpdateWPMeta", kSmallStack, &UpdateWPMeta},
    {"UpdateWPScripts", kSmallStack, &UpdateWPScripts},
    {"UpdateWPForm", kSmallStack, &UpdateWPForm},
    {"SelectWebPages", kSmallStack, &SelectWebPages},
};

}  // namespace

void BrowseLinks() {
  runBrowse<0>();
}
void BrowseImages() {
  runBrowse<1>();
}
void BrowseMeta() {
  runBrowse<2>();
}
void browsescripts() {
  runBrowse<3>();
}
void browseforms() {
  runBrowse<4>();
}

void UpdateWPLinks() {
  runForm<0>();
}
void UpdateWPIMG() {
  // The image form needs its own class, so it is not run through runForm<1>; it still uses the
  // table of formTableOf<1>.
  ImageForm w;
  w.Run();
}
void UpdateWPMeta() {
  runForm<2>();
}
void UpdateWPScripts() {
  runForm<3>();
}
void UpdateWPForm() {
  runForm<4>();
}

void SelectWebPages() {
  // The selection list has no own class and runs as a plain table browse.
  rt::RunBrowse(selectTable());
}

}  // namespace pages
