/*
 * Deletes every web page of one domain together with its detail records, rebuilds the indexes of
 * the page files, and runs the window that drives the deletion. DeletePagesByDomain opens the six
 * files, then deleteDomainPages walks the pages by domain key, clears each page's detail records
 * through ClearPageDetails and commits the deletions in groups. Along the way it updates
 * counttext, statustext and the page count that the window binds. The window enables Run only once
 * a non-blank domain is accepted, and both long runs hold a OneRunAtATime gate while their files
 * are open.
 */
#include "pages/PageMaintenance.h"

#include <QLabel>
#include <cstdlib>
#include <string>

#include "common/System.h"
#include "dictionary/Dictionary.h"
#include "pages/PageReading.h"
#include "pages/WindowView.h"
#include "runtime/proc/Threads.h"
#include "runtime/ui/BusyWindow.h"
#include "runtime/ui/MessageBox.h"
#include "runtime/ui/TableWindows.h"
#include "runtime/ui/Window.h"

namespace {

using enum pagereading::PageDetail;
using pagereading::PageDetailFile;
using pagereading::PageDetailFiles;
using pagereading::RunView;
using pagereading::WindowView;

constexpr char kWorking[] = "Working, please be patient.";
constexpr char kFinished[] = "Finished. Records deleted.";
constexpr char kProcessing[] = "Processing: ";

// counttext is a number held as text: each step reads it, adds and stores the sum.
void addToCount(long k = 1) {
  // A text that does not start with a number counts as 0, so the sum is k. Example: counttext "1"
  // and k 1 store "2".
  counttext = std::to_string(std::strtol(counttext.str().c_str(), nullptr, 10) + k);
}

// Deletes the domain's pages; the page count ends as the number deleted and committed.
void deleteDomainPages(const rt::Binding& pageCount, RunView& view) {
  // deleted counts pages deleted so far, committed only those in groups that committed, which is
  // what the count shows at the end.
  long committed = 0, deleted = 0;
  bool cleared = true;
  pagereading::PageGroup group(WebPagesManager, rt::MessageId::RecordNotDeleted);
  // committed moves up only on a successful commit.
  auto commit = [&] {
    if (!group.commit()) return false;
    committed = deleted;
    return true;
  };
  const bool done =
      group.begin() &&
      pagereading::DeleteByLeadingKey(WebPages, WEB_NAMES, domainname.clip(), [&](bool matches) {
        if (!matches) return true;
        // When a group is due it is committed and a new one begun before this page is deleted,
        // with the window refreshed and other work let run in between.
        if (group.due()) {
          if (!commit()) return false;
          view.now();
          rt::yieldToOthers();
          if (!group.begin()) return false;
        }
        // The assignment yields false, so the walk stops and cleared records that ClearPageDetails
        // has already reported the error.
        if (!ClearPageDetails()) return cleared = false;
        ++deleted;
        pageCount.set(static_cast<double>(deleted));
        addToCount();
        statustext = kProcessing + std::string(WEB.PAGENAME.clip());
        view.line();
        return true;
      });
  // Example: if the last commit came after 40 pages and page 45 fails, pages 41 to 44 are
  // abandoned and the count is set back to 40.
  if (done) {
    commit();
  } else {
    // A page read that failed has not been told yet.
    if (cleared && !group.failed()) WebPagesManager->RaiseError(rt::MessageId::RecordNotDeleted);
    group.abandon();  // the pages of the group stay whole
  }
  pageCount.set(static_cast<double>(committed));
}

}  // namespace

// Clears the detail rows of the current WebPages record in every detail file, by its page path;
// each record cleared adds one to counttext. Stops at the first file that fails, after raising the
// error on that file's manager, so later files are left untouched.
bool ClearPageDetails() {
  const std::string path(WEB.PAGEPATH.clip());
  for (const PageDetailFile& d : PageDetailFiles())
    if (!pagereading::ClearDetailRecords(d, path, [] { addToCount(); })) {
      (*d.manager)->RaiseError(rt::MessageId::RecordNotDeleted);
      return false;
    }
  return true;
}

void DeletePagesByDomain(const rt::Binding& pageCount) {
  WindowView view;
  // Starts at 1, and each page and each detail record adds one.
  counttext = "1";
  pageCount.set(0.0);
  view.now();
  statustext = kWorking;
  view.now();
  rt::yieldToOthers();
  {
    // Gate and files are released at the end of this block, before the finished text is shown.
    pagereading::OneRunAtATime gate;
    const auto& d = PageDetailFiles();
    pagereading::OpenedFiles files({WebPagesManager, *d[kLinks].manager, *d[kScripts].manager,
                                    *d[kForms].manager, *d[kImages].manager, *d[kMeta].manager},
                                   "The pages were not deleted; nothing was changed.");
    // The deletion runs only when files.ok() holds.
    if (files.ok()) deleteDomainPages(pageCount, view);
  }
  statustext.clear();
  view.now();
  rt::yieldToOthers();
  statustext = kFinished;
  view.now();
}

void RebuildIndexes() {
  rt::ShowMessageBox(
      "This will rebuild indexes for the following files: |Web Pages|Meta Tags|Scripts|Images|"
      "Links|Forms|Press OK To Start",
      "Rebuild Web Page Indexes");
  {
    pagereading::OneRunAtATime gate;
    const auto& d = PageDetailFiles();
    // WebPages first, then the five detail files.
    const std::pair<rt::KeyedFile*, rt::FileManager*> files[] = {
        {&WebPages, WebPagesManager},
        {d[kImages].file, *d[kImages].manager},
        {d[kScripts].file, *d[kScripts].manager},
        {d[kMeta].file, *d[kMeta].manager},
        {d[kForms].file, *d[kForms].manager},
        {d[kLinks].file, *d[kLinks].manager},
    };
    for (const auto& [file, manager] : files) {
      // Opened through its manager: a file another window holds is counted, not closed.
      if (!pagereading::OpenToWrite(*manager)) continue;
      // A failed build is reported, and the file is still closed.
      if (!file->build()) manager->RaiseError(rt::MessageId::FileAccessError);
      manager->CloseFile();
    }
  }
  rt::ShowMessageBox("Thanks for Waiting.|Press OK to Continue", "Finished");
}

