/*
 * Shows a table's printed pages in a dialog and paints each page only when it scrolls into view.
 * CTablePreviewPages keeps the view laid out for the printer from construction to destruction and
 * paints one page through the view's print code. CPrintPreviewWidget stacks the pages vertically
 * at a zoom and keeps recently painted images in a small most-recent-first list. CPrintPreviewDlg
 * links the tool bar and page spin box to the widget. After a change of paper or orientation it
 * calls Replan, then Reset, then ShowPageCount, in that order.
 */
#include "table/ui/print_preview.h"

#include <QAction>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "table/table_view.h"
#include "table/ui/qt_canvas.h"
#include "table/ui/table_print.h"
#include "table/ui/modal.h"

namespace table_ui {
namespace {

constexpr int kGap = 16;          // grey between pages and around them, pixels
constexpr std::size_t kKept = 8;  // painted pages kept for scrolling back

QString T(const char* s) { return QString::fromUtf8(s); }

}  // namespace

// ---- a table's pages ----------------------------------------------------------------

CTablePreviewPages::CTablePreviewPages(CTableView& view, QPrinter& printer) : view_(view), printer_(printer) {
  view_.CommitEditor();
  Plan();
}

// Pairs with the OnBeginPrinting call in Plan, so the view leaves print layout when the pages
// object goes away.
CTablePreviewPages::~CTablePreviewPages() { view_.OnEndPrinting(); }

void CTablePreviewPages::Plan() {
  const table::PrintPlan& plan = view_.OnBeginPrinting(DeviceOf(printer_));
  // A plan reporting zero pages still previews one blank page, so later page arithmetic always has
  // a page 1.
  pages_ = std::max(1, plan.pages);
  paper_ = printer_.paperRect(QPrinter::DevicePixel).size();
}

void CTablePreviewPages::Replan() {
  // Ends the previous layout first so each OnBeginPrinting has exactly one OnEndPrinting.
  view_.OnEndPrinting();
  Plan();
}

void CTablePreviewPages::PaintPage(QPainter& painter, int page) {
  // As on paper: the printer's origin is the corner of its printable area.
  const QPointF area = printer_.pageRect(QPrinter::DevicePixel).topLeft() -
                       printer_.paperRect(QPrinter::DevicePixel).topLeft();
  const QTransform base = painter.worldTransform();
  const table::PageTransform t = view_.OnPrepareDC(page);
  // QTransform products apply left to right: the view's page scale and origin first, then the
  // printable-area offset, then the caller's zoom. With a 50-pixel margin, page point (0,0) lands
  // at (50,50) before zoom.
  painter.setTransform(QTransform(t.scaleX, 0, 0, t.scaleY, t.originX, t.originY) *
                       QTransform::fromTranslate(area.x(), area.y()) * base);
  QtCanvas canvas(painter);
  view_.OnPrint(canvas, page);
  // Restores the caller's transform so PageImage's painter is unchanged afterwards.
  painter.setTransform(base);
}

// ---- the pages on screen -------------------------------------------------------------

CPrintPreviewWidget::CPrintPreviewWidget(IPreviewPages& pages, QWidget* parent)
    : QAbstractScrollArea(parent), pages_(pages) {
  setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(false);
  verticalScrollBar()->setSingleStep(40);
}

double CPrintPreviewWidget::Zoom() const {
  const double w = pages_.PaperSize().width();
  // An explicit zoom wins. In fit mode, an unknown paper width falls back to 1.0.
  if (zoom_ > 0 || w <= 0) return zoom_ > 0 ? zoom_ : 1.0;
  // Fit mode uses the viewport width less both gaps: a 1032-pixel window on 4000-pixel paper gives
  // (1032-32)/4000 = 0.25.
  return std::max(0.02, (viewport()->width() - 2.0 * kGap) / w);
}

void CPrintPreviewWidget::SetZoom(double zoom) {
  // The page is read before the zoom changes, so the view returns to the same page at the new
  // scale.
  const int page = CurrentPage();
  // Zero or a negative zoom selects fit width; other values are held between 0.02 and 2.0.
  zoom_ = zoom > 0 ? std::clamp(zoom, 0.02, 2.0) : 0;
  Reset();
  GoToPage(page);
}

void CPrintPreviewWidget::ZoomBy(double factor) { SetZoom(Zoom() * factor); }

QSize CPrintPreviewWidget::PageSizeOnScreen() const {
  const double z = Zoom();
  const QSizeF p = pages_.PaperSize();
  // Each side is at least 1 pixel, so the slot height used as a divisor in CurrentPage and
  // paintEvent is never zero.
  return QSize(std::max(1, static_cast<int>(std::lround(p.width() * z))),
               std::max(1, static_cast<int>(std::lround(p.height() * z))));
}

// Slot k starts after k gaps and k-1 pages: with 500-pixel pages, page 3 starts at 16 + 2*516 =
// 1048.
int CPrintPreviewWidget::PageTop(int page) const { return kGap + (page - 1) * (PageSizeOnScreen().height() + kGap); }

int CPrintPreviewWidget::CurrentPage() const {
  const int step = PageSizeOnScreen().height() + kGap;
  // The page is judged at the viewport's middle. For example, scroll 1000 with a 400-pixel
  // viewport gives middle 1200, and 1200/516 + 1 = 3.
  const int middle = verticalScrollBar()->value() + viewport()->height() / 2;
  return std::clamp(middle / step + 1, 1, std::max(1, pages_.PageCount()));
}

void CPrintPreviewWidget::GoToPage(int page) {
  page = std::clamp(page, 1, std::max(1, pages_.PageCount()));
  // Puts the gap above the page at the top of the window; the scroll bar holds the value within
  // its range.
  verticalScrollBar()->setValue(PageTop(page) - kGap);
  viewport()->update();
}

void CPrintPreviewWidget::Reset() {
  cache_.clear();
  UpdateBars();
  viewport()->update();
}

void CPrintPreviewWidget::UpdateBars() {
  const QSize s = PageSizeOnScreen();
  // Computed in 64 bits so a long table cannot overflow int, then capped at INT32_MAX for the
  // scroll bar.
  const long long height = kGap + static_cast<long long>(pages_.PageCount()) * (s.height() + kGap);
  const int v = static_cast<int>(std::min<long long>(std::max<long long>(0, height - viewport()->height()), INT32_MAX));
  verticalScrollBar()->setRange(0, v);
  verticalScrollBar()->setPageStep(viewport()->height());
  horizontalScrollBar()->setRange(0, std::max(0, s.width() + 2 * kGap - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void CPrintPreviewWidget::resizeEvent(QResizeEvent* event) {
  const int page = CurrentPage();
  QAbstractScrollArea::resizeEvent(event);
  // The fitted zoom follows the width, so images painted at the old size are dropped.
  if (zoom_ <= 0) cache_.clear();  // fitted to the new width
  UpdateBars();
  if (zoom_ <= 0) GoToPage(page);
}

// The offsets are ignored: paintEvent places every page from the scroll bar values, so a full
// repaint is enough.
void CPrintPreviewWidget::scrollContentsBy(int, int) {
  viewport()->update();
  const int page = CurrentPage();
  if (page != lastPage_) {
    lastPage_ = page;
    Q_EMIT currentPageChanged(page);
  }
}

// A cached image matches only for the same page and the same on-screen size; a hit is moved to the
// front.
const QImage& CPrintPreviewWidget::PageImage(int page, QSize size) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it)
    if (it->first == page && it->second.size() == size) {
      cache_.splice(cache_.begin(), cache_, it);
      return cache_.front().second;
    }
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF paper = pages_.PaperSize();
    // Scales paper device pixels to image pixels, so PaintPage can paint in paper coordinates.
    if (paper.width() > 0 && paper.height() > 0) p.scale(size.width() / paper.width(), size.height() / paper.height());
    pages_.PaintPage(p, page);
  }
  cache_.emplace_front(page, std::move(image));
  // Beyond kKept images, the least recently used one at the back is dropped.
  if (cache_.size() > kKept) cache_.pop_back();
  return cache_.front().second;
}

void CPrintPreviewWidget::paintEvent(QPaintEvent*) {
  QPainter p(viewport());
  p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
  const int n = pages_.PageCount();
  if (n < 1) return;
  const QSize s = PageSizeOnScreen();
  const int step = s.height() + kGap;
  const int y0 = verticalScrollBar()->value(), h = viewport()->height();
  const int x = std::max(kGap, (viewport()->width() - s.width()) / 2) - horizontalScrollBar()->value();
  // Skips straight to the first slot that can reach the window. With scroll 1000 and step 516,
  // (984/516)+1 gives page 2.
  const int first = std::max(1, (y0 - kGap) / step + 1);
  for (int page = first; page <= n; ++page) {
    const int top = PageTop(page) - y0;
    // Pages lie in order, so the first page below the window ends the loop.
    if (top >= h) break;
    if (top + s.height() <= 0) continue;
    p.fillRect(QRect(x + 3, top + 3, s.width(), s.height()), Qt::black);  // shadow
    p.drawImage(QPoint(x, top), PageImage(page, s));
  }
}

// ---- the dialog -----------------------------------------------------------------------

CPrintPreviewDlg::CPrintPreviewDlg(IPreviewPages& pages, QPrinter& printer, QWidget* parent)
    : QDialog(parent), pages_(pages), printer_(printer) {
  setWindowTitle(T("打印预览"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(this);
  layout->addWidget(bar);
  preview_ = new CPrintPreviewWidget(pages_, this);
  layout->addWidget(preview_, 1);

  // Closes with accept and sets the flag, so the caller can tell printing apart from 关闭, which
  // rejects.
  bar->addAction(T("打印"), this, [this] {
    printRequested_ = true;
    accept();
  });
  bar->addSeparator();
  bar->addAction(T("上一页"), this, [this] { preview_->GoToPage(preview_->CurrentPage() - 1); });
  page_ = new QSpinBox(bar);
  // valueChanged fires only on Enter or focus loss, not after each typed digit.
  page_->setKeyboardTracking(false);
  bar->addWidget(page_);
  count_ = new QLabel(bar);
  bar->addWidget(count_);
  bar->addAction(T("下一页"), this, [this] { preview_->GoToPage(preview_->CurrentPage() + 1); });
  bar->addSeparator();
  bar->addAction(T("放大"), this, [this] { preview_->ZoomBy(1.25); });
  bar->addAction(T("缩小"), this, [this] { preview_->ZoomBy(0.8); });
  bar->addAction(T("适合宽度"), this, [this] { preview_->SetZoom(0); });
  bar->addSeparator();
  bar->addAction(T("纵向"), this, [this] { SetOrientation(false); });
  bar->addAction(T("横向"), this, [this] { SetOrientation(true); });
  bar->addAction(T("页面设置"), this, [this] {
    QPageSetupDialog setup(&printer_, this);
    setup.setWindowTitle(T("打印设置"));
    // Goes through RunModal, so a refused dialog counts as cancelled and leaves the plan as it is.
    if (RunModal(setup) != QDialog::Accepted) return;
    pages_.Replan();
    preview_->Reset();
    ShowPageCount();
  });
  bar->addSeparator();
  bar->addAction(T("关闭"), this, &QDialog::reject);

  connect(page_, &QSpinBox::valueChanged, this, [this](int page) {
    // The page already in view is not scrolled again.
    if (page != preview_->CurrentPage()) preview_->GoToPage(page);
  });
  connect(preview_, &CPrintPreviewWidget::currentPageChanged, this, [this](int page) {
    // Blocks the spin box's own signal, so scrolling does not snap the view back to the top of the
    // page.
    const QSignalBlocker block(page_);
    page_->setValue(page);
  });
  ShowPageCount();
  resize(1000, 800);
}

void CPrintPreviewDlg::ShowPageCount() {
  const int n = std::max(1, pages_.PageCount());
  const QSignalBlocker block(page_);
  page_->setRange(1, n);
  // After a new plan the current page may be past the new last page.
  page_->setValue(std::min(preview_->CurrentPage(), n));
  count_->setText(T(" 共 %1 页 ").arg(n));
}

void CPrintPreviewDlg::SetOrientation(bool landscape) {
  const auto o = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  // An unchanged orientation skips the costly replan.
  if (printer_.pageLayout().orientation() == o) return;
  printer_.setPageOrientation(o);
  pages_.Replan();
  preview_->Reset();
  preview_->GoToPage(1);
  ShowPageCount();
}

}  // namespace table_ui
