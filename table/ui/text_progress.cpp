/*
 * Paints a progress bar with a centred text that shows in one colour over the filled part and
 * another over the rest. The position is clamped into the range whenever the range is valid, and
 * an empty or inverted range paints nothing. FitText sets the least height to cover the reserved
 * lines and, when the text is wider than the control less its margins, the text wrapped at that
 * width. It runs again when the text, width, font or text visibility changes. SetPos repaints only
 * when the bar's pixel width differs from the one last painted.
 */
#include "table/ui/text_progress.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QResizeEvent>
#include <algorithm>

CTextProgressCtrl::CTextProgressCtrl(QWidget* parent) : QWidget(parent) {
  const QPalette& pal = QApplication::palette();
  bar_ = pal.color(QPalette::Highlight);
  background_ = pal.color(QPalette::Base);
  // Text colours swap the bar and base colours, so the text stays readable on either part.
  textOnBackground_ = pal.color(QPalette::Highlight);
  textOnBar_ = pal.color(QPalette::Base);
}

double CTextProgressCtrl::Fraction() const {
  // An empty or inverted range, such as 5..5, would divide by zero, so it counts as no progress.
  if (lower_ >= upper_) return 0.0;
  double f = double(pos_ - lower_) / double(upper_ - lower_);
  return std::clamp(f, 0.0, 1.0);
}

// Truncates: a width of 200 at fraction 0.333 gives 66 pixels.
int CTextProgressCtrl::BarWidth() const { return int(width() * Fraction()); }

QString CTextProgressCtrl::ShownText() const {
  if (!text_.isEmpty()) return text_;
  // Rounds down, so a position of 99 in 0..100 shows "99%", and "100%" appears only at the upper
  // bound.
  return QStringLiteral("%1%").arg(int(Fraction() * 100));
}

int CTextProgressCtrl::SetPos(int pos) {
  int old = pos_;
  // Beyond the range the bar would overflow the control and the percentage pass 100.
  pos_ = lower_ < upper_ ? std::clamp(pos, lower_, upper_) : pos;
  if (BarWidth() != lastBarWidth_) update();
  return old;
}

void CTextProgressCtrl::SetRange(int lower, int upper) {
  lower_ = lower;
  upper_ = upper;
  if (lower_ < upper_) pos_ = std::clamp(pos_, lower_, upper_);
}

void CTextProgressCtrl::SetText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  FitText();
  update();
}

// A line of text in the control's font, at least the bar's usual height.
QSize CTextProgressCtrl::sizeHint() const {
  return QSize(200, std::max({20, QFontMetrics(font()).height() + 2 * kTextMargin, ReservedHeight()}));
}

int CTextProgressCtrl::ReservedHeight() const {
  if (reservedLines_ <= 1) return 0;
  // Measured as a wrapped status is, so that one of that many lines fits exactly.
  return WrappedHeight(QStringList(reservedLines_, QStringLiteral("X")).join(QLatin1Char('\n')), 1000);
}

int CTextProgressCtrl::WrappedHeight(const QString& text, int width) const {
  return QFontMetrics(font()).boundingRect(QRect(0, 0, width, 100000), Qt::AlignCenter | Qt::TextWordWrap, text).height() +
         2 * kTextMargin;
}

void CTextProgressCtrl::SetReservedLines(int lines) {
  reservedLines_ = std::max(1, lines);
  FitText();
  updateGeometry();
}

bool CTextProgressCtrl::TextFitsOneLine() const {
  return QFontMetrics(font()).horizontalAdvance(ShownText()) <= TextWidth();
}

int CTextProgressCtrl::TextWidth() const { return std::max(1, width() - 2 * kTextMargin); }

// A status longer than the bar wraps, and the bar grows to show every line of it.
void CTextProgressCtrl::FitText() {
  int need = ReservedHeight();
  if (showText_ && !TextFitsOneLine())
    need = std::max(need, WrappedHeight(ShownText(), TextWidth()));
  if (need != minimumHeight()) setMinimumHeight(need);
}

void CTextProgressCtrl::SetShowText(bool show) {
  if (show == showText_) return;
  showText_ = show;
  FitText();
  update();
}

void CTextProgressCtrl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The cached width belongs to the old size, so the next SetPos must repaint even if its pixel
  // width matches.
  lastBarWidth_ = -1;
  if (event->size().width() != event->oldSize().width()) FitText();
}

void CTextProgressCtrl::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitText();
}

void CTextProgressCtrl::paintEvent(QPaintEvent*) {
  // Matches Fraction's guard, so an invalid range leaves the control unpainted.
  if (lower_ >= upper_) return;
  QPainter p(this);
  const QRect r = rect();
  const int bw = BarWidth();
  lastBarWidth_ = bw;
  QRect barPart(r.left(), r.top(), bw, r.height());
  QRect rest(r.left() + bw, r.top(), r.width() - bw, r.height());
  p.fillRect(r, Qt::white);
  p.fillRect(barPart, bar_);
  p.fillRect(rest, background_);
  if (!showText_) return;
  const QString t = ShownText();
  const int flags = Qt::AlignCenter | (TextFitsOneLine() ? Qt::TextSingleLine : Qt::TextWordWrap);
  const QRect text = r.adjusted(kTextMargin, kTextMargin, -kTextMargin, -kTextMargin);
  p.setFont(font());
  // The whole text is drawn twice under complementary clips, which splits each glyph exactly where
  // the bar ends.
  p.setClipRect(barPart);
  p.setPen(textOnBar_);
  p.drawText(text, flags, t);
  p.setClipRect(rest);
  p.setPen(textOnBackground_);
  p.drawText(text, flags, t);
}
