/*
 * Browses the WebPages file, either by domain (ranged to the current DOM:DOMAINNAME) or by page
 * name, and edits one record in a child form. The form derives the page name, local path and page
 * path from one another using the domain's default local directory and web path. It also runs the
 * HTML reading, a file lookup, an editor, a viewer and the five detail browses. The browse's
 * domain is kept in DOM. The form saves DOM in Setup, may reload it for the page's own domain when
 * the window opens, and puts it back in Teardown. The view buttons are enabled from the
 * one-character flags the reading sets on the record.
 */
#include "pages/WebPages.h"

#include <cstring>

#include "common/Procedures.h"
#include "common/System.h"
#include "dictionary/Dictionary.h"
#include "pages/ParseHtmlFile.h"
#include "runtime/proc/Programs.h"
#include "runtime/text/Paths.h"
#include "runtime/text/Strings.h"
#include "runtime/ui/MessageBox.h"
#include "runtime/ui/Window.h"

namespace pages {

namespace {

using K = rt::ControlKind;
using B = rt::ButtonRole;

// ---- the browse ----

enum : int {
  bList = 1,
  bSheet = 2,
  bByDomain = 3,
  bByPage = 4,
  bSelect = 5,
  bInsert = 6,
  bChange = 7,
  bDelete = 8,
  bPrint = 9,
  bClose = 10,
  bHelp = 11,
};

// Built once. The By DomainName order is ranged on DOM:DOMAINNAME, so it shows only the current
// domain's pages; By Page Name shows all pages. Child 1, updatewebpages1, serves update = 1, and
// the print button's print = 2 runs child 2, named only by the string "listwebpages".
const rt::WindowTable& browseTable() {
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "BrowseWebPages",
      .title = "Browse the Web Pages File",
      .statusText = "Browse Web Pages File",
      .controls = {{bList, K::List, "", 0, nullptr, "", kResizeHint, "", "Browsing Records"},
                   {bSheet, K::Sheet},
                   {bByDomain, K::Tab, "By DomainName", bSheet},
                   {bByPage, K::Tab, "By Page Name", bSheet},
                   rt::asButton(B::Select, {bSelect, K::Button, "&Select"}),
                   InsertRow(bInsert),
                   ChangeRow(bChange),
                   DeleteRow(bDelete),
                   rt::asButton(B::Print, {bPrint, K::Button, "&Print Web Page Listing"}),
                   CloseRow(bClose),
                   HelpRow(bHelp)},
      .lists = {{
          .control = bList,
          .file = &WebPages,
          // "Update Date" is the text the reader writes, not a date number: shown as it is.
          .format = "80L(2)|M~Domain Name~@s30@80L(2)|M~Page Name~@s20@36C(2)|M~Use "
                    "Now~C(0)@s1@80L(2)|M~Page Path~@s40@80L(2)|M~Local Path~@s40@80L(2)|M~"
                    "Author~@s30@80L(2)|M~Purpose~@s40@80R(2)|M~Implement "
                    "Date~C(0)@d17@80R(2)|M~Update Date~C(0)@s20@",
          .fields = {"WEB:DOMAINNAME", "WEB:PAGENAME", "WEB:USENOW", "WEB:PAGEPATH",
                     "WEB:LOCALPATH", "WEB:AUTHOR", "WEB:PURPOSE", "WEB:IMPLEMENTDATE",
                     "WEB:FILEDATETIME"},
          .orders = {{.key = "WEB:NAMES",
                      .tab = bByDomain,
                      .locatorField = "WEB:PAGENAME",
                      .range = {"DOM:DOMAINNAME"}},
                     {.key = "WEB:Pages", .tab = bByPage, .locatorField = "WEB:PAGENAME"}},
          .update = 1,
          .print = 2,
          .layouts = rt::LayoutKeeping::F9Switch,
      }},
      .children = {{1, &updatewebpages1}, {2, nullptr, "listwebpages"}},
      .relations = {&WebPagesRelations, &DomainsRelations},
      .hidden = {bSelect},
  };
  return t;
}

// The select button shows only when the browse is asked to pick a page.
class PageBrowse : public rt::TableBrowse {
 public:
  PageBrowse() : TableBrowse(browseTable()) {}

