/*
 * Keeps the launcher's program settings in three places: a single Editor record, section "cpanel"
 * of the settings file, and the globals in between. settings() pairs each of 14 globals with its
 * key, its record field and a fallback. LoadControlPanel fills the globals from the file, and
 * SaveControlPanel writes them all back in one call. Editing goes from browsecpanel to the
 * controlpanel form: completing an insert or change copies the record's fields into the globals
 * and saves them, and deleting the record blanks them and saves. A second record is refused, and
 * configuring is refused with a warning while cpanelopen is "Y".
 */
#include "admin/ControlSetup.h"

#include <array>
#include <utility>

#include "common/System.h"
#include "dictionary/Dictionary.h"
#include "runtime/proc/Programs.h"
#include "runtime/ui/IniAccess.h"
#include "runtime/ui/MessageBox.h"
#include "runtime/ui/TableWindows.h"

namespace {

using K = rt::ControlKind;
using B = rt::ButtonRole;

// A global, its key in section "cpanel" and the field of the settings record it comes from.
struct PanelSetting {
  const char* key;
  char* global;
  // Buffer sizes of the global and of the record field, taken by setting() from their Str types.
  std::size_t width;
  // Used only by LoadControlPanel, when the file gives no value for the key.
  const char* fallback;
  const char* field;
  std::size_t fieldWidth;
};

// Deduces both widths from the Str sizes, so no width is written by hand.
template <std::size_t N, std::size_t M>
PanelSetting setting(const char* key, rt::Str<N>& global, rt::Str<M>& field,
                     const char* fallback = "") {
  return {key, global.data, N, fallback, field.data, M};
}

// In the order the keys are written.
std::array<PanelSetting, 14> settings() {
  // Only the four title keys have fallbacks, so loading without values gives the user buttons the
  // captions User 1 to User 4 and every program blank.
  return {{
      setting("html", html, EDI.MYEDITOR),
      setting("grphx", grphx, EDI.MYGRAPHICSED),
      setting("brwsr", brwsr, EDI.MYBROWSER),
      setting("txted", txted, EDI.MYTEXTED),
      setting("mail", mail, EDI.CMAIL),
      setting("usr1", usr1, EDI.MYUSER1),
      setting("usr2", usr2, EDI.MYUSER2),
      setting("usr3", usr3, EDI.MYUSER3),
      setting("usr4", usr4, EDI.MYUSER4),
      setting("fftp", fftp, EDI.MYFTP),
      setting("ubut1", ubut1, EDI.MYUSER1TITLE, "User 1"),
      setting("ubut2", ubut2, EDI.MYUSER2TITLE, "User 2"),
      setting("ubut3", ubut3, EDI.MYUSERTITLE3, "User 3"),
      setting("ubut4", ubut4, EDI.MYUSERTITLE4, "User 4"),
  }};
}

// One write of the file, each value at its global's full width.
template <std::size_t... I>
void putSettings(const std::array<PanelSetting, sizeof...(I)>& s, std::index_sequence<I...>) {
  // The pack expands to one pair per index, so the sequence length must equal the array size; a
  // mismatch does not compile.
  rt::iniPut("cpanel", {{s[I].key, std::string_view(s[I].global, s[I].width)}...});
}

// ---- the plain windows ----

const rt::WindowTable& warnTable() {
  // Shown by ConfigureControlPanel instead of the browse while cpanelopen is "Y".
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "cpwarn",
      .title = "",
      .controls = {{1, K::Prompt,
                    "You must CLOSE the Control Panel before configuring it.  Thank you."},
                   OkRow(2)},
  };
  return t;
}

const rt::WindowTable& closeTable() {
  // Shown by SetupForm::PrimeRequest when an insert is tried while a record already exists.
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "closit",
      .title = "You can only have One (1)Control Panel Setup",
      .controls = {{1, K::Prompt,
                    "You can only have one Control Panel Setup record.  You may change this "
                    "record anytime. Thank you."},
                   // OK closes it too: a window that stays open on its only answer helps
                   // nobody.
                   OkRow(2),
                   CloseRow(3)},
  };
  return t;
}

