/*
 * Shows an address as a coloured, optionally underlined label that opens the address with the
 * desktop's program when clicked. Hover and visited flags pick the text colour in paintEvent, and
 * Fit keeps the widget exactly the size of its text. A successful open marks the link visited; a
 * failed one beeps and shows a warning.
 */
#include "table/ui/hyperlink.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/ports.h"
#include "platform/services.h"

// The address is still empty here, so a new link's address is its text until SetLinkAddress
// replaces it.
CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
  setMouseTracking(true);
  ApplyFont();
  if (address_.isEmpty()) address_ = text;
  setToolTip(address_);
  Fit();
}

void CHyperLink::SetLinkAddress(const QString& address) {
  address_ = address;
  // An existing caption is kept; the address becomes the caption only when there is none.
  if (text().isEmpty()) setText(address);
  Fit();
  setToolTip(address_);
}

void CHyperLink::SetUnderlineFont(bool underline) {
  underline_ = underline;
  ApplyFont();
  update();
}

void CHyperLink::SetVisited(bool visited) {
  visited_ = visited;
  update();
}

void CHyperLink::SetAutoSize(bool fit) {
  fit_ = fit;
  Fit();
}

QColor CHyperLink::TextColour() const {
  if (hovered_) return kHoverColour;
  return visited_ ? kVisitedColour : kLinkColour;
}

void CHyperLink::ApplyFont() {
  QFont f = font();
  f.setUnderline(underline_);
  setFont(f);
}

// Resizes to one line of text while keeping the aligned edge or centre fixed. For example, with
// left 10, width 100, right alignment and a 40-pixel text, x = 109 + 1 - 40 = 70, so the right
// edge stays at 109.
void CHyperLink::Fit() {
  if (!fit_) return;
  QFontMetrics fm(font());
  QRect old = geometry();
  int w = fm.horizontalAdvance(text());
  int h = fm.height();
  int y = old.top();
  if (alignment() & Qt::AlignVCenter) y = old.center().y() - h / 2;
  int x = old.left();
  if (alignment() & Qt::AlignHCenter) x = old.center().x() - w / 2;
  else if (alignment() & Qt::AlignRight) x = old.right() + 1 - w;
  setGeometry(x, y, w, h);
}

void CHyperLink::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(TextColour());
  p.drawText(rect(), int(alignment()) | Qt::TextSingleLine, text());
}

void CHyperLink::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  hovered_ = true;
  // repaint rather than update, so the hover colour changes at once.
  repaint();
}

void CHyperLink::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  hovered_ = false;
  repaint();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // The click counts only when the button comes up inside the label, so dragging off it cancels
  // the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
    OnClicked();
  }
}

void CHyperLink::OnClicked() {
  if (platform::Desktop().desktop->OpenWithDesktop(address_.toUtf8().toStdString())) {
    SetVisited(true);
    return;
  }
  platform::Messages().Beep();
  // The reason shown is always the no-association text, whatever made the open fail.
  QString msg = QStringLiteral("无法打开链接：%1\n\n").arg(address_) + ErrorText(kNoAssociation);
  platform::Messages().ShowMessage(msg.toUtf8().toStdString(), platform::MsgIcon::Warning);
}

QString CHyperLink::ErrorText(int code) {
  switch (code) {
    case 0: return QStringLiteral("系统内存或资源不足。");
    case 2: return QStringLiteral("找不到指定的文件。");
    case 3: return QStringLiteral("找不到指定的路径。");
    case 5: return QStringLiteral("系统拒绝访问指定的文件。");
    case 8: return QStringLiteral("内存不足，无法完成操作。");
    case 11: return QStringLiteral("程序文件无效。");
    case 26: return QStringLiteral("发生共享冲突。");
    case 27: return QStringLiteral("该类文件的关联不完整或无效。");
    case 28: return QStringLiteral("DDE 请求超时，未能完成。");
    case 29: return QStringLiteral("DDE 事务失败。");
    case 30: return QStringLiteral("其他 DDE 事务正在进行，未能完成。");
    case 31: return QStringLiteral("系统中没有与这类地址关联的程序。");
    case 32: return QStringLiteral("找不到指定的动态链接库。");
    // A code not listed gets a generic message that includes the number.
    default: return QStringLiteral("发生未知错误（%1）。").arg(code);
  }
}
