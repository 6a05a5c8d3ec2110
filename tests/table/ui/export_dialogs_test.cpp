// The export dialogs on screen: the text dialog's defaults and choice, the
// spreadsheet and Word dialogs beside their grid: export, status, "完成" opening the
// file, hidden and shown with the grid; the Word dialog's filling, paper handlers and
// refused entries.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/export/export_ports.h"
#include "table/table_view.h"
#include "platform/progress.h"
#include "platform/textfile.h"
#include "table/ui/export_dialogs.h"
#include "table/ui/progress_port.h"
#include "table/ui/table_widget.h"
#include "table/ui/text_progress.h"
#include "table/ui/ui_scale.h"
#include "tests/table/ui/qt_app.h"

namespace {

namespace fs = std::filesystem;

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// The text dialog starts from default settings with the table format and "open after" checked.
// Settings() reads the controls as they stand, with no accept step, so choosing the csv radio and
// clearing the box reads back at once as format 2 with openAfter false.
TEST(ExportTextDialogTest, DefaultsAndChoice) {
  TestApp();
  CExportTextSetDlg dlg(table::TextExportSettings{});
  auto* table = qobject_cast<QRadioButton*>(dlg.ControlOf(CExportTextSetDlg::kFormatTable));
  auto* csv = qobject_cast<QRadioButton*>(dlg.ControlOf(CExportTextSetDlg::kFormatCsv));
  auto* open = qobject_cast<QCheckBox*>(dlg.ControlOf(CExportTextSetDlg::kOpenAfter));
  ASSERT_TRUE(table && csv && open);
  EXPECT_TRUE(table->isChecked());
  EXPECT_TRUE(open->isChecked());
  csv->setChecked(true);
  open->setChecked(false);
  EXPECT_EQ(dlg.Settings().format, 2);
  EXPECT_FALSE(dlg.Settings().openAfter);
}

// Installs the Qt export dialogs as the process-wide provider and fills a 2×2 table with a text
// cell and a number cell. It then shows the pane so its dialogs can be shown and hidden with it,
// and makes a scratch directory. TearDown puts the previous provider back and deletes the
// directory with everything written into it.
class ExcelDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetExportDialogs hands back the provider it replaces; it is kept in old_ for TearDown.
    old_ = table::SetExportDialogs(&table_ui::ExportDialogsOfQt());
    pane.GetView().NewTable(2, 2, "表", true);
    pane.GetView().SetCellText(1, 1, "A");
    pane.GetView().SetCellText(1, 2, "1.500");
    pane.resize(600, 400);
    pane.show();
    // The process id in the name keeps test processes running side by side out of each other's
    // files.
    dir = fs::temp_directory_path() / ("quintar-excel-dlg-" + std::to_string(QCoreApplication::applicationPid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    table::SetExportDialogs(old_);
    fs::remove_all(dir);
  }
  // Members are built in declaration order, so the application exists before the pane widget. They
  // are destroyed in reverse, so the pane and its dialogs go before the fakes and the application.
  QApplication& app = TestApp();  // before any widget
  platform::FakeMessagePort messages;
  platform::ScopedMemoryServices services;
  CTablePane<CTableView> pane;
  fs::path dir;
  table::IExportDialogs* old_ = nullptr;
};

// Shows the whole spreadsheet-dialog cycle: open, export to the current file, follow the grid's
// visibility, reuse on a repeated command, then 完成 opens the written file.
TEST_F(ExcelDialogTest, ExportThenCompleteOpensTheFile) {
  pane.GetView().OnCommand(table::ID_EXPORT_EXCEL);
  Settle();
  // A QPointer turns null when the dialog is deleted, which the check after 完成 relies on.
  QPointer<CExportExcelDlg> dlg = table_ui::ExportDialogsOfQt().ExcelDialogOf(pane.GetView());
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isVisible());
  auto* exit = qobject_cast<QPushButton*>(dlg->ControlOf(CExportExcelDlg::kExit));
  EXPECT_EQ(exit->text(), QString::fromUtf8("退出"));
  // The half-row option starts checked for this table.
  EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg->ControlOf(CExportExcelDlg::kHalfRow))->isChecked());

  const std::string path = (dir / "t.xlsx").string();
  // The fake file chooser hands out its queued answers one per question, so this export saves to
  // path without asking anything more.
  services.files.answers = {path};
  qobject_cast<QPushButton*>(dlg->ControlOf(CExportExcelDlg::kCurrentFile))->click();
  EXPECT_EQ(dlg->StatusText(), QString::fromUtf8("该表格已输出,可另选表格继续输出或单击“完成”"));
  EXPECT_EQ(exit->text(), QString::fromUtf8("完成"));
  EXPECT_TRUE(fs::exists(path));

  // Hidden and shown with its grid.
  pane.hide();
  Settle();
  EXPECT_FALSE(dlg->isVisible());
  pane.show();
  Settle();
  EXPECT_TRUE(dlg->isVisible());

  // The same command shows the same dialog.
  pane.GetView().OnCommand(table::ID_EXPORT_EXCEL);
  EXPECT_EQ(table_ui::ExportDialogsOfQt().ExcelDialogOf(pane.GetView()), dlg.data());

  // After an export the button reads 完成, so this click both closes the dialog and opens the file.
  exit->click();
  Settle();
  // Deletions requested with deleteLater run only on DeferredDelete events, which processEvents
  // alone does not deliver here; this flushes them so the QPointer can turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
  EXPECT_EQ(services.desktop.opened, std::vector<std::string>{path});
}

