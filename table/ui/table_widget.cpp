/*
 * Hosts a CTableView in a QWidget. Qt's paint, size, mouse, wheel, key and input-method events
 * become calls on the view. The view calls back through the host methods to repaint, show or hide
 * the in-place edit or combo, rebuild the bar buttons and scroll bars, and show tips and cell
 * notes. The view holds the table's state and the widget only mirrors it, so ButtonsChanged and
 * ScrollBarsChanged must run again after the view changes its buttons or scrolling. Commands,
 * scrolls, wheel turns and menus commit the pending edit first, so the view acts on the typed
 * text.
 */
#include "table/ui/table_widget.h"

#include <algorithm>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "table/ui/bar_icons.h"
#include "table/ui/bar_keys.h"
#include "table/ui/button_st.h"
#include "table/ui/in_place_edit.h"
#include "platform/commands.h"
#include "platform/ports.h"
#include "table/ui/print_preview.h"
#include "table/ui/qt_canvas.h"
#include "table/ui/table_print.h"
#include "table/ui/table_set_dlg.h"
#include "table/ui/tips.h"
#include "table/ui/ui_scale.h"
#include "table/ui/modal.h"

namespace {
constexpr int kBarThickness = 16;

QString Q(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string S(const QString& s) { return s.toUtf8().toStdString(); }

table::Color ToColor(const QColor& c) { return table::Rgb(c.red(), c.green(), c.blue()); }
}  // namespace

// The editors, bars, timers and note are built before SetHost and OnInitialUpdate, so host
// callbacks made during initialisation find them in place.
CTableWidget::CTableWidget(CTableView* view, QWidget* parent) : QWidget(parent), view_(view) {
  setFocusPolicy(Qt::StrongFocus);
  // With input methods enabled, an IME sends composed text to the grid itself, and
  // inputMethodEvent passes it to the editor. The opaque-paint attribute tells Qt the paint event
  // covers the whole widget, so no background is erased first.
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  // Mouse tracking reports moves with no button held, so the view sees the pointer and lastMouse_
  // stays current for tips and the drag timer.
  setMouseTracking(true);

  edit_ = new CInPlaceEdit(this);
  // The filter runs the editor's keys through HandleKey before the line edit handles them.
  edit_->installEventFilter(this);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& t) {
    // textChanged also fires on programmatic changes. The guard keeps those from reaching the view
    // when no edit is running.
    if (edit_->Active() && view_->IsEditing()) view_->SetEditorText(S(t));
  });
  connect(edit_, &CInPlaceEdit::editEnded, this, &CTableWidget::OnEditEnded);
  connect(edit_, &CInPlaceEdit::charRefused, this, [this](const QString& why) { view_->NoteRefusedChar(S(why)); });

  combo_ = new CInPlaceCombo(this);
  combo_->installEventFilter(this);
  // Keys typed into the combo arrive at its embedded line edit, so that needs the filter too.
  // lineEdit() is null for a combo that is not editable.
  if (combo_->lineEdit()) combo_->lineEdit()->installEventFilter(this);
  connect(combo_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (combo_->Active() && view_->IsEditing()) view_->SetEditorText(S(t));
  });
  connect(combo_, &CInPlaceCombo::editEnded, this, &CTableWidget::OnComboEnded);

  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  // The bars start empty and hidden until ScrollBarsChanged applies the view's scroll state.
  // NoFocus keeps the keys on the grid.
  for (QScrollBar* b : {vbar_, hbar_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setRange(0, 0);
    b->hide();
  }
  connect(vbar_, &QAbstractSlider::actionTriggered, this, &CTableWidget::OnVAction);
  connect(hbar_, &QAbstractSlider::actionTriggered, this, &CTableWidget::OnHAction);

  dragTimer_.setInterval(50);  // the grid's drag timer (id 513)
  connect(&dragTimer_, &QTimer::timeout, this, &CTableWidget::OnDragTick);

  // The note at a cell looks like a tip but stays where the cell is, through the
  // focus and key changes that close a tip, until the presenter takes it away or 30 s.
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("cellNote"));
  note_->setAttribute(Qt::WA_TransparentForMouseEvents);
  note_->setFocusPolicy(Qt::NoFocus);
  note_->setWordWrap(true);
  note_->setMargin(3);
  note_->setStyleSheet(QStringLiteral("QLabel#cellNote { background: #ffffe1; color: #000000; "
                                      "border: 1px solid #c00000; }"));
  note_->hide();
  noteTimer_.setSingleShot(true);
  // The single-shot timer hides the note after tips::kAutoPopMs if nothing clears it first. While
  // it runs it also marks the note as live for PlaceCellNote and paintEvent.
  noteTimer_.setInterval(tips::kAutoPopMs);
  connect(&noteTimer_, &QTimer::timeout, note_, &QWidget::hide);

  // ButtonsChanged and ScrollBarsChanged then mirror what OnInitialUpdate built.
  view_->SetHost(this);
  view_->SetFaceColor(ToColor(g_clrBtnFace));
  view_->SetInterfaceRowHeight(g_nRowHeight);
  view_->SetFont(g_nCharHeight, view_->GetPrintHeight());
  view_->OnInitialUpdate();
  ButtonsChanged();
  ScrollBarsChanged();
}