  // The button is shown only when the base Setup has not failed and the browse was asked for a
  // Select; otherwise it stays hidden as the table lists it.
  rt::Flow Setup() override {
    const rt::Flow f = TableBrowse::Setup();
    if (f != rt::Flow::Fatal && request() == rt::Request::Select)
      window()->setHidden(bSelect, false);
    return f;
  }
};

// ---- the form ----

enum : int {
  // Only the controls the code refers to are named; the gaps (4, 6, 9 and so on) are prompt rows
  // numbered inline.
  fSheet = 1,
  fGeneral = 2,
  fUseNow = 3,
  fDomain = 5,
  fLocalPath = 7,
  fLookup = 8,
  fPagePath = 10,
  fWeb = 11,
  fPageLink = 13,
  fPageName = 15,
  fLinks = 30,
  fNotes = 41,
  fCounter = 52,
  fAutoRead = 53,
  fViewLinks = 54,
  fViewImages = 55,
  fViewMeta = 56,
  fViewScripts = 57,
  fViewForms = 58,
  fEdit = 59,
  fBrowserView = 60,
  fTextEdit = 61,
  fHelp = 62,
  fOk = 63,
  fCancel = 64,
};

// The view buttons: each opens its detail browse when the page's reading found that kind.
struct ViewButton {
  int control;
  const char* text;
  const char* procedure;
  // Pointer to the record's one-character field that the reading sets; it is read from WEB when
  // the buttons are enabled.
  rt::Str<1> WebPagesRecord::*flag;
};
// One table drives the buttons' rows, their Call actions and their enabling, so all three stay in
// step. The order is links, images, meta, scripts, forms, matching DATA1 to DATA5.
const ViewButton kViews[] = {
    {fViewLinks, "View HREF Links", "BrowseLinks", &WebPagesRecord::DATA1},
    {fViewImages, "View  Image References", "BrowseImages", &WebPagesRecord::DATA2},
    {fViewMeta, "View Meta Tags", "BrowseMeta", &WebPagesRecord::DATA3},
    {fViewScripts, "View Scripts", "browsescripts", &WebPagesRecord::DATA4},
    {fViewForms, "View Forms", "browseforms", &WebPagesRecord::DATA5},
};

constexpr char kViewTip[] =
    "Button is active only if Auto Read Web Page has\nfound this particular type of data in "
    "HTML page.";
constexpr char kLinkTip[] = "URL link to this page (from where?)";
constexpr char kTitle[] = "Update the WebPages File";

// Rows whose parent is 0, from the page-read date on, sit outside the sheet, so they show
// whichever tab is open.
std::vector<rt::ControlRow> formControls() {
  std::vector<rt::ControlRow> c = {
      {fSheet, K::Sheet},
      {fGeneral, K::Tab, "General", fSheet},
      {fUseNow, K::Check, "Currently Use", fGeneral, "WEB:USENOW", "", "Is this page in use now?"},
      {4, K::Prompt, "Domain Name:", fGeneral},
      {fDomain, K::DropList, "", fGeneral, nullptr, "", "This is the actual domain name."},
      {6, K::Prompt, "Local Path:", fGeneral},
      {fLocalPath, K::Entry, "", fGeneral, "WEB:LOCALPATH", "@s90",
       "The path on THIS computer of the page.  Include the name of the page in the path."},
      {fLookup, K::Button, " File Lookup", fGeneral},
      {9, K::Prompt, "Page Path:", fGeneral},
      {fPagePath, K::Entry, "", fGeneral, "WEB:PAGEPATH", "@s90",
       "The complete path of the page as listed under the domain. Include the page name in the "
       "path."},
      {fWeb, K::Button, "Web", fGeneral, nullptr, "", "Click to open browser with URL shown."},
      // An empty prompt puts the link under the field it copies.
      {12, K::Prompt, "", fGeneral},
      {fPageLink, K::Entry, "", fGeneral, "WEB:PAGEPATH", "@s90",
       "Click to open browser with URL shown."},
      {14, K::Prompt, "Page Name:", fGeneral},
      {fPageName, K::Entry, "", fGeneral, "WEB:PAGENAME", "@s40",
       "The HTML name of the page. Include any subdirectories if needed."},
      {16, K::Prompt, "Author:", fGeneral},
      {17, K::Entry, "", fGeneral, "WEB:AUTHOR", "@s30", "Who designed the page."},
      {18, K::Prompt, "Main Purpose:", fGeneral},
      {19, K::Entry, "", fGeneral, "WEB:PURPOSE", "@s40", "The main purpose of the page."},
      {20, K::Prompt, "Implement Date:", fGeneral},
      {21, K::Entry, "", fGeneral, "WEB:IMPLEMENTDATE", "@d17",
       "The date the page will become live on the site."},
      {22, K::Prompt, "File Date & Time:", fGeneral},
      {23, K::Entry, "", fGeneral, "WEB:FILEDATETIME", "@s20",
       "The last update date of this page."},
      {24, K::Prompt, "File Size:", fGeneral},
      {25, K::Entry, "", fGeneral, "WEB:FILESIZE", "@N14B", "The size in bytes of the html file."},
      {26, K::Prompt, "Html Page Title:", fGeneral},
      {27, K::Entry, "", fGeneral, "WEB:HTMLPAGETITLE", "@s80",
       "Page title comes from HTML Page reading.\nIf there is a title on the page, it will be "
       "entered in this\nfield for you."},
      {fLinks, K::Tab, "Links", fSheet},
  };
  static const char* const kLinkFields[] = {"WEB:LINKTO1", "WEB:LINKTO2", "WEB:LINKTO3",
                                            "WEB:LINKTO4", "WEB:LINKTO5"};
  static const char* const kLinkPrompts[] = {
      "1. Link:", "2. Link:", "3. Link:", "4. Link:", "5. Link:"};
  // With fLinks at 30 the pairs are 31 and 32 up to 39 and 40, so the Notes tab at 41 follows
  // directly.
  for (int i = 0; i < 5; ++i) {
    c.push_back({fLinks + 1 + 2 * i, K::Prompt, kLinkPrompts[i], fLinks});
    c.push_back({fLinks + 2 + 2 * i, K::Entry, "", fLinks, kLinkFields[i], "@s30", kLinkTip});
  }
  c.push_back({fNotes, K::Tab, "Notes", fSheet});
  c.push_back({42, K::Prompt, "Notes:", fNotes});
  c.push_back({43, K::Text, "", fNotes, "WEB:Notes", "", "Brief notes about this page."});

  c.push_back({50, K::Prompt, "This page last read in:"});
  c.push_back({51, K::Entry, "", 0, "WEB:PAGEREADDATE", "@s20"});
  c.push_back({fAutoRead, K::Button, "Auto Read Web Page", 0, nullptr, "",
               "This will read the web page html code and\nparse it into the respective "
               "databases."});
  for (const ViewButton& v : kViews)
    c.push_back({v.control, K::Button, v.text, 0, nullptr, "", kViewTip});
  // The counter of the reading, between the buttons of the page's data and the others.
  c.push_back({fCounter, K::Entry, "", 0, nullptr, "@s20"});
  c.push_back({fEdit, K::Button, "Edit Web Page"});
  c.push_back({fBrowserView, K::Button, "Browser View of  Local Page"});
  c.push_back({fTextEdit, K::Button, "Text Edit HTML Source", 0, nullptr, "",
               "Uses your text editor to view html source."});
  c.push_back(HelpRow(fHelp));
  c.push_back(OkRow(fOk));
  c.push_back(CancelRow(fCancel));
  return c;
}

// The Web button and the page-link entry both shell out on WEB:PAGEPATH. Each view button calls
// its detail browse by procedure name.
std::vector<rt::ButtonRow> formButtons() {
  std::vector<rt::ButtonRow> b = {{fWeb, B::Shell, "", "WEB:PAGEPATH"},
                                  {fPageLink, B::Shell, "", "WEB:PAGEPATH"}};
  for (const ViewButton& v : kViews) b.push_back({v.control, B::Call, v.procedure});
  return b;
}

// The view buttons start disabled; showViewButtons enables them. The domain drop list is filled
// from Domains by DOM:DOMAINNAME.
const rt::WindowTable& formTable() {
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "updatewebpages1",
      .title = kTitle,
      .controls = formControls(),
      .buttons = formButtons(),
      .relations = {&WebPagesRelations, &DomainsRelations, &EditorRelations},
      .disabled = {fViewLinks, fViewImages, fViewMeta, fViewScripts, fViewForms},
      .manager = &WebPagesManager,
      .actionTexts = {.insert = "Record Will Be Added",
                      .change = "Record Will Be Changed",
                      .remove = "",
                      .view = ""},
      .dropLists = {{fDomain, &Domains, "DOM:DOMAINNAME", "DOM:DOMAINNAME"}},
      .placeholderField = "WEB:PAGENAME",
      .formKind = rt::WindowKind::MdiChild,
  };
  return t;
}

