/*
 * Holds one fixed table of bar captions, each with a menu letter and a shortcut in portable text,
 * and answers lookups by caption. The menu walks the whole table through BarKeys. Shortcuts, menu
 * text and tips each find their entry by comparing the caption with every entry in table order.
 */
#include "table/ui/bar_keys.h"

#include <iterator>

namespace table_ui {
namespace {

// Row order is menu order. A "" shortcut gives an empty key sequence.
constexpr BarKey kKeys[] = {
    {"方案", 'F', "F4"},
    {"设置", 'S', "F4"},  // the drawing's settings
    {"表格", 'B', "Ctrl+T"},
    {"读取", 'R', "Ctrl+R"},
    {"计算", 'J', "F9"},
    {"自定义", 'Z', "Ctrl+U"},
    {"控制点", 'K', "Ctrl+K"},
    {"图形", 'G', "Ctrl+G"},
    {"上一页", 'P', "Ctrl+PgUp"},
    {"下一页", 'N', "Ctrl+PgDown"},
    {"移动", 'M', ""},
    {"删页", 'L', ""},
    {"全显", 'A', "Ctrl+0"},
    {"窗显", 'W', ""},
    {"缩放", 'O', ""},
    {"平移", 'D', ""},
    {"查询", 'Q', ""},
    {"文本", 'T', "Ctrl+Shift+T"},
    {"WORD", 'W', "Ctrl+Shift+W"},
    {"EXCEL", 'E', "Ctrl+Shift+E"},
    {"CAD", 'C', "Ctrl+Shift+G"},
    {"撤消", 'U', "Ctrl+Z"},
    {"恢复", 'Y', "Ctrl+Y"},
};

}  // namespace

const BarKey* BarKeys(int* count) {
  if (count) *count = static_cast<int>(std::size(kKeys));
  return kKeys;
}

// This is a linear search, and the first matching caption wins. Each entry's UTF-8 text is decoded
// on every comparison.
const BarKey* FindBarKey(const QString& caption) {
  for (const BarKey& k : kKeys)
    if (caption == QString::fromUtf8(k.caption)) return &k;
  return nullptr;
}

QKeySequence BarShortcut(const QString& caption) {
  const BarKey* k = FindBarKey(caption);
  // PortableText parses "Ctrl+PgUp" the same way on every locale. A missing caption and a "" entry
  // both give an empty sequence.
  return k ? QKeySequence::fromString(QString::fromLatin1(k->keys), QKeySequence::PortableText) : QKeySequence();
}

QString BarMenuText(const BarKey& key) {
  QString text = QString::fromUtf8(key.caption);
  // A mnemonic of 0 leaves the caption bare.
  if (key.mnemonic) text += QStringLiteral("(&%1)").arg(QChar::fromLatin1(key.mnemonic));
  return text;
}

// Take tip "开始计算" with caption "计算": F9 gives "开始计算。快捷键F9". An empty tip gives just "快捷键F9", with
// no full stop.
QString TipWithShortcut(const QString& tip, const QString& caption) {
  const QKeySequence keys = BarShortcut(caption);
  if (keys.isEmpty()) return tip;
  const QString named = keys.toString(QKeySequence::NativeText);
  if (tip.contains(named)) return tip;
  QString out = tip;
  if (!out.isEmpty() && !out.endsWith(QChar(0x3002))) out += QChar(0x3002);  // "。"
  return out + QStringLiteral("快捷键") + named;
}

}  // namespace table_ui