CTableWidget::~CTableWidget() {
  // The view is detached only if it still points here, so a view already handed to another host
  // keeps that host.
  if (view_ && view_->Host() == this) view_->SetHost(nullptr);
}

CButtonST* CTableWidget::Button(int id) const {
  // Linear search on the command id stored as a property. Null when no button carries the id.
  for (CButtonST* b : buttons_)
    if (b->property("commandId").toInt() == id) return b;
  return nullptr;
}

void CTableWidget::ApplyUiScale() {
  // The view gets the new row height and font before the buttons are laid out and the client size
  // is sent again, so the scroll state read afterwards reflects the new scale.
  view_->SetInterfaceRowHeight(g_nRowHeight);
  // The cells follow the screen scale; the printed character height is the table's own.
  view_->SetFont(g_nCharHeight, view_->GetPrintHeight());
  for (CButtonST* b : buttons_) b->setFont(g_fontUI);
  ButtonsChanged();
  view_->SetClientSize(width(), height());
  ScrollBarsChanged();
  update();
}

// ---- host -----------------------------------------------------------------------

void CTableWidget::Invalidate() { update(); }

void CTableWidget::TakeFocus() {
  // Skips a redundant focus change that would send focus events again.
  if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

void CTableWidget::ShowEditor(const table::EditorState& e) {
  // The edit and the combo are exclusive: showing one hides the other. An editor state of any
  // other kind does nothing.
  if (e.kind == table::EditorState::Edit) {
    combo_->hide();
    edit_->setGeometry(table_ui::ToQRect(e.rect));
    QPalette pal = edit_->palette();
    // A read-only cell keeps the grid's background, so it does not look editable.
    pal.setColor(QPalette::Base, e.readOnly ? table_ui::ToQColor(view_->GetBackground()) : QColor(Qt::white));
    pal.setColor(QPalette::Text, Qt::black);
    edit_->setPalette(pal);
    edit_->SetCellFont(table_ui::ToQFont(e.font), e.font.pixelHeight);
    edit_->show();
    edit_->SetReadOnly(e.readOnly);
    edit_->BeginEdit(e.row, e.col, Q(e.text), e.inputType);
    if (e.selectAll) edit_->selectAll();
    // A note lying over the box would hide what is typed: it moves aside.
    PlaceCellNote();
  } else if (e.kind == table::EditorState::Combo) {
    edit_->hide();
    table::Rect r = e.rect;
    // The box itself is one item high; its list opens below on its own.
    if (r.Height() > 200) r.bottom -= 200;
    combo_->setGeometry(table_ui::ToQRect(r));
    combo_->setFont(table_ui::ToQFont(e.font));
    combo_->show();
    QStringList choices;
    for (const std::string& c : e.choices) choices << Q(c);
    combo_->BeginEditWithList(e.row, e.col, Q(e.text), choices);
    PlaceCellNote();
  }
}

void CTableWidget::HideEditor() {
  // Re-entry guard: ending an editor emits editEnded, and the handlers for it call HideEditor
  // again. The nested call returns at once.
  if (hidingEditor_) return;
  hidingEditor_ = true;
  QWidget* f = QApplication::focusWidget();
  // Focus is taken back only if it was inside an editor. Otherwise hiding would pull focus away
  // from another widget.
  const bool hadFocus = f && (f == edit_ || f == combo_ || combo_->isAncestorOf(f));
  if (edit_->Active()) edit_->End(false);
  if (combo_->Active()) combo_->End();
  edit_->hide();
  combo_->hide();
  if (hadFocus) setFocus(Qt::OtherFocusReason);
  hidingEditor_ = false;
  update();
}

void CTableWidget::ScrollBarsChanged() {
  const table::ScrollState& s = view_->GetScrollState();
  const int band = g_nRowHeight;
  const int w = width(), h = height();
  {
    // The blockers stop the bars from emitting signals while they are set to the view's state.
    const QSignalBlocker block(vbar_);
    vbar_->setRange(0, std::max(0, s.vMax));
    // Vertical steps are 1 unit and horizontal ones 50. max(1, …) keeps a page step positive when
    // the view reports 0.
    vbar_->setSingleStep(1);
    vbar_->setPageStep(std::max(1, s.vPage));
    vbar_->setValue(s.vPos);
  }
  {
    const QSignalBlocker block(hbar_);
    hbar_->setRange(0, std::max(0, s.hMax));
    hbar_->setSingleStep(50);
    hbar_->setPageStep(std::max(1, s.hPage));
    hbar_->setValue(s.hPos);
  }
  // The vertical bar starts g_nRowHeight below the top and stops above the horizontal bar when
  // that one shows. With height 400, row 20 and both bars visible, it is 364 px tall.
  vbar_->setGeometry(w - kBarThickness, band, kBarThickness,
                     std::max(0, h - band - (s.hVisible ? kBarThickness : 0)));
  // The horizontal bar leaves the bottom-right corner free when the vertical bar shows.
  hbar_->setGeometry(0, h - kBarThickness, std::max(0, w - (s.vVisible ? kBarThickness : 0)), kBarThickness);
  vbar_->setVisible(s.vVisible);
  hbar_->setVisible(s.hVisible);
}

void CTableWidget::ButtonsChanged() {
  std::vector<table::CBarButton>& bar = view_->Buttons();
  // Existing buttons are reused. Surplus ones are deleted from the end and missing ones appended,
  // then button i takes bar[i]'s settings.
  while (buttons_.size() > bar.size()) {
    delete buttons_.back();
    buttons_.pop_back();
  }
  while (buttons_.size() < bar.size()) {
    auto* b = new CButtonST(QString(), this);
    b->setFocusPolicy(Qt::NoFocus);
    // The id is read from the property at click time, so a reused button runs its current command,
    // not the one it had when it was connected.
    connect(b, &QPushButton::clicked, this, [this, b] { RunCommand(b->property("commandId").toInt()); });
    buttons_.push_back(b);
  }
  for (std::size_t i = 0; i < bar.size(); ++i) {
    const table::CBarButton& d = bar[i];
    CButtonST* b = buttons_[i];
    b->setProperty("commandId", d.id);
    b->setText(Q(d.caption));
    // The icon is reloaded only when its id changed.
    if (b->property("iconId").toInt() != d.icon) {
      b->setProperty("iconId", d.icon);
      b->SetIcon(BarIcon(d.icon), 16, 16);
    }
    b->setToolTip(table_ui::TipWithShortcut(Q(d.tip), Q(d.caption)));
    // The height is one row minus 2, but at least 1.
    b->setGeometry(d.x, d.y, d.width, std::max(1, g_nRowHeight - 2));
    b->setEnabled(d.enabled);
    b->setVisible(d.visible);
  }
}

void CTableWidget::SetToolTip(const std::string& text) {
  const QString t = Q(text);
  // Empty text clears the tip and hides it.
  if (t.isEmpty()) {
    tip_.clear();
    QToolTip::hideText();
    return;
  }
  // The same text already showing is not shown again, so repeated hover reports do not make the
  // tip jump.
  if (t == tip_ && QToolTip::isVisible()) return;
  tip_ = t;
  // The tip sits 12 px right of and 18 px below the last pointer position.
  tips::Show(this, mapToGlobal(lastMouse_) + QPoint(12, 18), t);
}

void CTableWidget::ShowCellNote(int row, int col, const std::string& text) {
  // The cell is stored even for empty text. Empty text stops the timer, which PlaceCellNote
  // checks, and hides the note.
  noteRow_ = row;
  noteCol_ = col;
  if (text.empty()) {
    noteTimer_.stop();
    note_->hide();
    return;
  }
  note_->setFont(g_fontUI);
  note_->setText(Q(text));
  // The timer must start before placing, because PlaceCellNote returns early unless it runs.
  noteTimer_.start();
  PlaceCellNote();
}

namespace {
// Where a note of size w x h about `cell` goes inside `client`: below the cell, or
// above it, ending at its right edge or starting at its left, else beside it; the
// first spot that stays clear of `keepClear` (the current cell, an open editor).
// Empty when every spot would cover one of them.
QRect NoteSpot(const QRect& cell, int w, int h, const QRect& client, const std::vector<QRect>& keepClear) {
  // maxX and maxY are the furthest right and down a note can start and still fit. When the note is
  // larger than the client they fall back to the client's left or top edge, and the containment
  // check then rejects the spot.
  const int maxX = std::max(client.left(), client.right() + 1 - w);
  const int maxY = std::max(client.top(), client.bottom() + 1 - h);
  auto x = [&](int v) { return std::clamp(v, client.left(), maxX); };
  auto y = [&](int v) { return std::clamp(v, client.top(), maxY); };
  // The order is: below and right-aligned, below and left-aligned, above in the same two ways,
  // then right of the cell, then left of it. For a cell at x 100..199 and w 150, the first spot
  // starts at x 50, just under the cell.
  const QPoint spots[] = {
      {x(cell.right() + 1 - w), cell.bottom() + 1}, {x(cell.left()), cell.bottom() + 1},
      {x(cell.right() + 1 - w), cell.top() - h},    {x(cell.left()), cell.top() - h},
      {cell.right() + 1, y(cell.top())},           {cell.left() - w, y(cell.top())},
  };
  for (const QPoint& p : spots) {
    const QRect r(p, QSize(w, h));
    // Each spot is clamped along one axis only. A spot that crosses the client edge along the
    // other axis is skipped.
    if (!client.contains(r)) continue;
    if (std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect& k) { return r.intersects(k); })) return r;
  }
  // A null rect means no spot; the caller hides the note.
  return QRect();
}
}  // namespace