// Opens the table as a dialog under its procedure name and runs it.
void runPlain(const rt::WindowTable& t) {
  rt::WindowController w(rt::DescribeWindow(t, rt::WindowKind::Dialog), t.procedure);
  w.Run();
}

// ---- the browse ----

enum { cList = 1, cInsert = 4, cChange = 5, cDelete = 6, cClose = 9 };

const rt::WindowTable& browseTable() {
  // Lists the Editor record in nine columns; format columns and fields pair by position, so a new
  // column needs an entry in both. The child entry names controlpanel as the form behind the list.
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "browsecpanel",
      .title = "RuDerudoz Oridi Set Up",
      .controls =
          {
              BrowseListRow(cList),
              {2, K::Prompt,
               "If there are no records showing, then press the Insert button.  If there is a "
               "record showing, then press the Change button."},
              rt::asButton(B::Select, {3, K::Button, "&Select"}),
              InsertRow(cInsert),
              ChangeRow(cChange),
              DeleteRow(cDelete),
              {7, K::Sheet},
              {8, K::Tab, "Only ONE Record Allowed", 7},
              CloseRow(cClose),
              HelpRow(10),
          },
      .lists = {{
          .control = cList,
          .file = &Editor,
          .format = "80L(2)|M~My Editor~L(2)@s100@80L(2)|M~My FTP~L(2)@s100@80L(2)|M~My Text "
                    "Ed~L(2)@s100@80L(2)|M~My Browser~L(2)@s100@80L(2)|M~My Graphics "
                    "Ed~L(2)@s100@80L(2)|M~My User 1~L(2)@s100@80L(2)|M~My User "
                    "2~L(2)@s100@64L(2)|M~My User 1 Title~L(2)@s10@64L(2)|M~My User 2 "
                    "Title~L(2)@s10@",
          .fields = {"EDI:MYEDITOR", "EDI:MYFTP", "EDI:MYTEXTED", "EDI:MYBROWSER",
                     "EDI:MYGRAPHICSED", "EDI:MYUSER1", "EDI:MYUSER2", "EDI:MYUSER1TITLE",
                     "EDI:MYUSER2TITLE"},
          .orders = {{}},
          .update = 1,
      }},
      .children = {{1, &controlpanel}},
      .relations = {&EditorRelations},
  };
  return t;
}

class SetupBrowse : public rt::TableBrowse {
 public:
  SetupBrowse() : TableBrowse(browseTable()) {}

  // However the deletion was asked for, the settings go only with the record.
  int RunChild(int number, rt::Request request) override {
    // The base runs the child form first; only a completed delete touches the settings, so a
    // cancelled one leaves the globals and the file as they were.
    const int response = TableBrowse::RunChild(number, request);
    if (request == rt::Request::Delete && response == rt::RequestCompleted) {
      // Blanks all 14 globals, then SaveControlPanel writes the blanks, so the file matches the
      // deleted record.
      for (const PanelSetting& s : settings()) rt::assignPadded(s.global, s.width, "");
      EDI.CURRENTCONFIG.clear();
      SaveControlPanel();
    }
    return response;
  }
};

// ---- the form ----

// A tab of one program: its field, the "..." button's dialog and, for the user programs,
// the button's caption.
struct ProgramTab {
  const char* tab;
  const char* help;
  const char* prompt;
  const char* field;
  // Title of the file dialog that the tab's "..." button opens.
  const char* dialog;
  const char* tip = "";
  // Both are null for program-only tabs; formControls adds a caption prompt and entry only when
  // captionField is set.
  const char* captionPrompt = nullptr;
  const char* captionField = nullptr;
};

constexpr char kPathHelp[] =
    "Give the complete path of the program, or press \"...\" to look for it.";
constexpr char kUserHelp[] =
    "A program of your own choice, started by a button of the RuDerudoz Oridi that shows the "
    "title given here.  The maximum length is 10 characters.";