const rt::WindowTableRegistration tables{{"BrowseWebPages", &browseTable},
                                         {"updatewebpages1", &formTable}};

const ProcedureRegistration procedures{{"BrowseWebPages", kSmallStack, &BrowseWebPages}};

// The first "\" of a typed page path is a "/".
template <std::size_t N>
void firstBackslashToSlash(rt::Str<N>& path) {
  // Searches only the clipped text and changes only the first backslash. For example,
  // "pages\sub\a.htm" becomes "pages/sub\a.htm".
  if (char* p = static_cast<char*>(std::memchr(path.data, '\\', path.clip().size()))) *p = '/';
}

class PageForm : public rt::TableForm {
 public:
  PageForm() : TableForm(formTable()) {
    // The counter shows the global counttext, and the loop below makes it read-only. The page-link
    // entry becomes a read-only link over the same field as fPagePath.
    bind(fCounter, counttext);
    // A path cut to its field names another file, or none.
    bind(fLocalPath, rt::Binding(WEB.LOCALPATH).refusingLonger());
    bind(fPagePath, rt::Binding(WEB.PAGEPATH).refusingLonger());
    for (rt::ControlDesc& c : desc().controls) {
      if (c.number == fPageLink) c.link = c.readOnly = true;
      if (c.number == fCounter) c.readOnly = true;
    }
  }