// A cancelled file choice (nullopt) exports nothing. The button keeps 退出, so leaving opens no file
// and shows no message.
TEST_F(ExcelDialogTest, ExitWithoutExportOpensNothing) {
  pane.GetView().OnCommand(table::ID_EXPORT_EXCEL);
  CExportExcelDlg* dlg = table_ui::ExportDialogsOfQt().ExcelDialogOf(pane.GetView());
  ASSERT_NE(dlg, nullptr);
  services.files.answers = {std::nullopt};
  qobject_cast<QPushButton*>(dlg->ControlOf(CExportExcelDlg::kNewFile))->click();
  EXPECT_EQ(qobject_cast<QPushButton*>(dlg->ControlOf(CExportExcelDlg::kExit))->text(), QString::fromUtf8("退出"));
  qobject_cast<QPushButton*>(dlg->ControlOf(CExportExcelDlg::kExit))->click();
  EXPECT_TRUE(services.desktop.opened.empty());
  EXPECT_TRUE(messages.Messages().empty());
}

// A file chooser that notes what the dialog shows while it is open.
struct StatusAtChoice final : platform::IFileChooser {
  std::function<void(const std::string&)> note;
  std::string path;
  std::optional<std::string> OpenFile(const std::string&, const std::string&, const platform::FileOptions&) override {
    return std::nullopt;
  }
  std::optional<std::string> SaveFile(const std::string&, const std::string&, const std::string&,
                                      const platform::FileOptions&) override {
    note("choose");
    return path;
  }
};

// The spreadsheet dialog says it is starting while the file is chosen, never
// "准备就绪！" before it has one.
TEST_F(ExcelDialogTest, TheStatusSaysStartingWhileTheFileIsChosen) {
  pane.GetView().OnCommand(table::ID_EXPORT_EXCEL);
  Settle();
  QPointer<CExportExcelDlg> dlg = table_ui::ExportDialogsOfQt().ExcelDialogOf(pane.GetView());
  ASSERT_TRUE(dlg);
  std::vector<std::string> seen;
  StatusAtChoice chooser;
  // The lambda reads the dialog's status at the time note is called, not when the lambda is made.
  chooser.note = [&](const std::string& what) { seen.push_back(what + ": " + dlg->StatusText().toStdString()); };
  chooser.path = (dir / "s.xlsx").string();
  // Swaps in a service bundle whose file chooser is the local one; the old bundle comes back right
  // after the click because chooser lives only in this test.
  const platform::Services old = platform::SetServices({&services.clipboard, &services.profile, &chooser, &services.desktop});
  qobject_cast<QPushButton*>(dlg->ControlOf(CExportExcelDlg::kNewFile))->click();
  platform::SetServices(old);
  EXPECT_EQ(seen, std::vector<std::string>{"choose: 正在启动EXCEL..."});
  EXPECT_EQ(dlg->StatusText(), QString::fromUtf8("该表格已输出,可另选表格继续输出或单击“完成”"));
}

