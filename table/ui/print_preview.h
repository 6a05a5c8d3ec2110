#pragma once
// Print preview of a table of any length. The page count comes from the presenter's
// print plan, and a page is painted (through the same print code as on paper) only
// when it comes into view, so the first page shows at once and the memory does not
// grow with the number of pages. A few painted pages are kept for scrolling back.
#include <QAbstractScrollArea>
#include <QDialog>
#include <QImage>
#include <QSizeF>
#include <list>
#include <utility>

class CTableView;
class QLabel;
class QPainter;
class QPrinter;
class QSpinBox;

namespace table_ui {

// The pages a preview shows.
class IPreviewPages {
 public:
  virtual ~IPreviewPages() = default;
  virtual int PageCount() const = 0;
  // The paper in device pixels.
  virtual QSizeF PaperSize() const = 0;
  // Paints page k (1-based) in device pixels onto a painter whose transform maps the
  // paper's device pixels to the target.
  virtual void PaintPage(QPainter& painter, int page) = 0;
  // The printer's paper or orientation changed: the pages are planned again.
  virtual void Replan() = 0;
};

// A table's pages on a printer: the table stays laid out for printing from
// construction to destruction (the print plan holds meanwhile).
class CTablePreviewPages final : public IPreviewPages {
 public:
  CTablePreviewPages(CTableView& view, QPrinter& printer);
  ~CTablePreviewPages() override;
  CTablePreviewPages(const CTablePreviewPages&) = delete;
  CTablePreviewPages& operator=(const CTablePreviewPages&) = delete;

  int PageCount() const override { return pages_; }
  QSizeF PaperSize() const override { return paper_; }
  void PaintPage(QPainter& painter, int page) override;
  void Replan() override;

 private:
  void Plan();  // lays the table out for the printer's paper

  CTableView& view_;
  QPrinter& printer_;
  int pages_ = 0;
  QSizeF paper_;
};

// The pages one under the other, painted as they scroll into view.
class CPrintPreviewWidget final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit CPrintPreviewWidget(IPreviewPages& pages, QWidget* parent = nullptr);

  // Screen pixels per device pixel; 0 fits the page width to the window.
  void SetZoom(double zoom);
  double Zoom() const;
  void ZoomBy(double factor);
  // The page at the middle of the window (1-based), and scrolling to the top of one.
  int CurrentPage() const;
  void GoToPage(int page);
  // Forgets the painted pages and lays the pages out again (after a new plan).
  void Reset();

 Q_SIGNALS:
  void currentPageChanged(int page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QSize PageSizeOnScreen() const;
  int PageTop(int page) const;
  void UpdateBars();
  const QImage& PageImage(int page, QSize size);

  IPreviewPages& pages_;
  double zoom_ = 0;  // 0: fit width
  std::list<std::pair<int, QImage>> cache_;  // most recent first
  int lastPage_ = 0;
};

// "打印预览": the preview with its tool bar (打印, pages, zoom, orientation, 关闭).
class CPrintPreviewDlg final : public QDialog {
  Q_OBJECT
 public:
  CPrintPreviewDlg(IPreviewPages& pages, QPrinter& printer, QWidget* parent = nullptr);

  QPrinter* printer() const { return &printer_; }
  CPrintPreviewWidget* Preview() const { return preview_; }
  // True when the dialog was closed through 打印.
  bool PrintRequested() const { return printRequested_; }

 private:
  void ShowPageCount();
  void SetOrientation(bool landscape);

  IPreviewPages& pages_;
  QPrinter& printer_;
  CPrintPreviewWidget* preview_ = nullptr;
  QSpinBox* page_ = nullptr;
  QLabel* count_ = nullptr;
  bool printRequested_ = false;
};

}  // namespace table_ui
