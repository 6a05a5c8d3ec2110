#pragma once
// Every modal dialog and pop-up menu of the program runs through here, never through
// exec() directly: the message port may refuse it (the command line, where nobody
// could answer), and then nothing is shown and the caller sees 取消.
class QAction;
class QDialog;
class QMenu;
class QPoint;

namespace table_ui {

// dialog.exec(), or QDialog::Rejected without showing it when the port refuses.
int RunModal(QDialog& dialog);
// menu.exec(at), or no choice without showing it when the port refuses.
QAction* RunMenu(QMenu& menu, const QPoint& at);

}  // namespace table_ui
