/*
 * Hosts a CDrawView in a widget. A toolbar of eight buttons sends tool ids to the view, and mouse
 * and wheel events go to it in view coordinates. Paints go through an offscreen frame_. For small
 * drawings the frame is redrawn on every paint. From 150,000 elements up it is rendered on a
 * helper thread from a copy of the view. generation_ counts changes, so a frame whose
 * frameGeneration_ is older is stale and gets replaced. Printing uses the session printer, and the
 * constructor registers the view as g_pDrawView and as host of this widget, which the destructor
 * undoes.
 */
#include "drawing/ui/draw_widget.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolTip>
#include <QWheelEvent>

#include "drawing/draw_settings.h"
#include "drawing/ui/draw_icons.h"
#include "drawing/ui/draw_print.h"
#include "drawing/ui/draw_set_dlg.h"
#include "drawing/ui/export_cad_dlg.h"
#include "drawing/ui/qt_draw_canvas.h"
#include "platform/commands.h"
#include "platform/ports.h"
#include "table/ui/bar_keys.h"
#include "table/ui/button_st.h"
#include "table/ui/table_print.h"
#include "table/ui/tips.h"
#include "table/ui/ui_scale.h"
#include "table/ui/modal.h"

namespace drawing_ui {
namespace {

struct ToolDef {
  int id;
  const char* caption;
  int icon;
  const char* tip;
};

// Tool id, caption, icon number and tooltip for each button, in the order they appear on the bar.
constexpr ToolDef kTools[8] = {
    {drawing::kToolSettings, "设置", 146, "图形设置"},
    {drawing::kToolZoomAll, "全显", 191, "显示全部图形"},
    {drawing::kToolWindowZoom, "窗显", 192, "按住鼠标左键拖动一个窗口放大图形"},
    {drawing::kToolZoom, "缩放", 189, "按住鼠标左键上下拖动缩放图形(也可滚动鼠标中键)"},
    {drawing::kToolPan, "平移", 190, "平移图形(也可直接按住鼠标中键平移图形)"},
    {drawing::kToolCad, "CAD", 148, "输出到CAD(DXF文件)"},
    {drawing::kToolQuery, "查询", 193, "将鼠标移动至某点，显示点名及坐标，如再按下左键则将该信息拷贝入剪切板"},
    {drawing::kToolBackToTable, "表格", 201, "切换至计算表格窗口"},
};

// Converts a Qt point into the view's DPoint.
drawing::DPoint D(const QPointF& p) { return {p.x(), p.y()}; }

}  // namespace

CDrawWidget::CDrawWidget(drawing::CDrawView& view, QWidget* parent) : QWidget(parent), view_(view) {
  setObjectName(QStringLiteral("drawView1008"));
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  for (const ToolDef& t : kTools) {
    auto* b = new CButtonST(QString::fromUtf8(t.caption), this);
    b->setObjectName(QStringLiteral("drawTool%1").arg(t.id));
    b->SetIcon(DrawToolIcon(t.icon));
    b->setToolTip(table_ui::TipWithShortcut(QString::fromUtf8(t.tip), QString::fromUtf8(t.caption)));
    b->setProperty("commandId", t.id);  // the frame's 操作 menu finds the bar's buttons by it
    b->setFocusPolicy(Qt::NoFocus);
    const int id = t.id;
    // Each button sends only its tool id; the view decides what the tool does.
    connect(b, &QPushButton::clicked, this, [this, id] { view_.OnToolCommand(id); });
    buttons_.emplace_back(t.id, b);
  }
  ToolButton(drawing::kToolBackToTable)->setVisible(view_.m_bTableButtonShown);
  tips::Install(this, tips::kWideWidth);
  cad_ = std::make_unique<CExportCadSetDlg>(&view_, this);
  view_.SetHost(this);
  drawing::g_pDrawView = &view_;
  UpdateMetrics();
  LayoutButtons();
}

CDrawWidget::~CDrawWidget() {
  // The helper thread is joined before the view loses its host, so no render is still running
  // while the widget is torn down.
  if (render_.joinable()) render_.join();
  view_.SetHost(nullptr);
  if (drawing::g_pDrawView == &view_) drawing::g_pDrawView = nullptr;
}

CButtonST* CDrawWidget::ToolButton(int id) const {
  // A linear search over the buttons; it returns nullptr for an id that is not on the bar.
  for (const auto& [bid, b] : buttons_)
    if (bid == id) return b;
  return nullptr;
}

void CDrawWidget::UpdateMetrics() {
  drawing::ScreenMetrics m;
  m.clientWidth = width();
  m.clientHeight = height();
  // The fallbacks of 96 dpi, a 22 px row, 12 px characters and a light grey face apply while the
  // global UI metrics are unset.
  m.dpiX = logicalDpiX() > 0 ? logicalDpiX() : 96;
  m.dpiY = logicalDpiY() > 0 ? logicalDpiY() : 96;
  m.rowHeight = g_nRowHeight > 0 ? g_nRowHeight : 22;
  m.charHeight = g_nCharHeight > 0 ? g_nCharHeight : 12;
  const QColor face = g_clrBtnFace.isValid() ? g_clrBtnFace : QColor(240, 240, 240);
  m.face = {std::uint8_t(face.red()), std::uint8_t(face.green()), std::uint8_t(face.blue())};
  view_.SetMetrics(m);
}

void CDrawWidget::LayoutButtons() {
  const int r = g_nRowHeight > 0 ? g_nRowHeight : 22;
  const int c = g_nCharHeight > 0 ? g_nCharHeight : 12;
  // Each slot takes a row height plus four characters plus 12, but no more than an eighth of the
  // width. For example, r = 22 and c = 12 give 82, and a width of 500 caps that at 61.
  int w = std::min(r + 4 * c + 12, (width() - 10) / 8);
  w = std::max(w, r);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const int left = 2 + int(i) * w;
    // The width comes to w − 2, so buttons sit 2 px apart starting at x = 2.
    buttons_[i].second->setGeometry(left, 2, w + int(i) * w - left, r - 2);
  }
}