// Open issues the Word export command, lets the events settle and looks the dialog up for the
// view; it may return null. The helpers cast a control by id, and a cast to the wrong widget type
// yields null.
class WordDialogTest : public ExcelDialogTest {
 protected:
  CExportWordSetDlg* Open() {
    pane.GetView().OnCommand(table::ID_EXPORT_WORD);
    Settle();
    return table_ui::ExportDialogsOfQt().WordDialogOf(pane.GetView());
  }
  static QLineEdit* Edit(CExportWordSetDlg* d, int id) { return qobject_cast<QLineEdit*>(d->ControlOf(id)); }
  static QPushButton* Button(CExportWordSetDlg* d, int id) { return qobject_cast<QPushButton*>(d->ControlOf(id)); }
  static QRadioButton* Radio(CExportWordSetDlg* d, int id) { return qobject_cast<QRadioButton*>(d->ControlOf(id)); }
  static QComboBox* Combo(CExportWordSetDlg* d, int id) { return qobject_cast<QComboBox*>(d->ControlOf(id)); }
};

TEST_F(WordDialogTest, OpensWithTheViewsSettingsAndExportsThenCompletionOpensTheFile) {
  CTableView& v = pane.GetView();
  // A top margin of 0 in the view shows as 1 in the dialog and is written back to the view as 1 by
  // the export, as the checks below expect.
  v.m_nMarginTop = 0;  // left so by the table settings
  v.m_nMarginRight = 12;
  QPointer<CExportWordSetDlg> dlg = Open();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(messages.Messages().empty()) << "WORD has its dialog";
  EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("表格输出到WORD"));
  EXPECT_EQ(Edit(dlg, table::kWordMarginTop)->text(), "1");
  EXPECT_EQ(Edit(dlg, table::kWordMarginRight)->text(), "12");
  // A4 upright is 297 high; choosing landscape below swaps it to 210.
  EXPECT_EQ(Edit(dlg, table::kWordPaperHeight)->text(), "297");
  EXPECT_EQ(Combo(dlg, table::kWordPaper)->currentText(), "A4");
  EXPECT_EQ(Combo(dlg, table::kWordFontSize)->currentText(), "10.5");
  EXPECT_TRUE(Radio(dlg, table::kWordSplit)->isChecked());
  EXPECT_TRUE(Edit(dlg, table::kWordMarginLeft)->isEnabled());
  // The streamed message says the offset option is checked for this two-row table.
  EXPECT_TRUE(qobject_cast<QCheckBox*>(dlg->ControlOf(table::kWordAllowOffset))->isChecked()) << "2 rows";

  Combo(dlg, table::kWordFontSize)->setEditText("12");
  Radio(dlg, table::kWordLandscape)->click();
  EXPECT_EQ(Edit(dlg, table::kWordPaperHeight)->text(), "210");
  const std::string path = (dir / "t.odt").string();
  services.files.answers = {path};
  Button(dlg, table::kWordCurrentFile)->click();
  EXPECT_EQ(dlg->StatusText(), QString::fromUtf8("输出完成。可继续输出其他表格或单击“完成”"));
  EXPECT_EQ(Button(dlg, table::kWordExit)->text(), QString::fromUtf8("完成"));
  EXPECT_TRUE(fs::exists(path));
  // lastOptions keeps what the last save question was given, so this checks that the Word export
  // asks for an odt file.
  EXPECT_EQ(services.files.lastOptions.defaultSuffix, "odt");
  EXPECT_FLOAT_EQ(v.m_fWordFontSize, 12.0f);
  EXPECT_EQ(v.m_nWordOrientation, 1);
  EXPECT_EQ(v.m_nWordPaperHeight, 210);
  EXPECT_EQ(v.m_nMarginTop, 1);
  // After an export the left margin edit is disabled and New File stays enabled.
  EXPECT_FALSE(Edit(dlg, table::kWordMarginLeft)->isEnabled()) << "the document has its page";
  EXPECT_TRUE(Button(dlg, table::kWordNewFile)->isEnabled());

  pane.hide();
  Settle();
  EXPECT_FALSE(dlg->isVisible());
  pane.show();
  Settle();
  EXPECT_TRUE(dlg->isVisible());
  // A repeated command returns the dialog already open rather than a second one.
  EXPECT_EQ(Open(), dlg.data()) << "the same command shows the same dialog";

  Button(dlg, table::kWordExit)->click();
  Settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
  EXPECT_EQ(services.desktop.opened, std::vector<std::string>{path});
  EXPECT_TRUE(messages.Messages().empty());

  // The next opening shows what the view kept.
  dlg = Open();
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(Radio(dlg, table::kWordLandscape)->isChecked());
  EXPECT_EQ(Combo(dlg, table::kWordFontSize)->currentText(), "12");
  // Esc closes the dialog without an export, so the count of opened files stays at one.
  QTest::keyClick(dlg, Qt::Key_Escape);  // nothing exported: nothing opened
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
  EXPECT_EQ(services.desktop.opened.size(), 1u);
}