// ---- the deletion window ----

namespace {

// Control numbers 1 to 9 in screen order; the table and the constructor refer to them by name.
enum DeletionControl : int {
  cInstructions = 1,
  cDomainPrompt,
  cDomain,
  cTabHint,
  cRun,
  cCounter,
  cStatus,
  cPages,
  cClose,
};

using K = rt::ControlKind;

const rt::WindowTable& deletionTable() {
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "delpages",
      .title = "Delete Web Pages By Domain Name",
      .controls =
          {
              {cInstructions, K::Prompt,
               "Enter the Domain Name whose web pages you wish to delete. Press the TAB key. "
               "Then press the RUN button. The web pages will then be deleted along with any "
               "records in related files such as meta, scripts, etc. Wait until process is "
               "finished, then CLOSE."},
              {cDomainPrompt, K::Prompt, "Domain Name:"},
              {cDomain, K::Entry, "", 0, nullptr, "@s50"},
              {cTabHint, K::Prompt, "(Press TAB after entry.)"},
              {cRun, K::Button, "Run Deletions"},
              {cCounter, K::Progress},
              {cStatus, K::Entry, "", 0, nullptr, "@s100"},
              {cPages, K::Entry, "", 0, nullptr, "@n-14"},
              rt::asButton(rt::ButtonRole::Close, {cClose, K::Button, "Close"}),
          },
      .relations = {&WebPagesRelations},
      .disabled = {cRun},
  };
  return t;
}

const rt::WindowTableRegistration tables{{"delpages", &deletionTable}};

// Finds a control description by number; a missing one throws logic_error.
rt::ControlDesc& described(rt::WindowDesc& d, int number) {
  for (rt::ControlDesc& c : d.controls)
    if (c.number == number) return c;
  throw std::logic_error("delpages: no control " + std::to_string(number));
}

class PageDeletionWindow : public rt::TableBrowse {
 public:
  explicit PageDeletionWindow(const PageDeletionProgram& program)
      : TableBrowse(deletionTable()), program_(program) {
    // The description is adjusted per program before the window opens: the domain's tip and status
    // text come from the program, and the counter's range tops out at 500.
    rt::WindowDesc& d = desc();
    d.kind = rt::WindowKind::Plain;
    rt::ControlDesc& domain = described(d, cDomain);
    domain.tip = program.domainTip;
    domain.status = program.domainMessage;
    described(d, cCounter).rangeHigh = 500;
    for (int n : {cStatus, cPages}) described(d, n).readOnly = true;
    described(d, cRun).defaultButton = true;
    // Entries are bound to the shared globals and to the program's page count, which
    // DeletePagesByDomain sets.
    bind(cDomain, rt::Binding(domainname));
    bind(cCounter, rt::Binding(counttext));
    bind(cStatus, rt::Binding(statustext));
    bind(cPages, program.pageCount);
  }

  // The instructions wrap in the width the fields need, before the window takes its size.
  void BeginWork() override {
    if (auto* l = qobject_cast<QLabel*>(window()->control(cInstructions))) l->setWordWrap(true);
    TableBrowse::BeginWork();
  }

  rt::Flow OnAccepted() override {
    switch (control()) {
      case cDomain:
        // A blank name leaves Run disabled.
        if (!domainname.blank()) {
          window()->setEnabled(cRun, true);
          // The Tab that accepted the name passed over the button while it was off.
          if (window()->focusedControl() != cDomain) window()->selectControl(cRun);
        }
        return rt::Flow::Cycle;
      case cRun:
        // Copies screen values into the bindings so domainname holds what is typed before the
        // deletion reads it.
        UpdateItemValues();
        {
          // Busy only for the deletion; the refresh after it shows the final count and status.
          rt::BusyWindow busy(*window());
          DeletePagesByDomain(program_.pageCount);
        }
        RefreshItems();
        return rt::Flow::Cycle;
      default:
        return TableBrowse::OnAccepted();
    }
  }

  rt::Flow OnWindowEvent() override {
    const rt::Flow f = TableBrowse::OnWindowEvent();
    // Each opening starts blank, whatever a previous run left in the globals.
    if (eventKind() == rt::EventKind::OpenWindow) {
      domainname.clear();
      program_.pageCount.set(0.0);
      statustext.clear();
      RefreshItems();
    }
    return f;
  }

 private:
  // A copy of the program; its binding is what the pages entry shows.
  const PageDeletionProgram program_;
};

}  // namespace

// Binds the page count to the global pagecount, with no status text for the domain entry.
PageDeletionProgram TarnwickPageDeletion() {
  return {rt::Binding(pagecount),
          "Enter the complete domain name that you registered, without the http://www. in "
          "front of it.",
          ""};
}

// Binds the page count to the caller's integer.
PageDeletionProgram ReaderPageDeletion(std::int32_t& pageCount) {
  return {rt::Binding(pageCount),
          "Enter the complete domain name that you registered. The complete address with "
          "http://www. in front of it is also acceptable.",
          "This is the actual domain name that you have registered."};
}

void RunPageDeletion(const PageDeletionProgram& program) {
  PageDeletionWindow w(program);
  w.Run();
}
