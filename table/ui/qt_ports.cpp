/*
 * Implements the platform ports with Qt widgets. Every question and message goes through Ask,
 * which builds a QMessageBox over the active modal dialog or window, gives it Chinese button
 * captions, and swaps any wait cursor for an arrow while the box is open. Notes are passed to a
 * sink and a clear callback that live in function-local statics, which the frame fills through
 * SetNoteSink. Profile values go through a fresh QSettings on each call, under "section/key". Both
 * file choosers share one dialog runner. InstallQtPorts registers one static instance of each port
 * with the platform layer, so it must run once a QApplication exists.
 */
#include "table/ui/qt_ports.h"

#include "table/ui/dialog_texts.h"
#include "table/ui/export_dialogs.h"
#include "table/ui/progress_port.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include "platform/gbk.h"

namespace table_ui {
namespace {

// The trailing return covers a value outside the four enumerators, which the switch alone would
// leave without a result, and falls back to Warning.
QMessageBox::Icon ToIcon(platform::MsgIcon icon) {
  switch (icon) {
    case platform::MsgIcon::Information: return QMessageBox::Information;
    case platform::MsgIcon::Warning: return QMessageBox::Warning;
    case platform::MsgIcon::Error: return QMessageBox::Critical;
    case platform::MsgIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::Warning;
}

// A dialog must have the program's window as parent, so it stays on top of it.
QWidget* DialogParent() {
  // The active modal dialog comes first, so a box raised from inside another dialog stacks on it.
  // Otherwise the active window is used, which is null when the application has no active window,
  // and the box then has no parent.
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  return QApplication::activeWindow();
}

// Returns exec's result, the QMessageBox::StandardButton pressed, as an int, and callers compare
// it against the buttons they offered.
int Ask(const std::string& text, platform::MsgIcon icon, QMessageBox::StandardButtons buttons,
        QMessageBox::StandardButton def) {
  // A quoted cell of a damaged job must not make a box nobody can read.
  QMessageBox box(ToIcon(icon), QString::fromUtf8(kMessageCaption), Q(platform::ShortenQuotes(text)), buttons,
                  DialogParent());
  // The default button is the one Enter presses.
  box.setDefaultButton(def);
  // The buttons read as on a Chinese desktop whether or not Qt's own translation is installed.
  const struct {
    QMessageBox::StandardButton id;
    const char* text;
  } captions[] = {{QMessageBox::Ok, "确定"}, {QMessageBox::Yes, "是(&Y)"}, {QMessageBox::No, "否(&N)"},
                  {QMessageBox::Cancel, "取消"}};
  // Only the buttons passed in `buttons` exist on the box. button() returns null for the others,
  // so their captions are skipped.
  for (const auto& c : captions)
    if (QAbstractButton* b = box.button(c.id)) b->setText(QString::fromUtf8(c.text));
  // The wait cursor of a long computation must not sit over a question.
  bool cursor = QApplication::overrideCursor() != nullptr;
  // The arrow is pushed on top of the caller's override and popped after exec, so the caller's
  // wait cursor returns when the box closes. With no override nothing is pushed, and the cursor
  // stack stays balanced.
  if (cursor) QApplication::setOverrideCursor(Qt::ArrowCursor);
  int r = box.exec();
  if (cursor) QApplication::restoreOverrideCursor();
  return r;
}

// A new QSettings is built for each call from the two profile names, so no settings object is kept
// between calls. Setters hold theirs in a local for the length of the write.
QSettings Settings() {
  return QSettings(QString::fromUtf8(kProfileOrganisation), QString::fromUtf8(kProfileApplication));
}

// Key("view", "width") gives "view/width". The slash is QSettings' group separator, so each
// section becomes a group.
QString Key(const std::string& section, const std::string& key) { return Q(section) + "/" + Q(key); }

}  // namespace

void QtMessagePort::ShowMessage(const std::string& text, platform::MsgIcon icon) {
  // The box only offers OK, so its result is ignored.
  Ask(text, icon, QMessageBox::Ok, QMessageBox::Ok);
}

bool QtMessagePort::AskYesNo(const std::string& text, platform::MsgIcon icon) {
  // Yes is the default, so Enter answers yes. Any result other than Yes counts as no.
  return Ask(text, icon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

platform::Answer QtMessagePort::AskYesNoCancel(const std::string& text) {
  int r = Ask(text, platform::MsgIcon::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
              QMessageBox::Yes);
  // Cancel, and any result other than Yes or No, maps to Answer::Cancel.
  if (r == QMessageBox::Yes) return platform::Answer::Yes;
  if (r == QMessageBox::No) return platform::Answer::No;
  return platform::Answer::Cancel;
}

std::function<void(const QString&)>& NoteSink() {
  // As a function-local static the sink is built on first use, whatever the order of static
  // initialisation. It stays empty until SetNoteSink fills it.
  static std::function<void(const QString&)> sink;
  return sink;
}

std::function<void()>& NoteClear() {
  static std::function<void()> clear;
  return clear;
}

// Replaces both callbacks. Passing an empty clear, the default, leaves ClearNotes doing nothing.
void SetNoteSink(std::function<void(const QString&)> sink, std::function<void()> clear) {
  NoteSink() = std::move(sink);
  NoteClear() = std::move(clear);
}

void QtMessagePort::ShowNote(const std::string& line) {
  // Quotes are shortened as in Ask. With no sink installed the line is dropped.
  if (NoteSink()) NoteSink()(Q(platform::ShortenQuotes(line)));
}

void QtMessagePort::ClearNotes() {
  if (NoteClear()) NoteClear()();
}

void QtMessagePort::Beep() { QApplication::beep(); }

// Each "on" pushes one wait cursor and counts it. An "off" pops only while the count is positive,
// so extra "off" calls cannot pop an override pushed elsewhere. For example, on, on, off, off, off
// gives two pushes and two pops, and the third off is ignored.
void QtMessagePort::SetWaitCursor(bool on) {
  if (on) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waitDepth_;
  } else if (waitDepth_ > 0) {
    QApplication::restoreOverrideCursor();
    --waitDepth_;
  }
}

std::string QtClipboard::GetText() {
  QClipboard* c = QGuiApplication::clipboard();
  // Without a clipboard the result is an empty string.
  return c ? S(c->text()) : std::string();
}

void QtClipboard::SetText(const std::string& text) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(Q(text));
}

int QtProfile::GetInt(const std::string& section, const std::string& key, int def) {
  bool ok = false;
  // toInt's ok flag turns a stored value that is not a number, such as "abc", into def instead of
  // 0. A missing key gives def through value()'s default.
  int v = Settings().value(Key(section, key), def).toInt(&ok);
  return ok ? v : def;
}

void QtProfile::SetInt(const std::string& section, const std::string& key, int value) {
  QSettings s = Settings();
  s.setValue(Key(section, key), value);
}

std::string QtProfile::GetString(const std::string& section, const std::string& key,
                                 const std::string& def) {
  QVariant v = Settings().value(Key(section, key));
  // Only a missing key gives def. A key stored as an empty string returns "", and a stored number
  // comes back as its text.
  return v.isValid() ? S(v.toString()) : def;
}

void QtProfile::SetString(const std::string& section, const std::string& key, const std::string& value) {
  QSettings s = Settings();
  s.setValue(Key(section, key), Q(value));
}

namespace {
// Open mode accepts only an existing file, and save mode accepts any name. The result is nullopt
// when the dialog is cancelled, nothing is selected or the first selected path is empty. Otherwise
// it is that path in UTF-8.
std::optional<std::string> RunFileDialog(QFileDialog::AcceptMode mode, const std::string& caption,
                                         const std::string& filter, const std::string& suggested,
                                         const platform::FileOptions& o) {
  QFileDialog d(DialogParent(), Q(caption), Q(o.startFolder), Q(filter));
  d.setAcceptMode(mode);
  d.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  UseChineseDates(d);
  // QFileDialog asks before overwriting by default. This option turns the prompt off only when the
  // caller asks for that.
  if (!o.overwritePrompt) d.setOption(QFileDialog::DontConfirmOverwrite);
  // The suffix is added to a typed name that has none: "report" with suffix "csv" becomes
  // "report.csv".
  if (!o.defaultSuffix.empty()) d.setDefaultSuffix(Q(o.defaultSuffix));
  if (!suggested.empty()) d.selectFile(Q(suggested));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return std::nullopt;
  const QString f = d.selectedFiles().front();
  if (f.isEmpty()) return std::nullopt;
  return S(f);
}
}  // namespace

std::optional<std::string> QtFileChooser::OpenFile(const std::string& caption, const std::string& filter,
                                                   const platform::FileOptions& options) {
  // An open dialog never preselects a name.
  return RunFileDialog(QFileDialog::AcceptOpen, caption, filter, std::string(), options);
}

std::optional<std::string> QtFileChooser::SaveFile(const std::string& caption, const std::string& filter,
                                                   const std::string& suggested,
                                                   const platform::FileOptions& options) {
  return RunFileDialog(QFileDialog::AcceptSave, caption, filter, suggested, options);
}

bool QtDesktop::OpenWithDesktop(const std::string& pathOrUrl) {
  QString p = Q(pathOrUrl);
  if (p.isEmpty()) return false;
  // A local path is never parsed as an address: "C:" or "#" in a name must survive.
  QUrl url = QFileInfo::exists(p) ? QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()) : QUrl::fromUserInput(p);
  // fromUserInput can give an invalid URL for text it cannot read. The call then returns false
  // without reaching the desktop, and otherwise returns openUrl's result.
  if (!url.isValid()) return false;
  return QDesktopServices::openUrl(url);
}

bool QtDesktop::RunTool(const std::string& tool, const std::vector<std::string>& args) {
  // The tool is looked up on the executable search path. A name that is not found returns false,
  // and nothing is started.
  const QString program = QStandardPaths::findExecutable(Q(tool));
  if (program.isEmpty()) return false;
  QStringList list;
  for (const auto& a : args) list << Q(a);
  // The process is started detached and not waited for. The result only says whether it started.
  return QProcess::startDetached(program, list);
}

void InstallQtPorts() {
  // Function-local statics give each port one instance for the program's life. Calling again
  // re-registers the same pointers, which is what makes the call idempotent, and the pointers stay
  // valid for every later use through the platform layer.
  static QtMessagePort messages;
  static QtClipboard clipboard;
  static QtProfile profile;
  static QtFileChooser files;
  static QtDesktop desktop;
  static QtProgressPort progress;
  platform::SetMessagePort(&messages);
  platform::SetProgressPort(&progress);
  platform::SetServices({&clipboard, &profile, &files, &desktop});
  table::SetExportDialogs(&ExportDialogsOfQt());
}

}  // namespace table_ui
