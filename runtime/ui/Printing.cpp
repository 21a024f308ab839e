/*
 * Keeps one high-resolution printer for the whole program; the print setup and print dialogs both
 * edit its settings, and each returns whether the user accepted.
 */
#include "runtime/ui/Printing.h"

#include <QPrintDialog>
#include <QPrinter>
#include <memory>

#include "runtime/ui/WindowLayer.h"

namespace rt {

QPrinter& programPrinter() {
  // Built on first use and shared, so settings chosen in one dialog carry over to the next.
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

namespace {

bool runPrintDialog(const QString& title) {
  auto dialog = std::make_unique<QPrintDialog>(&programPrinter());
  QPrintDialog* d = dialog.get();
  d->setWindowTitle(title);
  return runDialog(d);
}

}  // namespace

bool PrinterSetup() {
  return runPrintDialog(QStringLiteral("Print Setup"));
}

bool PrintDialog() {
  return runPrintDialog(QStringLiteral("Print"));
}

}  // namespace rt