  rt::Flow Setup() override {
    // Saved before the base Setup runs, and put back in Teardown after the base Teardown.
    browseDomain_ = DOM;
    const rt::Flow f = TableForm::Setup();
    if (f == rt::Flow::Fatal) return f;
    // The status line shows the action text of the request, such as "Record Will Be Changed".
    window()->setStatusText(ActionText());
    return f;
  }

  rt::Flow Teardown() override {
    const rt::Flow f = TableForm::Teardown();
    // The browse goes on with the domain it was opened for.
    DOM = browseDomain_;
    return f;
  }

  rt::Flow OnWindowEvent() override {
    const rt::Flow f = TableForm::OnWindowEvent();
    // The domain is settled before the path is touched and the title set. The title then reads,
    // for example, "Update the WebPages File  (index.htm)", or ends in "  (New)" on an insert.
    if (eventKind() == rt::EventKind::OpenWindow) {
      takePageDomain();
      firstBackslashToSlash(WEB.PAGEPATH);
      window()->setTitle(std::string(kTitle) + (request() == rt::Request::Insert
                                                    ? std::string("  (New)")
                                                    : "  (" + WEB.PAGENAME.str() + ")"));
      RefreshItems();
    }
    // Checked again on every focus gain, so the buttons follow WEB's flags and the procedures'
    // availability at that moment.
    if (eventKind() == rt::EventKind::OpenWindow || eventKind() == rt::EventKind::GainFocus)
      showViewButtons();
    return f;
  }

  // Selecting, that is entering, the local path warns about missing domain directories and
  // rederives the page name and page path. Entering the page path replaces it with the derived
  // one. Other controls go straight to the base.
  rt::Flow OnSelected() override {
    if (control() == fLocalPath) {
      checkDomain();
      fromLocalPath();
    } else if (control() == fPagePath) {
      setPagePath(derivedPagePath());
    } else {
      return TableForm::OnSelected();
    }
    // Redrawn, the field is still taken whole by what is typed, as on entering it.
    if (window()->focusedControl() == control()) window()->selectControl(control());
    return TableForm::OnSelected();
  }