// A table too wide for the paper gets a smaller font, and the status that says so is
// longer than the dialog is wide: it wraps and shows whole, at the usual and at a large
// interface font.
TEST_F(WordDialogTest, TheStatusOfASmallerFontShowsWhole) {
  // The interface font is changed in the loop and restored at the end, so later tests see the
  // usual scale.
  const int uiPt = g_nFontPt;
  CTableView& v = pane.GetView();
  // Twelve columns of twelve-character numbers are wider than the paper, which makes the export
  // shrink the font and prefix the status with a note saying so.
  v.NewTable(3, 12, "坐标成果表", true);
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 12; ++c) v.SetCellText(r, c, "38512345.678");
  for (int pt : {9, 18}) {
    SetUiScale(pt);
    QPointer<CExportWordSetDlg> dlg = Open();
    ASSERT_TRUE(dlg);
    Settle();
    auto* status = qobject_cast<CTextProgressCtrl*>(dlg->ControlOf(table::kWordProgress));
    ASSERT_NE(status, nullptr);
    // This is the status bar's height before the long text arrives; the bar may grow but must not
    // shrink.
    const int oneLine = status->height();
    services.files.answers = {(dir / ("wide" + std::to_string(pt) + ".odt")).string()};
    Button(dlg, table::kWordNewFile)->click();
    Settle();
    const QString text = dlg->StatusText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("表格宽于纸张，字体已缩小为"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8("输出完成。可继续输出其他表格或单击“完成”"))) << text.toStdString();
    const QFontMetrics fm(status->font());
    EXPECT_GT(fm.horizontalAdvance(text), status->width()) << pt << ": the text is longer than the bar";
    // The 4 pixels taken from width and height leave room for the bar's border. The height of
    // 100000 leaves the text free to wrap, so need.height() is the height of every wrapped line.
    const QRect need = fm.boundingRect(QRect(0, 0, status->width() - 4, 100000), Qt::AlignCenter | Qt::TextWordWrap, text);
    EXPECT_LE(need.height(), status->height() - 4) << pt << ": every line of the status is shown";
    EXPECT_GE(status->height(), oneLine) << pt;
    // The bar mapped into dialog coordinates must lie wholly inside the dialog and end above the
    // exit button.
    const QRect onDialog(status->mapTo(dlg, QPoint(0, 0)), status->size());
    EXPECT_TRUE(dlg->rect().contains(onDialog)) << pt;
    EXPECT_LE(onDialog.bottom(), Button(dlg, table::kWordExit)->mapTo(dlg, QPoint(0, 0)).y()) << pt;
    Button(dlg, table::kWordExit)->click();
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  SetUiScale(uiPt);
}

