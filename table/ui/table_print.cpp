/*
 * Links the table view's print hooks to a QPrinter. One printer is kept for the session, so page
 * setup and printer choice carry from one print to the next. DeviceOf measures that printer into
 * the view's device description. PlanFor and PrintTable each wrap the view's work between
 * OnBeginPrinting and OnEndPrinting. PrintTable clamps the requested page range to the plan and
 * paints each page through a QtCanvas, after applying the view's page transform.
 */
#include "table/ui/table_print.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QTransform>

#include "table/ui/qt_canvas.h"
#include "table/ui/modal.h"

namespace table_ui {

QPrinter& SessionPrinter() {
  // Made on first use (a QPrinter needs the application) and kept for the session.
  static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
  return *printer;
}

bool RunPrintSetup(QWidget* parent) {
  QPageSetupDialog dialog(&SessionPrinter(), parent);
  dialog.setWindowTitle(QString::fromUtf8("打印设置"));
  // Returns true only on accept. The dialog writes the chosen page setup straight into the session
  // printer.
  return RunModal(dialog) == QDialog::Accepted;
}

// All sizes are in device pixels. width is the printable width, while physWidth is the whole
// sheet. physOffsetY is the printable area's top margin: paper top 0 and page top 118 give 118.
table::PrintDevice DeviceOf(QPrinter& printer) {
  table::PrintDevice d;
  const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
  const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
  d.physWidth = paper.width();
  d.physHeight = paper.height();
  d.dpiX = printer.logicalDpiX();
  d.dpiY = printer.logicalDpiY();
  d.width = page.width();
  d.physOffsetY = page.top() - paper.top();
  return d;
}

table::PrintPlan PlanFor(CTableView& view, QPrinter& printer) {
  // The begin/end pair runs without painting, only to learn the page count and note. The editor is
  // committed first so its pending text is counted.
  view.CommitEditor();
  table::PrintPlan plan = view.OnBeginPrinting(DeviceOf(printer));
  view.OnEndPrinting();
  return plan;
}

table::PrintPlan PrintTable(CTableView& view, QPrinter& printer) {
  view.CommitEditor();
  table::PrintPlan plan = view.OnBeginPrinting(DeviceOf(printer));
  int from = 1, to = plan.pages;
  // The requested range is clamped to the plan. With 5 pages, a request for 3–9 prints 3–5, and a
  // toPage of 0 means up to the last page.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    from = std::max(1, printer.fromPage());
    to = std::min(plan.pages, printer.toPage() > 0 ? printer.toPage() : plan.pages);
  }
  QPainter painter;
  // An empty range, such as 4 to 2, or a printer that will not open still ends the view's printing
  // state. pages 0 tells the caller nothing was printed.
  if (to < from || !painter.begin(&printer)) {
    view.OnEndPrinting();
    plan.pages = 0;
    return plan;
  }
  for (int page = from; page <= to; ++page) {
    // A new page is taken only between pages, so the first page uses the sheet begin() opened and
    // no blank sheet is fed.
    if (page > from) printer.newPage();
    const table::PageTransform t = view.OnPrepareDC(page);
    // Each page starts from a clean transform with no clip, so the previous page's settings cannot
    // shift or cut this one.
    painter.resetTransform();
    painter.setClipping(false);
    painter.setTransform(QTransform(t.scaleX, 0, 0, t.scaleY, t.originX, t.originY));
    QtCanvas canvas(painter);
    view.OnPrint(canvas, page);
  }
  painter.end();
  view.OnEndPrinting();
  return plan;
}

}  // namespace table_ui