  // Field controls do their derivation and then fall through to the base. Action buttons first
  // copy the screen into the record with UpdateItemValues, so they work on what is typed. They
  // then return Cycle without the base.
  rt::Flow OnAccepted() override {
    switch (control()) {
      case fDomain:
        chooseDomain();
        break;
      case fLocalPath:
        fromLocalPath();
        break;
      case fPagePath:
        firstBackslashToSlash(WEB.PAGEPATH);
        RefreshItems();
        break;
      case fPageName:
        fromPageName();
        break;
      case fLookup:
        UpdateItemValues();
        lookUpFiles();
        return rt::Flow::Cycle;
      case fAutoRead:
        UpdateItemValues();
        ParseHtmlFile();
        RefreshItems();
        // The reading has just set the page's flags.
        showViewButtons();
        return rt::Flow::Cycle;
      case fEdit:
        UpdateItemValues();
        editPage();
        return rt::Flow::Cycle;
      case fBrowserView:
        UpdateItemValues();
        rt::RUN("hh.exe", WEB.LOCALPATH.clip());
        return rt::Flow::Cycle;
      case fTextEdit:
        UpdateItemValues();
        // The global htmlfilename takes the local path before the text editor named by txted runs
        // on it.
        htmlfilename = WEB.LOCALPATH;
        rt::RUN(txted.clip(), htmlfilename.clip());
        return rt::Flow::Cycle;
      default:
        break;
    }
    return TableForm::OnAccepted();
  }

 private:
  // A button is enabled only when its flag is exactly "Y" and its procedure is available. For
  // example, DATA2 = "Y" with BrowseImages unavailable leaves View Image References disabled.
  void showViewButtons() {
    for (const ViewButton& v : kViews)
      window()->setEnabled(v.control, (WEB.*v.flag) == "Y" && ProcedureAvailable(v.procedure));
  }

  // Fills both the record's domain name and its local default directory from the current DOM.
  void takeDomain() {
    WEB.DOMAINNAME = DOM.DOMAINNAME;
    WEB.LOCALDEFAULTDIRECTORY = DOM.DEFAULTLOCALDIR.clip();
  }

  // The derivations work with the page's own domain; a new page belongs to the browse's.
  void takePageDomain() {
    if (request() == rt::Request::Insert &&
        (WEB.DOMAINNAME.blank() ||
         rt::equalsNoCase(WEB.DOMAINNAME.clip(), DOM.DOMAINNAME.clip()))) {
      if (!DOM.DOMAINNAME.blank()) takeDomain();
      return;
    }
    if (WEB.DOMAINNAME.blank() || rt::equalsNoCase(WEB.DOMAINNAME.clip(), DOM.DOMAINNAME.clip()))
      return;
    DOM.DOMAINNAME = WEB.DOMAINNAME;
    if (!Domains.get(DOM_name)) DOM = browseDomain_;
  }

  void chooseDomain() {
    // Looks the domain up by DOM_name. If it is not found, the record keeps its old domain and
    // nothing is warned or redrawn.
    if (!Domains.get(DOM_name)) return;
    takeDomain();
    checkDomain();
    RefreshItems();
  }

  // Only warns; both checks can show a box, and nothing is refused.
  void checkDomain() {
    if (DOM.DEFAULTLOCALDIR.blank())
      rt::ShowMessageBox("The default local dir for this domain is blank. Please correct.",
                         "Domain Data Error");
    if (DOM.DEFAULTWEBPATH.blank())
      rt::ShowMessageBox("The default Web Path for this domain is blank. Please correct.",
                         "Domain Data Error");
  }

  // With a local path, the name is its part below the domain's local directory; with none, it is
  // the page name as stored. Either is then joined to the domain's web path.
  std::string derivedPagePath() const {
    const std::string name = WEB.LOCALPATH.blank()
                                 ? WEB.PAGENAME.str()
                                 : PageNameOf(WEB.LOCALPATH.clip(), DOM.DEFAULTLOCALDIR.clip());
    return PagePathOf(DOM.DEFAULTWEBPATH.clip(), name);
  }

  void fromLocalPath() {
    // A blank local path leaves page name and page path as they are; otherwise both are
    // overwritten.
    if (WEB.LOCALPATH.blank()) return;
    WEB.PAGENAME = PageNameOf(WEB.LOCALPATH.clip(), DOM.DEFAULTLOCALDIR.clip());
    setPagePath(derivedPagePath());
  }

  // A page path made longer than its field is shown whole and refused, as a typed one is,
  // instead of being cut to an address of another page.
  void setPagePath(const std::string& path) {
    // The field may keep a cut copy. The width test compares the full derived string, so a path
    // one character over width() is shown whole and refused.
    WEB.PAGEPATH = path;
    RefreshItems();
    if (path.size() <= WEB.PAGEPATH.width()) return;
    window()->setText(fPagePath, path);
    window()->refuse(fPagePath);
  }