void CTableWidget::PlaceCellNote() {
  // noteRow_ below 1 means no note was given. A stopped timer means the note has expired.
  if (note_->text().isEmpty() || noteRow_ < 1 || !noteTimer_.isActive()) return;
  const table::Rect r = view_->GetCellRect(noteRow_, noteCol_);
  if (r.IsEmpty()) {  // scrolled away
    note_->hide();
    return;
  }
  // The width is the larger of 200 and the cell's width, capped at the widget width minus 20, but
  // never below 120. A cell of 80 in a widget of 600 gives 200, and in a widget of 150 it gives
  // 130.
  const int w = std::min(std::max(200, r.Width()), std::max(120, width() - 20));
  note_->setFixedWidth(w);
  // With the width fixed, adjustSize sets the height the wrapped text needs.
  note_->adjustSize();
  // The note never covers the cell the user is on or the box being typed into, so
  // the cells Enter, Tab and the arrows go on to stay clear.
  std::vector<QRect> keepClear;
  const table::Rect cur = view_->GetCellRect(view_->m_nCurRow, view_->m_nCurCol);
  if (!cur.IsEmpty()) keepClear.push_back(table_ui::ToQRect(cur));
  if (edit_->isVisible()) keepClear.push_back(edit_->geometry());
  if (combo_->isVisible()) keepClear.push_back(combo_->geometry());
  const QRect spot = NoteSpot(table_ui::ToQRect(r), w, note_->height(), rect(), keepClear);
  if (spot.isNull()) {
    note_->hide();
    return;
  }
  note_->move(spot.topLeft());
  note_->raise();
  note_->show();
}

