/*
 * Reads the local HTML file of the WebPages record in the buffer, going only when the record has a
 * page path and the user confirms. The read runs inside a block that holds the one-run gate and
 * the window view, so both are destroyed before the result message or the program stop.
 */
#include "pages/ParseHtmlFile.h"

#include "dictionary/Dictionary.h"
#include "pages/PageReading.h"
#include "pages/WindowView.h"
#include "runtime/ui/MessageBox.h"

namespace {

constexpr char kCaption[] = "Parse HTML File";
constexpr char kConfirm[] =
    "Depending upon the size of the file,|this process can take up to several minutes.||"
    "Continue process?";
constexpr char kNoPagePath[] =
    "This page has no page path.|A page path is needed to read the page: its details are "
    "kept under it.";

using pagereading::Outcome;

}  // namespace

void ParseHtmlFile() {
  if (WEB.PAGEPATH.blank()) {
    rt::ShowMessageBox(kNoPagePath, kCaption, rt::MessageIcon::Exclamation);
    return;
  }
  pagereading::Progress progress;
  progress.set(1);
  htmllinecount = 1;
  progress.add();
  pagereading::DetailFiles details;
  // Only the first button, Yes, goes on; No or closing the box returns with nothing read.
  if (rt::ShowMessageBox(kConfirm, kCaption, rt::MessageIcon::Question, "&Yes|&No") != 1) return;

  pagereading::PageResult result;
  {
    pagereading::OneRunAtATime gate;
    pagereading::WindowView view;
    result = pagereading::ReadPageFile(progress, view);
    view.now();
  }
  // Any outcome other than Done or Stop ends here without a message.
  if (result.outcome == Outcome::Done)
    rt::ShowMessageBox("HTML file read done.", kCaption);
  else if (result.outcome == Outcome::Stop)
    rt::StopProgram(result.stopText);
}
