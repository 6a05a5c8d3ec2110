#pragma once
// How the settings dialogs of the tools read their controls back on OK.
//
// An edit still showing the text the dialog put there keeps the value it stood for
// (a number held with more digits than shown, a name as it was), so only the edits
// the user changed are read. And OK reads into a copy of the values, taken only when
// every control was read and the copy passed the checks: a refused OK changes
// nothing, so the next OK compares each edit with the values it still shows.
#include <QString>
#include <map>
#include <utility>

class QLineEdit;

namespace tools_ui {

class CShownTexts {
 public:
  // Puts text into the edit and remembers it.
  void Show(QLineEdit* edit, const QString& text);
  // Whether the edit's text differs from what Show last put there (an edit never
  // shown counts as changed).
  bool Edited(const QLineEdit* edit) const;

 private:
  std::map<const QLineEdit*, QString> shown_;
};

// readAndCheck(copy) reads the controls into a copy of values and checks it,
// returning false after its message; values become the copy only on true.
template <class Values, class ReadAndCheck>
bool AcceptOnCopy(Values& values, ReadAndCheck&& readAndCheck) {
  Values next = values;
  if (!std::forward<ReadAndCheck>(readAndCheck)(next)) return false;
  values = std::move(next);
  return true;
}

}  // namespace tools_ui