void CTableWidget::SetEditCursor(bool on) {
  if (on) setCursor(Qt::IBeamCursor);
  else unsetCursor();
}

bool CTableWidget::RunTableSettingsDialog(table::CTableSetForm& form) {
  CTableSetDlg dlg(form, this);
  // The caller's form is replaced only on accept; on cancel it keeps its values.
  if (table_ui::RunModal(dlg) != QDialog::Accepted) return false;
  form = dlg.Form();
  return true;
}

// ---- commands -------------------------------------------------------------------

bool CTableWidget::RunPrintCommand(int id) {
  // The print commands are handled here because they need the session printer and Qt's dialogs.
  // Any other id returns false.
  switch (id) {
    case platform::ID_FILE_PRINT: Print(); return true;
    case platform::ID_FILE_PRINT_DIRECT: PrintDirect(); return true;
    case platform::ID_FILE_PRINT_PREVIEW: PrintPreview(); return true;
    case platform::ID_FILE_PRINT_SETUP: PrintSetup(); return true;
    default: return false;
  }
}

void CTableWidget::RunCommand(int id) {
  if (RunPrintCommand(id)) return;
  // A command must not be overwritten by an edit that ends after it.
  view_->CommitEditor();
  // Commands the view does not handle are passed on through commandUnhandled.
  if (!view_->OnCommand(id)) emit commandUnhandled(id);
}