void CDrawWidget::ApplyUiScale() {
  UpdateMetrics();
  LayoutButtons();
  // Raising generation_ marks the cached frame as stale for the large-drawing path.
  ++generation_;
  update();
}

void CDrawWidget::Invalidate() {
  ++generation_;
  update();
}

void CDrawWidget::ShowTableButton(bool show) {
  if (CButtonST* b = ToolButton(drawing::kToolBackToTable)) b->setVisible(show);
}

void CDrawWidget::SetQueryTip(const std::string& text) {
  // Repeating the same text is ignored, so mouse moves do not keep re-showing the tip.
  if (text == tip_) return;
  tip_ = text;
  if (text.empty()) QToolTip::hideText();
  else tips::Show(this, QCursor::pos(), QString::fromUtf8(text.c_str()), tips::kWideWidth);
}

void CDrawWidget::BackToTable() {
  if (onBackToTable) onBackToTable();
}

void CDrawWidget::OpenSettings() {
  CDrawSetDlg dlg(view_, this);
  if (table_ui::RunModal(dlg) == QDialog::Accepted) {
    drawing::ApplyDrawSettings(view_, dlg.Values());
    // The hint is refreshed because the settings may have changed the print scale.
    cad_->SetScaleHint(view_.m_dPrintScale);
  }
}

void CDrawWidget::OpenCadExport() {
  cad_->SetScaleHint(view_.m_dPrintScale);
  cad_->Open();
}

// The frame is painted into an image of the widget's own (so that the canvas may
// write the many small pieces of a large drawing straight into its pixels) and
// then onto the widget.
void CDrawWidget::paintEvent(QPaintEvent*) {
  UpdateMetrics();
  const qreal ratio = devicePixelRatioF();
  // The frame is kept in device pixels; for example, 400 × 300 at a ratio of 1.5 gives 600 × 450.
  const QSize size = (QSizeF(this->size()) * ratio).toSize();
  if (size.isEmpty()) return;
  if (Large()) {
    // The cached frame is reused only when it exists, is current and matches the size; otherwise a
    // render starts unless one is already running.
    if (!framed_ || frameGeneration_ != generation_ || frame_.size() != size) {
      if (!rendering_) StartRender(size, ratio);
      // Until the new frame is there: the last one, and a word that it is coming.
      QPainter p(this);
      if (framed_) p.drawImage(QPointF(0, 0), frame_);
      else p.fillRect(rect(), Qt::white);
      p.setPen(Qt::darkGray);
      p.drawText(QRect(0, 0, width() - 8, height() - 8), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("正在绘图..."));
      return;
    }
    QPainter(this).drawImage(QPointF(0, 0), frame_);
    return;
  }
  // Small drawings repaint fully on every paint event, reusing the image while the size stays the
  // same.
  if (frame_.size() != size) frame_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
  frame_.setDevicePixelRatio(ratio);
  {
    QPainter p(&frame_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QtDrawCanvas canvas(p, &paintCache_);
    view_.OnDraw(canvas);
  }
  framed_ = true;
  frameGeneration_ = generation_;
  QPainter(this).drawImage(QPointF(0, 0), frame_);
}

// About a third of a second a frame and more (the drawing benchmark's full frame of
// 60,000 elements takes 100 ms).
bool CDrawWidget::Large() const {
  // The threshold counts all five element lists together.
  constexpr std::size_t kLarge = 150000;
  return view_.m_arrLine.size() + view_.m_arrPolyLine.size() + view_.m_arrKzd.size() + view_.m_arrDlZh.size() +
             view_.m_arrSbd.size() >=
         kLarge;
}

void CDrawWidget::StartRender(const QSize& size, qreal ratio) {
  rendering_ = true;
  // Any earlier thread is joined before its handle is reused; assigning to a joinable std::thread
  // would terminate the program.
  if (render_.joinable()) render_.join();
  // The helper paints a copy: the view goes on taking the user's zooms meanwhile.
  auto copy = std::make_shared<drawing::CDrawView>(view_);
  // The copy has no host, so drawing it on the helper thread never calls back into this widget.
  copy->SetHost(nullptr);
  // The generation at the start is carried with the image. If the view changed meanwhile, the
  // stored frame counts as stale and the next paint starts another render.
  const std::uint64_t generation = generation_;
  render_ = std::thread([this, copy, size, ratio, generation] {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    {
      // The faces and layouts of one thread's fonts die with it: a cache of its own.
      QtDrawCanvas::Cache cache;
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setRenderHint(QPainter::TextAntialiasing);
      QtDrawCanvas canvas(p, &cache);
      copy->OnDraw(canvas);
    }
    // The queued call runs RenderDone on the widget's own thread, and the image goes with it by
    // value.
    QMetaObject::invokeMethod(
        this, [this, image, generation] { RenderDone(image, generation); }, Qt::QueuedConnection);
  });
}

void CDrawWidget::RenderDone(const QImage& image, std::uint64_t generation) {
  // The thread has finished its work by the time its queued call arrives, so this join does not
  // wait on painting.
  if (render_.joinable()) render_.join();
  rendering_ = false;
  frame_ = image;
  frameGeneration_ = generation;
  framed_ = true;
  update();  // a newer change starts the next frame from here
}

void CDrawWidget::resizeEvent(QResizeEvent*) {
  UpdateMetrics();
  LayoutButtons();
}

void CDrawWidget::mousePressEvent(QMouseEvent* e) {
  // Metrics are refreshed before a press or wheel, so the view works with the widget's current
  // size.
  UpdateMetrics();
  if (e->button() == Qt::LeftButton) view_.OnLButtonDown(D(e->position()));
  else if (e->button() == Qt::MiddleButton) view_.OnMButtonDown(D(e->position()));
  else if (e->button() == Qt::RightButton) view_.OnRButtonDown();
  UpdateCursor(e->position());
}

void CDrawWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) view_.OnLButtonUp(D(e->position()));
  else if (e->button() == Qt::MiddleButton) view_.OnMButtonUp(D(e->position()));
  UpdateCursor(e->position());
}

