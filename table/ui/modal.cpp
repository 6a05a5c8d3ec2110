/*
 * Asks the platform message port before each modal dialog or menu and calls exec() only when
 * allowed; a refused dialog returns QDialog::Rejected and a refused menu returns nullptr, with
 * nothing shown.
 */
#include "table/ui/modal.h"

#include <QDialog>
#include <QMenu>
#include <QPoint>
#include <string>

#include "platform/ports.h"

namespace table_ui {
namespace {

// An untitled dialog is reported to the port by its Qt class name.
std::string CaptionOf(const QWidget& w) {
  const QString title = w.windowTitle();
  return title.isEmpty() ? std::string(w.metaObject()->className()) : title.toStdString();
}

}  // namespace

int RunModal(QDialog& dialog) {
  if (!platform::Messages().MayOpenDialog(CaptionOf(dialog))) return QDialog::Rejected;
  return dialog.exec();
}

QAction* RunMenu(QMenu& menu, const QPoint& at) {
  if (!platform::Messages().MayOpenDialog("菜单")) return nullptr;
  return menu.exec(at);
}

}  // namespace table_ui