QMenu* CTableWidget::BuildContextMenu(const std::vector<table::MenuItem>& items, QWidget* parent) {
  // Each action carries its command id in data(), and grayed items are disabled. The menu is owned
  // by parent, and ShowContextMenu deletes it.
  auto* menu = new QMenu(parent);
  menu->setFont(g_fontUI);
  for (const table::MenuItem& it : items) {
    QAction* a = menu->addAction(Q(it.text));
    a->setData(it.id);
    a->setEnabled(!it.grayed);
  }
  return menu;
}

void CTableWidget::ShowContextMenu(const QPoint& local, const QPoint& global) {
  view_->CommitEditor();
  // The view chooses the items from the click point. The repaint shows any change it made there
  // before the menu opens.
  std::vector<table::MenuItem> items = view_->OnRButtonDown(local.x(), local.y());
  update();
  if (items.empty()) return;
  QMenu* menu = BuildContextMenu(items, this);
  contextMenuOpen_ = true;
  QAction* chosen = table_ui::RunMenu(*menu, global);
  contextMenuOpen_ = false;
  // No choice, or an item with id 0, runs nothing. The menu is deleted before the command runs.
  const int id = chosen ? chosen->data().toInt() : 0;
  delete menu;
  if (id) RunCommand(id);
}

namespace {
// A table the paper cannot hold at its print height prints smaller: the user is told
// before anything goes to the printer.
table::PrintPlan PlanAndTell(CTableView& view, QPrinter& printer) {
  const table::PrintPlan plan = table_ui::PlanFor(view, printer);
  if (!plan.note.empty()) platform::Messages().ShowMessage(plan.note, platform::MsgIcon::Information);
  return plan;
}
}  // namespace

void CTableWidget::Print() {
  view_->CommitEditor();
  QPrinter& printer = table_ui::SessionPrinter();
  // The plan comes before the dialog so its page count bounds the range the user can pick. An
  // empty table still offers page 1.
  const table::PrintPlan plan = PlanAndTell(*view_, printer);
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, std::max(1, plan.pages));
  dialog.setFromTo(1, std::max(1, plan.pages));
  if (table_ui::RunModal(dialog) != QDialog::Accepted) return;
  table_ui::PrintTable(*view_, printer);
  // The page range belongs to this print only; the rest of the choice stays.
  printer.setPrintRange(QPrinter::AllPages);
  update();
}

void CTableWidget::PrintDirect() {
  view_->CommitEditor();
  QPrinter& printer = table_ui::SessionPrinter();
  // The range is reset so a range picked in an earlier dialog never applies here.
  printer.setPrintRange(QPrinter::AllPages);
  PlanAndTell(*view_, printer);
  table_ui::PrintTable(*view_, printer);
  update();
}

void CTableWidget::PrintPreview() {
  view_->CommitEditor();
  QPrinter& printer = table_ui::SessionPrinter();
  printer.setPrintRange(QPrinter::AllPages);
  PlanAndTell(*view_, printer);
  bool print = false;
  {
    // Pages are painted as they are shown: a table of thousands of pages opens at once.
    table_ui::CTablePreviewPages pages(*view_, printer);
    table_ui::CPrintPreviewDlg dialog(pages, printer, this);
    table_ui::RunModal(dialog);
    print = dialog.PrintRequested();
  }
  update();
  if (print) Print();
}

