#pragma once
// The window's side of long work: once the work has run for a moment a modal
// progress dialog names it, shows how far it is and, where stopping loses nothing,
// offers 取消. Every report lets the window repaint, so it never looks hung.
#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include "platform/progress.h"

#include <QProgressDialog>

namespace table_ui {

class QtProgressPort final : public platform::IProgressPort {
 public:
  // The dialog shows once the work has run this long (milliseconds).
  explicit QtProgressPort(int showAfterMs = 700) : showAfterMs_(showAfterMs) {}
  ~QtProgressPort() override;

  void Begin(const std::string& text, bool cancellable) override;
  bool Report(int permille) override;
  void End() override;

  // The dialog while it is shown (tests press its 取消).
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  int showAfterMs_;
  QElapsedTimer clock_;
  QString text_;
  bool cancellable_ = false;
  bool stop_ = false;
  bool cursorPushed_ = false;
  QPointer<QProgressDialog> dialog_;
};

}  // namespace table_ui