  void fromPageName() {
    // A page name of exactly "1" is cleared before anything is derived from it.
    if (WEB.PAGENAME == "1") WEB.PAGENAME.clear();
    // The local path and page path are filled only while blank, so values already typed are never
    // replaced here. The page path also needs a domain on the record.
    if (!DOM.DEFAULTLOCALDIR.blank() && !WEB.PAGENAME.blank() && WEB.LOCALPATH.blank())
      WEB.LOCALPATH = rt::joinPath(DOM.DEFAULTLOCALDIR.clip(), WEB.PAGENAME.clip());
    // setPagePath redraws by itself, so only the other branch needs RefreshItems.
    if (!WEB.DOMAINNAME.blank() && !WEB.PAGENAME.blank() && WEB.PAGEPATH.blank())
      setPagePath(PagePathOf(DOM.DEFAULTWEBPATH.clip(), WEB.PAGENAME.clip()));
    else
      RefreshItems();
  }

  void lookUpFiles() {
    if (WEB.PAGENAME == "1") {
      WEB.PAGENAME.clear();
      RefreshItems();
    }
    // The dialog opens in the domain's local directory. Cancelling, or choosing nothing, returns
    // with the record unchanged.
    rt::FileDialogRequest ask;
    ask.title = "Local Web Pages";
    ask.masks = "htm,html,shtml,ssi Files|*.htm;*.html;*.shtml;*.ssi|ASP Files|*.asp";
    ask.directory = DOM.DEFAULTLOCALDIR.str();
    ask.multiple = true;
    const std::vector<std::string> files = rt::FileDialog(ask);
    if (files.empty()) return;
    // Of several files chosen, the last one is the page's.
    window()->setText(fLocalPath, files.back());
    if (!window()->updateValue(fLocalPath)) {
      window()->refuse(fLocalPath);
      return;
    }
    // Entering the field derives the names; when it has the focus already, nothing enters it.
    if (window()->focusedControl() == fLocalPath) {
      checkDomain();
      fromLocalPath();
    } else {
      window()->selectControl(fLocalPath);
    }
  }

  // The first Editor record in its order supplies the editor program. With no record, html keeps
  // whatever it held before and is run as it is.
  void editPage() {
    Editor.setRecordOrder();
    if (Editor.next()) html = EDI.MYEDITOR.clip();
    rt::RUN(html.clip(), WEB.LOCALPATH.clip());
  }

  // DOM as it was when the form opened, restored on teardown and used as the fallback when the
  // page's domain cannot be loaded.
  DomainsBuffer browseDomain_{};
};

}  // namespace

// Returns the part of the path below the directory, keeping subdirectories, when the path starts
// with the directory (compared without case) followed by '/' and at least one more character.
// Otherwise it returns the last path component. For example, with directory "C:/site/",
// "c:/site/sub/a.htm" gives "sub/a.htm" and "D:/x/b.htm" gives "b.htm". An empty directory always
// takes the last component.
std::string PageNameOf(std::string_view localPath, std::string_view localDir) {
  const std::string path = rt::normalizePath(localPath);
  std::string dir = rt::normalizePath(localDir);
  while (!dir.empty() && dir.back() == '/') dir.pop_back();
  if (!dir.empty() && path.size() > dir.size() + 1 && path[dir.size()] == '/' &&
      rt::startsWithNoCase(path, dir))
    return path.substr(dir.size() + 1);
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Drops one trailing '/' from the clipped web path and joins it to the name with a single '/'. For
// example, "/site/" and "a.htm" give "/site/a.htm", while "/site//" gives "/site//a.htm".
std::string PagePathOf(std::string_view webPath, std::string_view pageName) {
  std::string_view web = rt::clipView(webPath.data(), webPath.size());
  if (web.ends_with('/')) web.remove_suffix(1);
  return std::string(web) + "/" + std::string(pageName);
}

// Runs the browse; the form is opened from it as child 1.
void BrowseWebPages() {
  PageBrowse w;
  w.Run();
}

void updatewebpages1() {
  PageForm w;
  w.Run();
}

}  // namespace pages
