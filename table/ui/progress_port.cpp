/*
 * Shows a modal progress dialog only for work that lasts. Begin closes any earlier dialog and
 * starts the clock. Report creates the dialog once showAfterMs_ has passed, then updates it, pumps
 * events and returns false after a cancel. End removes the dialog, restores the cursor and stops
 * the clock; the destructor calls End.
 */
#include "table/ui/progress_port.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

namespace table_ui {

QtProgressPort::~QtProgressPort() { End(); }

void QtProgressPort::Begin(const std::string& text, bool cancellable) {
  End();
  text_ = QString::fromStdString(text);
  cancellable_ = cancellable;
  stop_ = false;
  clock_.start();
}

bool QtProgressPort::Report(int permille) {
  // After End the clock is invalid, so a late Report shows no dialog.
  if (!dialog_ && clock_.isValid() && clock_.elapsed() >= showAfterMs_) {
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent) parent = QApplication::activeWindow();
    auto* d = new QProgressDialog(text_, cancellable_ ? QStringLiteral("取消") : QString(), 0, 1000, parent);
    d->setWindowTitle(QStringLiteral("Quintar"));
    d->setWindowModality(Qt::ApplicationModal);
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setMinimumDuration(0);
    d->setMinimumWidth(320);
    if (!cancellable_) d->setCancelButton(nullptr);
    QObject::connect(d, &QProgressDialog::canceled, d, [this] { stop_ = true; });
    dialog_ = d;
    // The wait cursor of the command would hide that 取消 can be pressed.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    cursorPushed_ = true;
    d->show();
  }
  if (dialog_) {
    dialog_->setValue(std::clamp(permille, 0, 1000));
    // The dialog is modal: only it takes the user's input.
    QApplication::processEvents(QEventLoop::AllEvents);
  } else {
    // With no dialog yet, windows still repaint, but clicks and keys do not reach them during the
    // command.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  return !stop_;
}

void QtProgressPort::End() {
  if (dialog_) {
    dialog_->hide();
    delete dialog_.data();
  }
  if (cursorPushed_) {
    QApplication::restoreOverrideCursor();
    cursorPushed_ = false;
  }
  clock_.invalidate();
}

}  // namespace table_ui