// Order matters: the tab at index i gets chooser button kFirstChooser + i, and
// SetupForm::OnAccepted maps the button back by that index, so the nine tabs use buttons 100 to
// 108.
const ProgramTab kTabs[] = {
    {"My Browser", "The web browser that the Browser button starts.",
     "My Browser:", "EDI:MYBROWSER", "Browser"},
    {"My E-Mail Client", "The e-mail program that the E-Mail button starts.",
     "My E-Mail:", "EDI:CMAIL", "EMail Program"},
    {"My FTP", "The FTP program that sends your pages to your hosts.", "My FTP:", "EDI:MYFTP",
     " FTP Program"},
    {"My Graphics Editor", "The program you draw and edit your pictures with.",
     "My Graphics Ed:", "EDI:MYGRAPHICSED", "Graphics Program"},
    {"My HTML Editor",
     "The field holds the complete path of the program and may carry its command-line "
     "switches.  The web-page form opens pages with it.",
     "My Editor:", "EDI:MYEDITOR", "HTML Editor", "Your HTML editor program."},
    {"My Text Editor", "The text editor that shows the HTML source of your pages.",
     "My Text Ed:", "EDI:MYTEXTED", "Text Editor"},
    {"User Defined Action 1", kUserHelp, "My User 1:", "EDI:MYUSER1", "User Defined Action 1", "",
     "My User 1 Title:", "EDI:MYUSER1TITLE"},
    {"User Defined Action 2", kUserHelp, "My User 2:", "EDI:MYUSER2", "User Defined Action 2", "",
     "My User 2 Title:", "EDI:MYUSER2TITLE"},
    {"User Defined Action 3", kUserHelp, "My User 3:", "EDI:MYUSER3", "User Defined Action 3", "",
     "My User Title 3:", "EDI:MYUSERTITLE3"},
};

constexpr int kSheet = 1;
// The MYEDITOR field's width is the length limit applied to whichever program field a chooser
// fills.
constexpr std::size_t kProgramWidth = decltype(EditorRecord::MYEDITOR)::width();
constexpr int kFirstChooser = 100;  // the "..." buttons, one per program tab in order

// Numbers run from 2 in sequence. The intro uses 2 to 6, each program tab uses 5 numbers and each
// user tab 7, so the last is 57 and never reaches the fixed 90 to 92 or 100 to 108. Adding or
// reordering tabs shifts every later number.
std::vector<rt::ControlRow> formControls() {
  std::vector<rt::ControlRow> c;
  c.push_back({kSheet, K::Sheet});
  int n = 2;
  const int start = n++;
  c.push_back({start, K::Tab, "Start", kSheet});
  c.push_back({n++, K::Image, "", start, nullptr, "", "", "tw.ico"});
  c.push_back({n++, K::Prompt,
               "The RuDerudoz Oridi is a small panel of buttons that start the programs you "
               "work on your web sites with: your browser, e-mail, FTP, graphics, HTML and text "
               "editors and three programs of your own choice.",
               start});
  c.push_back({n++, K::Prompt,
               "It is opened from the main menu's File menu, item RuDerudoz Oridi, which works "
               "as a toggle: checked, the panel also opens when the program starts.",
               start});
  c.push_back({n++, K::Prompt,
               "You may change any of the program actions any time you need to. The changes "
               "will become effective after you save this record.",
               start});
  for (std::size_t i = 0; i < std::size(kTabs); ++i) {
    const ProgramTab& p = kTabs[i];
    const int tab = n++;
    c.push_back({tab, K::Tab, p.tab, kSheet});
    c.push_back({n++, K::Prompt, p.help, tab});
    c.push_back({n++, K::Prompt, kPathHelp, tab});
    c.push_back({n++, K::Prompt, p.prompt, tab});
    c.push_back({n++, K::Entry, "", tab, p.field, "@s100", p.tip});
    // A fixed number outside the sequence, so n is not advanced.
    c.push_back({kFirstChooser + static_cast<int>(i), K::Button, "...", tab});
    if (p.captionField) {
      c.push_back({n++, K::Prompt, p.captionPrompt, tab});
      c.push_back({n++, K::Entry, "", tab, p.captionField, "@s10"});
    }
  }
  c.push_back(OkRow(90));
  c.push_back(CancelRow(91));
  c.push_back(HelpRow(92));
  return c;
}