void CTableWidget::PrintSetup() {
  view_->CommitEditor();
  table_ui::RunPrintSetup(this);
}

// ---- editors ----------------------------------------------------------------------

void CTableWidget::OnEditEnded(int, int, const QString&, bool cancelled) {
  // Ignored when the view is not editing, so a repeated end signal does nothing. The editor is
  // hidden only if HideEditor is not already running.
  if (!view_->IsEditing()) return;
  view_->EndEdit(cancelled);
  if (edit_->isVisible() && !hidingEditor_) HideEditor();
}

void CTableWidget::OnComboEnded(int, int, const QString& text) {
  if (!view_->IsEditing()) return;
  // The chosen text is set before EndEdit, so the edit ends with exactly that text.
  view_->SetEditorText(S(text));
  view_->EndEdit(false);
  if (combo_->isVisible() && !hidingEditor_) HideEditor();
}

// ---- scrolling ----------------------------------------------------------------------

namespace {
bool ToAction(int a, table::ScrollAction* out) {
  // Slider actions not listed here, such as SliderNoAction, return false, and nothing scrolls.
  switch (a) {
    case QAbstractSlider::SliderSingleStepAdd: *out = table::ScrollAction::LineDown; return true;
    case QAbstractSlider::SliderSingleStepSub: *out = table::ScrollAction::LineUp; return true;
    case QAbstractSlider::SliderPageStepAdd: *out = table::ScrollAction::PageDown; return true;
    case QAbstractSlider::SliderPageStepSub: *out = table::ScrollAction::PageUp; return true;
    case QAbstractSlider::SliderToMinimum: *out = table::ScrollAction::Top; return true;
    case QAbstractSlider::SliderToMaximum: *out = table::ScrollAction::Bottom; return true;
    case QAbstractSlider::SliderMove: *out = table::ScrollAction::Thumb; return true;
    default: return false;
  }
}
}  // namespace

void CTableWidget::OnVAction(int action) {
  table::ScrollAction a;
  if (!ToAction(action, &a)) return;
  view_->CommitEditor();
  // sliderPosition is the requested position, used for Thumb. Afterwards the slider snaps to where
  // the view actually landed.
  view_->OnVScroll(a, vbar_->sliderPosition());
  vbar_->setSliderPosition(view_->GetScrollState().vPos);
}

void CTableWidget::OnHAction(int action) {
  table::ScrollAction a;
  if (!ToAction(action, &a)) return;
  view_->CommitEditor();
  view_->OnHScroll(a, hbar_->sliderPosition());
  hbar_->setSliderPosition(view_->GetScrollState().hPos);
}

void CTableWidget::wheelEvent(QWheelEvent* event) {
  // Only vertical wheel turns scroll; horizontal deltas are ignored. The event is always accepted,
  // so it does not reach the parent.
  const int dy = event->angleDelta().y();
  if (dy != 0) {
    view_->CommitEditor();
    view_->OnMouseWheel(dy);
  }
  event->accept();
}

// ---- painting and size ------------------------------------------------------------------

void CTableWidget::paintEvent(QPaintEvent*) {
  {
    // The painter is scoped so painting ends before PlaceCellNote moves the note.
    QPainter p(this);
    table_ui::QtCanvas canvas(p);
    view_->OnDraw(canvas);
  }
  // The cell may have moved (scrolling, a new layout): the note follows it.
  if (noteTimer_.isActive()) PlaceCellNote();
}

void CTableWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The view gets the new client size before the bars are laid out from its scroll state.
  view_->SetClientSize(width(), height());
  ScrollBarsChanged();
}

void CTableWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  view_->SetClientSize(width(), height());
  ScrollBarsChanged();
}

void CTableWidget::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A widget that is hidden mid-drag may never see the release, so the drag timer stops here.
  dragTimer_.stop();
  QToolTip::hideText();
}

// ---- mouse --------------------------------------------------------------------------------

int CTableWidget::MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  int f = 0;
  if (buttons & Qt::LeftButton) f |= table::kMouseLeft;
  if (buttons & Qt::RightButton) f |= table::kMouseRight;
  if (buttons & Qt::MiddleButton) f |= table::kMouseMiddle;
  if (mods & Qt::ShiftModifier) f |= table::kMouseShift;
  if (mods & Qt::ControlModifier) f |= table::kMouseCtrl;
  return f;
}

