#pragma once
// The keyboard's way to the views' bar buttons. A caption means the same command in
// every view ("计算" computes in the traverse, records and tools views alike; "设置"
// and "方案" are each view's own settings), so the keys go by caption: the frame's
// 操作 menu lists the buttons of the view on screen with these keys, and each
// button's tip names its key. None of them is a key the grid or the frame already
// takes (the grid's Ctrl+A, C, D, I, V, X, Y, Z, with or without Shift, and Delete;
// the frame's Ctrl+N, O, S, P, F1, F3, F6 and the Insert/Delete/Backspace pairs).
#include <QKeySequence>
#include <QString>

namespace table_ui {

struct BarKey {
  const char* caption;  // the button's caption
  char mnemonic;        // the letter of the menu entry, 0 for none
  const char* keys;     // the shortcut in portable form ("F9", "Ctrl+Shift+T"), "" for none
};

// Every caption with a menu entry, in the order the menu lists them.
const BarKey* BarKeys(int* count);
// The entry of a caption, nullptr when it has none.
const BarKey* FindBarKey(const QString& caption);
// The shortcut of a caption (empty when it has none).
QKeySequence BarShortcut(const QString& caption);
// The menu text: the caption with its mnemonic, "计算(&J)".
QString BarMenuText(const BarKey& key);
// The tip with its key named ("开始计算。快捷键F9"); unchanged without a key or when
// the tip names it already.
QString TipWithShortcut(const QString& tip, const QString& caption);

}  // namespace table_ui