const rt::WindowTable& formTable() {
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "controlpanel",
      .title = "Set Up \"RuDerudoz Oridi\" integrated program functions.",
      .controls = formControls(),
      .relations = {&EditorRelations},
      .manager = &EditorManager,
  };
  return t;
}

const rt::WindowTableRegistration tables{{"cpwarn", &warnTable},
                                         {"closit", &closeTable},
                                         {"browsecpanel", &browseTable},
                                         {"controlpanel", &formTable}};

class SetupForm : public rt::TableForm {
 public:
  SetupForm() : TableForm(formTable()) {}

  // The settings are one record: a second is refused before the form shows.
  rt::Flow PrimeRequest() override {
    // Any existing record at all blocks an insert.
    if (request() == rt::Request::Insert && Editor.records() >= 1) {
      closit();
      setResponse(rt::RequestCancelled);
      // Fatal ends the form before it shows, with the response set so the browse sees the request
      // as cancelled.
      return rt::Flow::Fatal;
    }
    return TableForm::PrimeRequest();
  }

  rt::Flow OnAccepted() override {
    const rt::Flow f = TableForm::OnAccepted();
    const int i = control() - kFirstChooser;
    // Only the chooser buttons, 100 up to 100 plus the tab count, are handled here; every other
    // control keeps the base result.
    if (f != rt::Flow::Continue || i < 0 || i >= static_cast<int>(std::size(kTabs))) return f;
    const ProgramTab& p = kTabs[i];
    UpdateItemValues();
    rt::FileDialogRequest ask;
    ask.title = p.dialog;
    ask.masks = "All Files|*.*";
    const std::vector<std::string> chosen = rt::FileDialog(ask);
    // Cancelling the dialog keeps the program already configured. A path with blanks is
    // quoted so that switches may follow it; one too long for that still runs as it stands.
    if (!chosen.empty()) {
      const std::string quoted = rt::quoteCommandWord(chosen.front());
      // Writes into the EDI field the tab names, and RefreshItems shows the value; returning Cycle
      // keeps the form open for further editing.
      rt::FieldBinding(SystemTables().file("EDI"), p.field)
          .set(rt::Value(quoted.size() <= kProgramWidth ? quoted : chosen.front()));
    }
    RefreshItems();
    return rt::Flow::Cycle;
  }

  rt::Flow CheckCompletion() override {
    const rt::Flow f = TableForm::CheckCompletion();
    // Only a completed insert or change publishes the record.
    if (f != rt::Flow::Continue ||
        (request() != rt::Request::Insert && request() != rt::Request::Change))
      return f;
    // Each record field is copied into its global, clipped and padded to the global's width, so
    // the globals and then the file hold the saved values at once.
    for (const PanelSetting& s : settings())
      rt::assignPadded(s.global, s.width, rt::clipView(s.field, s.fieldWidth));
    // Set only here; SetupBrowse::RunChild clears it after a delete.
    EDI.CURRENTCONFIG = "Y";
    SaveControlPanel();
    return f;
  }
};

}  // namespace

void LoadControlPanel() {
  // Each global gets its key's value, or the fallback, padded to its width.
  for (const PanelSetting& s : settings())
    rt::assignPadded(s.global, s.width, rt::iniGet("cpanel", s.key, s.fallback));
}

void SaveControlPanel() {
  // The 14 must equal the size of the array that settings() returns.
  putSettings(settings(), std::make_index_sequence<14>());
}

void ConfigureControlPanel() {
  // The launcher shows the globals as they were when it opened.
  if (cpanelopen.clip() == "Y")
    cpwarn();
  else
    browsecpanel();
}

void cpwarn() {
  runPlain(warnTable());
}

void closit() {
  runPlain(closeTable());
}

void browsecpanel() {
  SetupBrowse w;
  w.Run();
}

// Also the form that browsecpanel's list names as its child.
void controlpanel() {
  SetupForm w;
  w.Run();
}