void CTableWidget::StartOrStopDragTimer() {
  if (view_->IsDragging()) {
    // The timer is started only if it is idle, since restarting it would push back its next tick.
    if (!dragTimer_.isActive()) dragTimer_.start();
  } else {
    dragTimer_.stop();
  }
}

void CTableWidget::mousePressEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  lastMouse_ = pt;
  const int flags = MouseFlags(event->buttons(), event->modifiers());
  // Only the left button starts a drag. The right button opens the context menu at once, on the
  // press.
  switch (event->button()) {
    case Qt::LeftButton:
      view_->OnLButtonDown(pt.x(), pt.y(), flags);
      StartOrStopDragTimer();
      break;
    case Qt::MiddleButton:
      view_->OnMButtonDown(pt.x(), pt.y(), flags);
      break;
    case Qt::RightButton:
      ShowContextMenu(pt, event->globalPosition().toPoint());
      break;
    default: break;
  }
  event->accept();
}

void CTableWidget::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pt = event->position().toPoint();
  lastMouse_ = pt;
  if (event->button() == Qt::LeftButton) {
    // The timer stops before OnLButtonUp and restarts only if the view is still dragging
    // afterwards.
    dragTimer_.stop();
    view_->OnLButtonUp(pt.x(), pt.y(), MouseFlags(event->buttons(), event->modifiers()));
    StartOrStopDragTimer();
  }
  event->accept();
}

void CTableWidget::mouseMoveEvent(QMouseEvent* event) {
  lastMouse_ = event->position().toPoint();
  view_->OnMouseMove(lastMouse_.x(), lastMouse_.y(), MouseFlags(event->buttons(), event->modifiers()));
}

void CTableWidget::OnDragTick() {
  // The timer stops itself once the drag ends without a release reaching this widget.
  if (!view_->IsDragging()) {
    dragTimer_.stop();
    return;
  }
  // The last known pointer position is used because a timer tick has none, so the view keeps
  // getting ticks while the mouse stays still.
  view_->OnDragTimer(lastMouse_.x(), lastMouse_.y());
}

void CTableWidget::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu opens on the press; the keyboard's at the current cell.
  if (event->reason() == QContextMenuEvent::Keyboard) {
    table::Rect r = view_->GetCellRect(view_->m_nCurRow, view_->m_nCurCol);
    if (!r.IsEmpty()) {
      // The keyboard menu opens at the centre of the current cell. No menu opens when that cell is
      // out of view.
      QPoint c(r.left + r.Width() / 2, r.top + r.Height() / 2);
      ShowContextMenu(c, mapToGlobal(c));
    }
  }
  event->accept();
}

// ---- keys ---------------------------------------------------------------------------------

int CTableWidget::MapKey(int k) {
  switch (k) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return table::kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return table::kKeyEnter;
    case Qt::Key_Escape: return table::kKeyEscape;
    case Qt::Key_Left: return table::kKeyLeft;
    case Qt::Key_Up: return table::kKeyUp;
    case Qt::Key_Right: return table::kKeyRight;
    case Qt::Key_Down: return table::kKeyDown;
    case Qt::Key_Delete: return table::kKeyDelete;
    default: break;
  }
  // Letters map to uppercase ASCII, so Key_C gives 'C'. Unlisted keys give 0, which HandleKey
  // treats as no view key.
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  return 0;
}

