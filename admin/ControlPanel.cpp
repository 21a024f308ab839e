/*
 * Builds and runs a launcher window of ten buttons in two rows of five, each starting a configured
 * program. The window table is built once and registered under "cpanel2", and Launcher drives it
 * through TableBrowse. When the window opens, it sets cpanelopen to "Y", gives each button a glove
 * cursor, captions the three user buttons and enables each program button whose value is not
 * blank. When it closes, it sets cpanelopen back to "N". A click runs the button's command through
 * rt::RUN, or starts BrowseNotes for Notes, and then changes back to mypath's directory.
 */
#include "admin/ControlPanel.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "common/Procedures.h"
#include "common/System.h"
#include "dictionary/Globals.h"
#include "resources/Resources.h"
#include "runtime/proc/Programs.h"
#include "runtime/proc/Threads.h"
#include "runtime/ui/MessageBox.h"
#include "runtime/ui/TableWindows.h"

namespace {

using K = rt::ControlKind;

// Control numbers 1 to 10 in this order; the cursor loop in OnWindowEvent walks cBrowser through
// cUser3, so any new button must keep its number inside that range.
enum {
  cBrowser = 1,
  cMail,
  cFtp,
  cGraphics,
  cHtml,
  cText,
  cNotes,
  cUser1,
  cUser2,
  cUser3,
};

// Two rows of five, 53 by 14 dialog units each, at two pixels to the unit.
constexpr int kColumn[] = {10, 120, 230, 340, 450};
constexpr int kRow[] = {4, 36};

// Row must be 0 or 1 and column 0 to 4; e.g. button(cMail, "E-Mail", 0, 1) lands at x 120, y 4.
rt::ControlRow button(int number, const char* text, int row, int column) {
  return {.number = number,
          .kind = K::Button,
          .text = text,
          .width = 106,
          .height = 28,
          .x = kColumn[column],
          .y = kRow[row]};
}

const rt::WindowTable& launcherTable() {
  // Built on the first call only. Every button but Notes starts disabled; OnWindowEvent enables
  // the configured ones when the window opens.
  static const rt::WindowTable t{
      .context = &SystemTables(),
      .procedure = "cpanel2",
      .title = "RuDerudoz Oridi: Tarnwick",
      .controls =
          {
              button(cBrowser, "Browser", 0, 0),
              button(cMail, "E-Mail", 0, 1),
              button(cFtp, "FTP", 0, 2),
              button(cGraphics, "Graphics Editor", 0, 3),
              button(cHtml, "HTML Editor", 0, 4),
              button(cText, "Text Editor", 1, 0),
              button(cNotes, "Notes", 1, 1),
              button(cUser1, "", 1, 2),
              button(cUser2, "", 1, 3),
              button(cUser3, "", 1, 4),
          },
      .disabled = {cBrowser, cMail, cFtp, cGraphics, cHtml, cText, cUser1, cUser2, cUser3},
  };
  return t;
}

const rt::WindowTableRegistration tables{{"cpanel2", &launcherTable}};

// A program button: available while `shown` is not blank, runs `command`. The user buttons
// are shown by their captions and carry them as their texts.
struct ProgramButton {
  int control;
  std::string_view (*shown)();
  std::string_view (*command)();
  bool captioned;
};

// One function per global, so each table entry holds a plain function pointer that reads the
// global's clipped value at the moment it is called.
template <auto& Global>
std::string_view clipped() {
  return Global.clip();
}

// Notes is absent because OnAccepted handles it before searching here. Each control appears once,
// so a click matches at most one entry. For user buttons the caption global decides availability
// while the usr global is what runs, so a titled button with a blank command is enabled but starts
// nothing.
const ProgramButton kButtons[] = {
    {cHtml, &clipped<html>, &clipped<html>, false},
    {cText, &clipped<txted>, &clipped<txted>, false},
    {cFtp, &clipped<fftp>, &clipped<fftp>, false},
    {cBrowser, &clipped<brwsr>, &clipped<brwsr>, false},
    {cGraphics, &clipped<grphx>, &clipped<grphx>, false},
    {cUser1, &clipped<ubut1>, &clipped<usr1>, true},
    {cUser2, &clipped<ubut2>, &clipped<usr2>, true},
    {cMail, &clipped<mail>, &clipped<mail>, false},
    {cUser3, &clipped<ubut3>, &clipped<usr3>, true},
};

// The glove the launcher's buttons show, its fingertip as the hot spot.
QCursor glove() {
  constexpr const char* kName = "Glove.cur";
  const QImage image = QImage::fromData(rt::resourceBytes(kName), "cur");
  const std::optional<QPoint> hot = rt::cursorHotSpot(kName);
  // A missing or undecodable resource, or no known hot spot, gives the system pointing hand
  // instead.
  if (image.isNull() || !hot) return QCursor(Qt::PointingHandCursor);
  return QCursor(QPixmap::fromImage(image), hot->x(), hot->y());
}

class Launcher : public rt::TableBrowse {
 public:
  Launcher() : TableBrowse(launcherTable()) {}

  rt::Flow OnWindowEvent() override {
    const rt::Flow f = TableBrowse::OnWindowEvent();
    if (eventKind() == rt::EventKind::OpenWindow) {
      // ConfigureControlPanel reads this and refuses to configure while it is "Y".
      cpanelopen = "Y";
      const QCursor hand = glove();
      for (int c = cBrowser; c <= cUser3; ++c)
        if (QWidget* button = window()->control(c)) button->setCursor(hand);
      for (const ProgramButton& b : kButtons) {
        if (b.captioned) window()->setText(b.control, b.shown());
        if (!b.shown().empty()) window()->setEnabled(b.control, true);
      }
    } else if (eventKind() == rt::EventKind::CloseWindow) {
      cpanelopen = "N";
    }
    return f;
  }

  rt::Flow OnAccepted() override {
    const rt::Flow f = TableBrowse::OnAccepted();
    if (f != rt::Flow::Continue) return f;
    // Notes starts BrowseNotes in its own thread instead of running a command; if that procedure
    // is not found, nothing starts.
    if (control() == cNotes) {
      if (ProcedureEntry notes = FindProcedure("BrowseNotes"))
        rt::START(notes, kSmallStack, "BrowseNotes");
      RefreshItems();
      return f;
    }
    for (const ProgramButton& b : kButtons) {
      if (b.control != control()) continue;
      if (!b.command().empty()) {
        const rt::RunOutcome run = rt::RUN(b.command());
        // A button that starts nothing would leave the user guessing.
        if (!run.started())
          rt::ShowMessageBox(
              "The program could not be started.||" + run.program + "||" + run.reason,
              launcherTable().title, rt::MessageIcon::Exclamation);
      }
      // Runs whether the command started, failed or was blank.
      RefreshItems();
      // The program ran in the current directory; the data files and settings live in ours.
      rt::ChangeDirectory(mypath.clip());
    }
    return f;
  }
};

}  // namespace

void cpanel2() {
  Launcher w;
  w.Run();
}