void CDrawWidget::mouseMoveEvent(QMouseEvent* e) {
  view_.OnMouseMove(D(e->position()), e->buttons() & Qt::LeftButton, e->buttons() & Qt::MiddleButton);
  UpdateCursor(e->position());
}

void CDrawWidget::wheelEvent(QWheelEvent* e) {
  UpdateMetrics();
  // Only the vertical wheel delta is used, and the event is accepted so that it does not reach the
  // parent.
  view_.OnMouseWheel(e->angleDelta().y(), D(e->position()));
  e->accept();
}

void CDrawWidget::UpdateCursor(const QPointF& pos) {
  switch (view_.CursorAt(D(pos))) {
    case drawing::kCursorZoom: setCursor(Qt::SizeVerCursor); break;
    // While dragging, the pan cursor shows a closed hand.
    case drawing::kCursorPan: setCursor(view_.Dragging() ? Qt::ClosedHandCursor : Qt::OpenHandCursor); break;
    case drawing::kCursorCross: setCursor(Qt::CrossCursor); break;
    default: unsetCursor(); break;
  }
}

void CDrawWidget::showEvent(QShowEvent*) {
  // The CAD dialog is told when its owner is shown or hidden.
  if (cad_) cad_->OwnerShown(true);
}

void CDrawWidget::hideEvent(QHideEvent*) {
  if (cad_) cad_->OwnerShown(false);
  QToolTip::hideText();
}

// The session's printer, so that 打印设置 and a choice made in any print or preview
// hold for the drawing too.
QPrinter& CDrawWidget::Printer() { return table_ui::SessionPrinter(); }

bool CDrawWidget::PrintTo(QPrinter& printer) {
  if (PrintDrawing(view_, printer)) return true;
  // Nothing came out: say so rather than leave the user waiting at the printer.
  const QString file = printer.outputFileName();
  // The message names the output file when printing to a file, and otherwise the printer.
  const std::string why = file.isEmpty() ? "打印机“" + printer.printerName().toStdString() + "”无法开始打印"
                                         : "无法写入文件“" + QDir::toNativeSeparators(file).toStdString() + "”";
  platform::Messages().ShowMessage("图形打印失败：" + why + "。");
  return false;
}

void CDrawWidget::OnCommand(int command) {
  QPrinter& printer = Printer();
  switch (command) {
    case platform::ID_FILE_PRINT: {
      QPrintDialog dlg(&printer, this);
      // Page ranges are turned off in the print dialog.
      dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
      if (table_ui::RunModal(dlg) == QDialog::Accepted) PrintTo(printer);
      break;
    }
    // Direct printing uses the session printer's current settings without a dialog.
    case platform::ID_FILE_PRINT_DIRECT: PrintTo(printer); break;
    case platform::ID_FILE_PRINT_PREVIEW: {
      QPrintPreviewDialog dlg(&printer, this);
      // The preview asks for pages again whenever its settings change, and each request prints the
      // drawing anew.
      connect(&dlg, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* pr) { PrintTo(*pr); });
      table_ui::RunModal(dlg);
      break;
    }
    case platform::ID_FILE_PRINT_SETUP: table_ui::RunPrintSetup(this); break;
    default: break;
  }
}

}  // namespace drawing_ui
