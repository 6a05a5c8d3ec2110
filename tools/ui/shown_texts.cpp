/*
 * Remembers the text last put into each edit, so Edited can tell whether the user changed it
 * since.
 */
#include "tools/ui/shown_texts.h"

#include <QLineEdit>

namespace tools_ui {

void CShownTexts::Show(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  shown_[edit] = text;
}

bool CShownTexts::Edited(const QLineEdit* edit) const {
  const auto it = shown_.find(edit);
  return it == shown_.end() || edit->text() != it->second;
}

}  // namespace tools_ui