// What the Word dialog's status reads at each step of a long export: nothing yet
// while the question is open, "正在启动WORD..." while the file is chosen, and the
// result at the end; "准备就绪！" never before the question is answered.
TEST_F(WordDialogTest, TheStatusFollowsQuestionThenStartingThenReady) {
  CTableView& v = pane.GetView();
  // 2001 rows make the export ask a question first. Column 2 is staggered and left empty in the
  // last row, and the offset option is checked below, which leads to that question.
  v.NewTable(2001, 3, "水准测量记录", true);
  v.SetColumnStagger(2, true);
  for (int r = 1; r <= 2001; ++r) {
    v.SetCellText(r, 1, "TP" + std::to_string(r));
    if (r < 2001) v.SetCellText(r, 2, "1.234");
    v.SetCellText(r, 3, "50.000");
  }
  QPointer<CExportWordSetDlg> dlg = Open();
  ASSERT_TRUE(dlg);
  qobject_cast<QCheckBox*>(dlg->ControlOf(table::kWordAllowOffset))->setChecked(true);

  std::vector<std::string> seen;  // "what: status shown then"
  // Notes the status at each question or message, answers every yes/no question with yes and
  // cancels a three-way question. It changes no cursor and makes no sound.
  struct Asker final : platform::IMessagePort {
    std::function<void(const std::string&)> note;
    void ShowMessage(const std::string& t, platform::MsgIcon) override { note("message " + t); }
    bool AskYesNo(const std::string&, platform::MsgIcon) override {
      note("question");
      return true;
    }
    platform::Answer AskYesNoCancel(const std::string&) override { return platform::Answer::Cancel; }
    void Beep() override {}
    void SetWaitCursor(bool) override {}
  } asker;
  StatusAtChoice chooser;
  auto note = [&](const std::string& what) { seen.push_back(what + ": " + dlg->StatusText().toStdString()); };
  // Both fakes share one note function, so seen holds the question and the file choice in the
  // order they came.
  asker.note = chooser.note = note;
  chooser.path = (dir / "long.odt").string();
  // SetMessagePort and SetServices return what they replace; both are restored right after the
  // click because asker and chooser are locals.
  platform::IMessagePort* oldPort = platform::SetMessagePort(&asker);
  const platform::Services oldServices =
      platform::SetServices({&services.clipboard, &services.profile, &chooser, &services.desktop});
  Button(dlg, table::kWordNewFile)->click();
  platform::SetServices(oldServices);
  platform::SetMessagePort(oldPort);
  note("end");
  // The status is empty while the question is open and reads the starting text while the file is
  // chosen; the finished text comes only at the end.
  EXPECT_EQ(seen, (std::vector<std::string>{"question: ", "choose: 正在启动WORD...",
                                            "end: 输出完成。可继续输出其他表格或单击“完成”"}));
  Button(dlg, table::kWordExit)->click();
  Settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The statuses after an export are two lines long: the buttons stand where they stood
// when the dialog opened, so a click aimed at 完成 lands on it.
TEST_F(WordDialogTest, AStatusOfTwoLinesMovesNoButton) {
  // Both dialogs are open together at each scale, and each gets its longest post-export status.
  for (int pt : {9, 12}) {
    SCOPED_TRACE(pt);
    const int uiPt = g_nFontPt;
    SetUiScale(pt);
    // Both dialogs, each with its longest status.
    pane.GetView().OnCommand(table::ID_EXPORT_EXCEL);
    Settle();
    QPointer<CExportExcelDlg> excel = table_ui::ExportDialogsOfQt().ExcelDialogOf(pane.GetView());
    QPointer<CExportWordSetDlg> word = Open();
    ASSERT_TRUE(excel && word);
    auto* excelExit = qobject_cast<QPushButton*>(excel->ControlOf(CExportExcelDlg::kExit));
    auto* wordExit = Button(word, table::kWordExit);
    // The exit buttons' places in dialog coordinates are noted before any export and compared
    // after it.
    const QPoint excelAt = excelExit->mapTo(excel, QPoint(0, 0)), wordAt = wordExit->mapTo(word, QPoint(0, 0));
    services.files.answers = {(dir / "two.xlsx").string()};
    qobject_cast<QPushButton*>(excel->ControlOf(CExportExcelDlg::kNewFile))->click();
    services.files.answers = {(dir / "two.odt").string()};
    Button(word, table::kWordNewFile)->click();
    Settle();
    EXPECT_EQ(excel->StatusText(), QString::fromUtf8("该表格已输出,可另选表格继续输出或单击“完成”"));
    EXPECT_EQ(word->StatusText(), QString::fromUtf8("输出完成。可继续输出其他表格或单击“完成”"));
    EXPECT_EQ(excelExit->mapTo(excel, QPoint(0, 0)), excelAt);
    EXPECT_EQ(wordExit->mapTo(word, QPoint(0, 0)), wordAt);
    // The casts give the initializer list one element type.
    for (QWidget* exit : {static_cast<QWidget*>(excelExit), static_cast<QWidget*>(wordExit)})
      qobject_cast<QPushButton*>(exit)->click();
    Settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetUiScale(uiPt);
  }
}

// Paper handlers: picking entry 1 sets an upright height of 420. Landscape swaps the sides to 297
// by 420. Editing a side by hand switches the paper to 自定义, and the one-table layout disables the
// paper and page controls.
TEST_F(WordDialogTest, PaperHandlers) {
  CExportWordSetDlg* dlg = Open();
  ASSERT_NE(dlg, nullptr);
  QComboBox* paper = Combo(dlg, table::kWordPaper);
  paper->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, which Qt emits only for a user's choice, so the
  // signal is sent by hand.
  emit paper->activated(1);
  EXPECT_EQ(Edit(dlg, table::kWordPaperHeight)->text(), "420");
  Radio(dlg, table::kWordLandscape)->click();
  EXPECT_EQ(Edit(dlg, table::kWordPaperHeight)->text(), "297");
  EXPECT_EQ(Edit(dlg, table::kWordPaperWidth)->text(), "420");
  Edit(dlg, table::kWordPaperWidth)->setFocus();
  QTest::keyClick(Edit(dlg, table::kWordPaperWidth), Qt::Key_Backspace);
  EXPECT_EQ(paper->currentText(), QString::fromUtf8("自定义"));
  Radio(dlg, table::kWordOneTable)->click();
  for (int id : {table::kWordPaper, table::kWordPaperHeight, table::kWordMarginBottom, table::kWordPortrait})
    EXPECT_FALSE(dlg->ControlOf(id)->isEnabled()) << id;
  Radio(dlg, table::kWordSplit)->click();
  EXPECT_TRUE(dlg->ControlOf(table::kWordPaper)->isEnabled());
  Button(dlg, table::kWordExit)->click();
}

// Each refused entry must keep the dialog open with exactly one message, ask for no file, write
// nothing, leave the button at 退出, and put the focus back on the refused control. Nothing may
// reach the view.
TEST_F(WordDialogTest, RefusedEntriesKeepTheDialogOpenAndWriteNothing) {
  const struct {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {table::kWordFontSize, "abc", "请输入一个数。"},
      {table::kWordFontSize, "80", "请输入一个介于 6 和 72 之间的数。"},
      {table::kWordPaperHeight, "0", "请输入一个介于 50 和 1500 之间的整数。"},
      {table::kWordPaperWidth, "2000", "请输入一个介于 50 和 1500 之间的整数。"},
      {table::kWordMarginTop, "0", "请输入一个介于 1 和 50 之间的整数。"},
      {table::kWordMarginRight, "60", "请输入一个介于 1 和 50 之间的整数。"},
  };
  CTableView& v = pane.GetView();
  for (const auto& c : cases) {
    // A new port for each case, so Texts holds only that case's message.
    platform::FakeMessagePort said;
    QPointer<CExportWordSetDlg> dlg = Open();
    ASSERT_TRUE(dlg);
    // The font size is an editable combo box; the other ids are plain line edits.
    if (auto* combo = qobject_cast<QComboBox*>(dlg->ControlOf(c.id))) combo->setEditText(QString::fromUtf8(c.text));
    else Edit(dlg, c.id)->setText(QString::fromUtf8(c.text));
    services.files.answers = {(dir / "never.odt").string()};
    Button(dlg, table::kWordNewFile)->click();
    EXPECT_TRUE(dlg->isVisible()) << c.text;
    EXPECT_EQ(said.Texts(), std::vector<std::string>{c.message}) << c.text;
    // The queued answer is still there, so the file chooser was never asked.
    EXPECT_EQ(services.files.answers.size(), 1u) << "no file asked for";
    EXPECT_FALSE(fs::exists(dir / "never.odt"));
    EXPECT_EQ(Button(dlg, table::kWordExit)->text(), QString::fromUtf8("退出"));
    QWidget* focus = QApplication::focusWidget();
    // In an editable combo box the focus lands on its inner line edit, whose parent is the combo
    // box.
    EXPECT_TRUE(focus == dlg->ControlOf(c.id) || (focus && focus->parentWidget() == dlg->ControlOf(c.id))) << c.text;
    // The view's top margin stays at the 20 it held before the refused entry.
    EXPECT_EQ(v.m_nMarginTop, 20) << "nothing reached the view";
    Button(dlg, table::kWordExit)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  services.files.answers.clear();
}

// 取消 in the window's progress dialog stops a long spreadsheet or Word export at any
// point: while the rows are written, and while the workbook is packed (the library's
// one long call, run beside the window). A stopped export over a file leaves it byte
// for byte, one into a new file leaves no file and nothing beside it; the dialog says
// it stopped.
class ExportCancelTest : public ExcelDialogTest {
 protected:
  // Adds a Qt progress port on top of the dialog fixture and restores the old port before the base
  // teardown runs.
  void SetUp() override {
    ExcelDialogTest::SetUp();
    old_port_ = platform::SetProgressPort(&port);
  }
  void TearDown() override {
    platform::SetProgressPort(old_port_);
    ExcelDialogTest::TearDown();
  }
  // Fills rows × 6 cells with point names and distinct decimal numbers, so a long table takes many
  // progress reports.
  void Fill(int rows) {
    CTableView& v = pane.GetView();
    v.NewTable(rows, 6, "长表", true);
    for (int r = 1; r <= rows; ++r) {
      v.SetCellText(r, 1, "P" + std::to_string(r));
      for (int c = 2; c <= 6; ++c) v.SetCellText(r, c, std::to_string(3456000 + r * c) + ".125");
    }
  }
  // Presses 取消 once the progress dialog's bar reaches `permille`, during the next
  // export.
  void CancelAt(int permille) {
    // Resets the record of the last cancel so each export is judged on its own.
    cancelled = false;
    shownAt = 0;
    cancelAt_ = permille;
    if (!timer_) {
      // The timer is made once and parented to the pane, so the pane deletes it.
      timer_ = new QTimer(&pane);
      // It can fire during a synchronous click only while the export lets events run, as its
      // progress reporting must for the cancel to land. It clicks 取消 once, the first time the bar
      // reaches the threshold, and notes the value shown then.
      QObject::connect(timer_, &QTimer::timeout, [this] {
        QProgressDialog* d = port.Dialog();
        if (cancelled || !d || d->value() < cancelAt_) return;
        cancelled = true;
        shownAt = d->value();
        timer_->stop();
        for (QPushButton* b : d->findChildren<QPushButton*>())
          if (b->text() == QString::fromUtf8("取消")) b->click();
      });
    }
    timer_->start(2);
  }
  // Stops a timer left running from an earlier case, so the whole first write finishes.
  void Uncancelled() {
    if (timer_) timer_->stop();
  }
  // The names in the scratch directory, sorted, so leftover files beside the target show up in a
  // comparison.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The 0 passed to the port makes the progress dialog appear at once, so the timer finds it from
  // the first report.
  table_ui::QtProgressPort port{0};  // the dialog at once
  platform::IProgressPort* old_port_ = nullptr;
  bool cancelled = false;
  int shownAt = 0;

 private:
  QTimer* timer_ = nullptr;
  int cancelAt_ = 0;
};

// Each case writes a file whole, then stops an export over it and an export into a new file at the
// given permille of the bar.
TEST_F(ExportCancelTest, CancelLeavesNoFileAndTheOldOneWhole) {
  const struct {
    const char* name;
    const char* file;
    int command;
    int newFileId;
    int cancelAt;  // permille of the bar
    int rows;      // packing takes a few reports of the bar only for a long table
  } cases[] = {
      {"spreadsheet, writing the rows", "t.xlsx", table::ID_EXPORT_EXCEL, CExportExcelDlg::kNewFile, 300, 20000},
      {"spreadsheet, packing the workbook", "t.xlsx", table::ID_EXPORT_EXCEL, CExportExcelDlg::kNewFile, 801, 150000},
      {"word, writing the document", "t.odt", table::ID_EXPORT_WORD, table::kWordNewFile, 500, 20000},
  };
  CTableView& v = pane.GetView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(c.rows);
    const std::string path = (dir / c.file).string(), fresh = (dir / (std::string("new-") + c.file)).string();
    fs::remove(path);
    // Scripts three yes answers for the questions a long table may raise.
    messages.Script({platform::Answer::Yes, platform::Answer::Yes, platform::Answer::Yes});  // long-table questions
    v.OnCommand(c.command);
    Settle();
    QDialog* dlg = c.command == table::ID_EXPORT_EXCEL
                       ? static_cast<QDialog*>(table_ui::ExportDialogsOfQt().ExcelDialogOf(v))
                       : table_ui::ExportDialogsOfQt().WordDialogOf(v);
    ASSERT_TRUE(dlg);
    auto* newFile = qobject_cast<QPushButton*>(c.command == table::ID_EXPORT_EXCEL
                                                   ? static_cast<CExportExcelDlg*>(dlg)->ControlOf(c.newFileId)
                                                   : static_cast<CExportWordSetDlg*>(dlg)->ControlOf(c.newFileId));
    auto status = [&] {
      return c.command == table::ID_EXPORT_EXCEL ? static_cast<CExportExcelDlg*>(dlg)->StatusText()
                                                 : static_cast<CExportWordSetDlg*>(dlg)->StatusText();
    };

    // Written whole first.
    services.files.answers = {path};
    Uncancelled();
    newFile->click();
    // The whole file as first written, compared byte for byte after the stopped export.
    const std::optional<std::string> before = platform::ReadFileBytes(path);
    ASSERT_TRUE(before);

    // Stopped over it: the old file stays as it was.
    v.SetCellText(1, 1, "CHANGED");
    services.files.answers = {path};
    CancelAt(c.cancelAt);
    newFile->click();
    EXPECT_TRUE(cancelled);
    EXPECT_GE(shownAt, c.cancelAt);
    EXPECT_EQ(status(), QString::fromUtf8(table::kExportStopped));
    // Waits for background helpers, so a workbook stopped while packing is dropped before the file
    // is read.
    platform::WaitForHelpers();  // a workbook stopped while packing is dropped by its helper
    EXPECT_TRUE(platform::ReadFileBytes(path) == before) << "the old file changed";

    // Stopped into a new file: there is none, nor anything beside it.
    services.files.answers = {fresh};
    CancelAt(c.cancelAt);
    newFile->click();
    EXPECT_TRUE(cancelled);
    EXPECT_GE(shownAt, c.cancelAt);
    platform::WaitForHelpers();
    EXPECT_FALSE(fs::exists(fresh));
    // Only the first file remains: the stopped export left neither the new file nor any file
    // beside it.
    EXPECT_EQ(Files(), std::vector<std::string>{c.file});
    EXPECT_TRUE(messages.Messages().empty());
    // Closed directly, with no 完成, so nothing is opened between cases.
    dlg->close();
    Settle();
    fs::remove(path);
  }
}

// A view host as the data views have one: a child of the grid widget that owns the view,
// so the view goes before the widget's later children, the open dialog among them.
class ViewOwner : public QObject {
 public:
  explicit ViewOwner(QObject* parent) : QObject(parent), view(new CTableView) {}
  ~ViewOwner() override { delete view; }
  CTableView* view;
};

// Deleting the grid while a dialog is open must also delete that dialog, for both commands, and
// leave the QPointer null.
TEST(ExcelDialogLifeTest, GridClosedWithTheDialogOpen) {
  TestApp();
  platform::FakeMessagePort messages;
  table::IExportDialogs* old = table::SetExportDialogs(&table_ui::ExportDialogsOfQt());
  for (int command : {table::ID_EXPORT_EXCEL, table::ID_EXPORT_WORD}) {
    auto* owner = new ViewOwner(nullptr);
    // The grid needs the view when it is made, so the owner becomes the grid's child only
    // afterwards.
    auto* grid = new CTableWidget(owner->view);
    owner->setParent(grid);
    owner->view->NewTable(1, 1, "表", true);
    grid->show();
    owner->view->OnCommand(command);
    QPointer<QDialog> dlg = command == table::ID_EXPORT_EXCEL
                                ? static_cast<QDialog*>(table_ui::ExportDialogsOfQt().ExcelDialogOf(*owner->view))
                                : table_ui::ExportDialogsOfQt().WordDialogOf(*owner->view);
    ASSERT_TRUE(dlg) << command;
    delete grid;  // the owner, the view, then the dialog
    EXPECT_FALSE(dlg) << command;
  }
  table::SetExportDialogs(old);
}

}  // namespace