bool CTableWidget::HandleKey(QKeyEvent* event, bool editorHasFocus) {
  const int key = MapKey(event->key());
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // Qt reports Shift+Tab as Key_Backtab, so that key counts as shifted.
  const bool shift = (event->modifiers() & Qt::ShiftModifier) || event->key() == Qt::Key_Backtab;
  if (key && view_->PreTranslateKey(key, ctrl, editorHasFocus, shift)) return true;
  // PreTranslateKey runs first even while the editor has focus. After that, keys meant for the
  // editor stop here so the line edit handles them itself.
  if (editorHasFocus) return false;
  if (key && view_->OnKeyDown(key, ctrl)) return true;
  // A character typed on the grid opens the editor with everything selected and
  // goes into it, so it replaces the text.
  const QString t = event->text();
  // Control characters below a space and DEL are not typed into a cell.
  if (!ctrl && !(event->modifiers() & Qt::AltModifier) && !t.isEmpty() && t[0].unicode() >= 0x20 &&
      t[0].unicode() != 0x7f) {
    // A key that reaches the grid while its editor is open belongs to the editor.
    const bool open = edit_->isVisible() && edit_->Active() && !edit_->isReadOnly();
    // BeginEditByTyping can fail or open the combo instead. The key is passed on only if the line
    // edit has become visible.
    if (open || (view_->BeginEditByTyping() && edit_->isVisible())) {
      if (!edit_->hasFocus()) edit_->setFocus();
      // A new event with the same key and text goes straight to the editor, passing through the
      // filter on edit_.
      QKeyEvent copy(event->type(), event->key(), event->modifiers(), t, event->isAutoRepeat(), event->count());
      QApplication::sendEvent(edit_, &copy);
      return true;
    }
  }
  return false;
}

void CTableWidget::keyPressEvent(QKeyEvent* event) {
  if (!HandleKey(event, false)) QWidget::keyPressEvent(event);
}

bool CTableWidget::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Tab moves between cells, not between widgets.
    if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
      keyPressEvent(k);
      return true;
    }
  }
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = MapKey(k->key());
    // The grid's own Ctrl keys and Delete win over the frame's menu shortcuts; the
    // frame keeps the rest (Ctrl+N, Ctrl+O, Ctrl+S, ...).
    static const std::string kGridKeys = "ACDIVXYZ";
    // Ctrl with A, C, D, I, V, X, Y or Z is accepted as an override, so it arrives as a key press
    // instead of firing a shortcut. Ctrl+S is not in the list and stays with the frame.
    if ((k->modifiers() & Qt::ControlModifier) && key >= 'A' && key <= 'Z' &&
        kGridKeys.find(char(key)) != std::string::npos) {
      e->accept();
      return true;
    }
    // Shift+Delete is left to the shortcuts.
    if (key == table::kKeyDelete && !(k->modifiers() & Qt::ShiftModifier)) {
      e->accept();
      return true;
    }
  }
  return QWidget::event(e);
}

bool CTableWidget::eventFilter(QObject* watched, QEvent* e) {
  const bool inEditor = watched == edit_ || watched == combo_ || (combo_ && watched == combo_->lineEdit());
  if (!inEditor) return QWidget::eventFilter(watched, e);
  if (e->type() == QEvent::ShortcutOverride) {
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = MapKey(k->key());
    // Only Ctrl+A, D, I, V and Y are claimed while an editor has focus. Ctrl+C, X and Z go through
    // Qt's usual shortcut and line-edit handling.
    if ((k->modifiers() & Qt::ControlModifier) &&
        (key == 'A' || key == 'D' || key == 'I' || key == 'V' || key == 'Y')) {
      e->accept();
      return true;
    }
  }
  if (e->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys from either editor pass through HandleKey with editorHasFocus true. Unhandled keys
    // reach the editor.
    if (HandleKey(k, true)) return true;
  }
  return QWidget::eventFilter(watched, e);
}

void CTableWidget::inputMethodEvent(QInputMethodEvent* event) {
  // Text an input method composes or commits on the grid opens the editor like a
  // typed key (so the composition shows in the cell) and reaches the editor's filter.
  const bool text = !event->commitString().isEmpty() || !event->preeditString().isEmpty();
  // Visibility is checked twice: first to know the editor was closed, then after BeginEditByTyping
  // to know it opened as a line edit.
  if (text && !edit_->isVisible() && view_->BeginEditByTyping() && edit_->isVisible()) {
    QApplication::sendEvent(edit_, event);
    return;
  }
  if (edit_->isVisible()) {
    QApplication::sendEvent(edit_, event);
    return;
  }
  // With no line edit open, the event is accepted and dropped.
  event->accept();
}

QVariant CTableWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
      // The input method places its candidate window at the current cell. A cell out of view gives
      // an empty rect.
      table::Rect r = view_->GetCellRect(view_->m_nCurRow, view_->m_nCurCol);
      return r.IsEmpty() ? QRect() : table_ui::ToQRect(r);
    }
    case Qt::ImFont: return g_fontUI;
    default: return QWidget::inputMethodQuery(query);
  }
}
