// The traverse view on screen (offscreen): a sample job computed from its input
// table, the result tables grabbed as pictures, a page printed to PDF, and a
// 1,000-row job computed and shown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QImage>
#include <QPixmap>
#include <QPrinter>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <unistd.h>

#include "platform/fake_ports.h"
#include "platform/number.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "table/ui/button_st.h"
#include "table/ui/in_place_edit.h"
#include "table/ui/export_dialogs.h"
#include "table/ui/table_widget.h"
#include "table/ui/ui_scale.h"
#include "table/ui/table_set_dlg.h"
#include "traverse/codes.h"
#include "traverse/file/traverse_section.h"
#include "traverse/ui/cus_table_set_dlg.h"
#include "traverse/ui/fan_set_dlg.h"
#include "traverse/ui/traverse_view.h"
#include "tests/traverse/example_job.h"
#include "tests/traverse/ui/long_traverse.h"

namespace {

// Finds the sample job from this source file's own path: everything before the last "/tests/" is
// taken as the project root, so root/tests/traverse/ui/x.cpp gives root/examples/name. If the path
// holds no "/tests/", rfind gives npos and substr keeps the whole path.
std::string Example(const char* name) {
  std::string here = __FILE__;
  return here.substr(0, here.rfind("/tests/")) + "/examples/" + name;
}

// A failed load is reported with its path, but ASSERT_TRUE in a void helper returns only from
// Load. The calling test keeps running and fails on its own later checks.
void Load(CDxView& view, const std::string& path) { ASSERT_TRUE(traversetest::LoadTraverseJob(view, path)) << path; }

class ViewWidgetTest : public ::testing::Test {
 protected:
  // Runs once for the suite. It creates the QApplication that every widget here needs, unless one
  // already exists. argc and argv are static because QApplication keeps references to them for its
  // whole life.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "view_widget_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    // Scale 9 is the baseline every test starts from. ResultTableFollowsTheInterfaceScale reads it
    // as a 12-pixel font and sets it back after changing it, because the scale outlives a single
    // test.
    SetUiScale(9);
  }
  // A fresh fixture, and so a fresh port, is made for each test. Tests compare Texts() with the
  // texts the code under test showed, so an empty list means no message box came up.
  platform::FakeMessagePort messages;
};

// Counts the dark pixels of a picture (text and grid lines).
int Ink(const QImage& img) {
  // Scans every pixel row by row and counts those whose gray level (0 to 255) is below 100. An
  // empty image gives 0.
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 100) ++n;
  return n;
}

// A host owned as the frame owns it, by its widget, which goes at the end of the
// test: a widget left behind would paint the view its host took with it.
class OwnedHost {
 public:
  // host_ must stay declared before widget_: members are initialized in declaration order, and
  // widget_'s initializer reads host_. The shell is null unless a test passes a recording one.
  explicit OwnedHost(app::IShellServices* shell = nullptr)
      : host_(new traverse_ui::CTraverseViewHost(nullptr, shell)), widget_(host_->Widget()) {}
  traverse_ui::CTraverseViewHost& Host() { return *host_; }
  // The widget shown at a window's size with the input table of a sample job.
  CTableWidget* ShowJob(const char* job = "closed-traverse.qvt") {
    // The same widget that widget_ holds. It is sized and shown before the job is loaded, then the
    // input table "SHUJUSHURU" is put on screen.
    CTableWidget* w = host_->Widget();
    w->resize(1400, 800);
    w->show();
    Load(host_->View(), Example(job));
    host_->View().ShowTable("SHUJUSHURU");
    return w;
  }

 private:
  // Not deleted here. It goes when widget_ deletes the widget it is a child of.
  traverse_ui::CTraverseViewHost* host_;  // a child of the widget
  // Reset at the end of the test's scope, which takes the host, and so the view, down with it.
  std::unique_ptr<CTableWidget> widget_;
};

}  // namespace

TEST_F(ViewWidgetTest, ClosedTraverseComputesAndPrints) {
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  CDxView& view = host.View();
  EXPECT_EQ(view.GetTitle(), "闭、附合导线数据输入");
  // Computing leaves the plane table "PMJSH" on show. It must do so without any message, which the
  // next assertion checks.
  view.OnCommand(table::ID_COMPUTE);
  ASSERT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  EXPECT_EQ(view.TableCode, "PMJSH");
  // grab() paints the widget into a pixmap, offscreen too. More than 2000 dark pixels means text
  // and grid lines were drawn. The PNG lands in the working directory for inspection.
  QImage plane = w->grab().toImage();
  plane.save("traverse_plane_table.png");
  EXPECT_GT(Ink(plane), 2000);
  std::printf("plane remark: %s | %s\n", view.GetSignatureText(1).c_str(), view.GetSignatureText(2).c_str());

  view.ShowTable("JINGDU");
  EXPECT_EQ(view.GetTitle(), "精度评定表");
  QImage precision = w->grab().toImage();
  precision.save("traverse_precision_table.png");
  std::printf("precision remark: %s\n", view.GetSignatureText(1).c_str());

  view.ShowTable("GCHJSH");
  w->grab().toImage().save("traverse_height_table.png");
  std::printf("height remark: %s | %s\n", view.GetSignatureText(1).c_str(), view.GetSignatureText(2).c_str());

  // The plane table is shown again, so it is the table PrintTo sends to the PDF printer.
  view.ShowTable("PMJSH");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName("traverse_plane_table.pdf");
  host.PrintTo(printer);
  // Only checks that the PDF exists and is larger than 1000 bytes; its text is not read here.
  auto pdf = platform::ReadFileBytes("traverse_plane_table.pdf");
  ASSERT_TRUE(pdf.has_value());
  EXPECT_GT(pdf->size(), 1000u);
}

// The functional half of the long job; its time is measured in bench/traverse.
TEST_F(ViewWidgetTest, ThousandRowJobComputesAndShows) {
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  host.Widget()->resize(1400, 800);
  CDxView& view = host.View();
  const int n = 1000;
  // The generated job must land as 1000 input rows before computing, which the row count check
  // confirms.
  traversetest::FillLongTraverse(view, n);
  view.ShowTable("SHUJUSHURU");
  ASSERT_EQ(view.GetRowCount(), n);
  view.OnCommand(table::ID_COMPUTE);  // compute, then the plane table is built
  ASSERT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  ASSERT_EQ(view.TableCode, "PMJSH");
  view.ShowTable("JINGDU");
  EXPECT_EQ(view.TableCode, "JINGDU");
  // The computed job is written back as section lines and encoded in GBK. has_value() requires the
  // encoding to succeed for all 1000 rows.
  traverse::TraverseSectionData d;
  view.GetSectionData(d);
  auto bytes = platform::EncodeGbkLines(traverse::WriteTraverseSectionLines(d));
  ASSERT_TRUE(bytes.has_value());
}

TEST_F(ViewWidgetTest, SchemeDialogMirrorsTheFormModel) {
  // Default scheme values with an unknown count of 3. The dialog edits this form, and Form() reads
  // it back after TryAccept.
  traverse::CSchemeForm form(traverse::SchemeValues(), 3);
  CFAnSetDlg dlg(form);
  auto* type = qobject_cast<QComboBox*>(dlg.Control(traverse::kCtlTraverseType));
  ASSERT_NE(type, nullptr);
  EXPECT_TRUE(dlg.Control(traverse::kCtlReduce)->isEnabled());
  type->setCurrentIndex(4);  // 坐标导线
  EXPECT_FALSE(dlg.Control(traverse::kCtlReduce)->isEnabled());
  EXPECT_TRUE(dlg.Control(traverse::kCtlDistribution0)->isEnabled());
  EXPECT_EQ(qobject_cast<QComboBox*>(dlg.Control(traverse::kCtlHeightRoute))->currentIndex(), 1);
  type->setCurrentIndex(0);
  // Both distance errors at 0 are refused with a message that ends in "\r\n". The dialog stays
  // open and the form keeps its old values.
  qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlDistA))->setText("0");
  qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlDistB))->setText("0");
  EXPECT_FALSE(dlg.TryAccept());
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "测距中误差应不小于0.001mm\r\n");
  // A prior side error the weighting could not use is refused here, not at 计算.
  qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlDistA))->setText("0.0000001");
  qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlDistB))->setText("0.0000001");
  EXPECT_FALSE(dlg.TryAccept());
  ASSERT_EQ(messages.Texts().size(), 2u);
  EXPECT_EQ(messages.Texts()[1], "测距中误差应不小于0.001mm\r\n");
  qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlDistA))->setText("0");
  // A = 0 with B = 2 passes, which shows that one of the pair may be zero. B is stored as 2.0 and
  // the unknown count is untouched.
  qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlDistB))->setText("2");
  EXPECT_TRUE(dlg.TryAccept());
  EXPECT_DOUBLE_EQ(dlg.Form().values.m_dDistB, 2.0);
  EXPECT_EQ(dlg.Form().unknownCount, 3);
}

// A click elsewhere in the dialog redraws its fields from the form: a field holding
// text that is not one number keeps that text, and OK refuses it, instead of showing
// and taking its first digits (or 0). Whole-number fields take whole numbers only.
TEST_F(ViewWidgetTest, SchemeDialogNeverTakesTheFirstDigitsOfAField) {
  const struct {
    int id;
    const char* text;
    const char* message;
  } cases[] = {
      {traverse::kCtlDistA, "2.5x", "请输入一个数字。"},
      {traverse::kCtlDistB, "", "请输入一个数字。"},
      {traverse::kCtlAngleRms, "abc", "请输入一个数字。"},
      {traverse::kCtlAngleRms, "1e309", "请输入一个数字。"},
      {traverse::kCtlUnknownCount, "2.5", "请输入一个整数。"},
      {traverse::kCtlUnknownCount, "4x", "请输入一个整数。"},
      {traverse::kCtlRelClosureLimit, "1e4", "请输入一个整数。"},
  };
  // Each case gets cleared messages and a new form and dialog, so the single message expected
  // belongs to that case alone.
  for (const auto& c : cases) {
    messages.Clear();
    traverse::CSchemeForm form(traverse::SchemeValues(), 3);
    CFAnSetDlg dlg(form);
    auto* edit = qobject_cast<QLineEdit*>(dlg.Control(c.id));
    auto* reduce = qobject_cast<QCheckBox*>(dlg.Control(traverse::kCtlReduce));
    ASSERT_TRUE(edit && reduce && reduce->isEnabled());
    edit->setText(QString::fromUtf8(c.text));
    // Clicking the reduce box makes the dialog redraw its fields from the form. The edit must
    // still hold the raw text ("2.5x" stays "2.5x", not "2.5"). "1e309" overflows a double, and
    // "1e4" is not written as a whole number, so both are refused.
    reduce->click();
    EXPECT_EQ(edit->text().toStdString(), c.text) << c.id;
    EXPECT_FALSE(dlg.TryAccept()) << c.id << " " << c.text;
    ASSERT_EQ(messages.Texts().size(), 1u) << c.id << " " << c.text;
    EXPECT_EQ(messages.Texts()[0], c.message);
    // A refused field leaves the form as built: the unknown count is still 3.
    EXPECT_EQ(dlg.Form().unknownCount, 3);
  }
}

TEST_F(ViewWidgetTest, ResultTableFollowsTheInterfaceScale) {
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  CDxView& view = host.View();
  view.OnCommand(table::ID_COMPUTE);
  ASSERT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  (void)w->grab();
  const int smallRow = view.GetCellRect(2, 1).Height();
  SetUiScale(18);  // 24-pixel characters at 96 dpi
  host.ApplyUiScale();
  (void)w->grab();
  EXPECT_EQ(view.GetFontHeight(), 24);
  // The row must grow by more than half: a 20-pixel row at scale 9 must exceed 30 pixels at scale
  // 18.
  EXPECT_GT(view.GetCellRect(2, 1).Height(), smallRow * 3 / 2) << "rows grow with the characters";
  view.ShowTable("SHUJUSHURU");
  EXPECT_EQ(view.GetFontHeight(), 24) << "switching tables keeps the scale";
  // Restores the suite's baseline. Later tests assume scale 9 and font height 12.
  SetUiScale(9);
  host.ApplyUiScale();
  EXPECT_EQ(view.GetFontHeight(), 12);
}

// The bar's buttons are the view's own commands: none falls through unhandled, and
// none answers that it is missing.
TEST_F(ViewWidgetTest, BarButtonsAreTheViewsOwnCommands) {
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  std::vector<int> unhandled;
  // Records every command id the widget could not route to the view. Any entry fails the test, and
  // the first one is printed.
  QObject::connect(w, &CTableWidget::commandUnhandled, [&](int id) { unhandled.push_back(id); });
  host.View().OnCommand(table::ID_COMPUTE);
  // Both bar buttons are clicked on a computed job, so compute runs a second time. Neither click
  // may fall through or show a message.
  for (int id : {table::ID_COMPUTE, table::ID_EXPORT_CAD}) {
    CButtonST* b = w->Button(id);
    ASSERT_NE(b, nullptr) << id;
    b->click();
  }
  EXPECT_TRUE(unhandled.empty()) << unhandled[0];
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
}

TEST_F(ViewWidgetTest, WordOpensItsDialogBesideTheResults) {
  // Installs the Qt export dialogs and keeps the previous ones, which are put back as the test's
  // last step.
  table::IExportDialogs* old = table::SetExportDialogs(&table_ui::ExportDialogsOfQt());
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  host.View().OnCommand(table::ID_COMPUTE);
  w->Button(table::ID_EXPORT_WORD)->click();
  // A QPointer turns null once its dialog is deleted, which is how the test sees whether the
  // dialog is gone.
  QPointer<CExportWordSetDlg> dlg = table_ui::ExportDialogsOfQt().WordDialogOf(host.View());
  ASSERT_TRUE(dlg);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  dlg->OnExit();
  // OnExit is expected to delete the dialog through a deferred delete. Dispatching DeferredDelete
  // events carries that out now, so the pointer reads null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg);
  table::SetExportDialogs(old);
}

TEST_F(ViewWidgetTest, ANewJobClosesTheWordDialogOfThePreviousOne) {
  table::IExportDialogs* old = table::SetExportDialogs(&table_ui::ExportDialogsOfQt());
  // In-memory services: the next file dialog answers with services.files.answers, and anything
  // opened on the desktop is recorded in desktop.opened.
  platform::ScopedMemoryServices services;
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  host.View().OnCommand(table::ID_COMPUTE);
  w->Button(table::ID_EXPORT_WORD)->click();
  QPointer<CExportWordSetDlg> dlg = table_ui::ExportDialogsOfQt().WordDialogOf(host.View());
  ASSERT_TRUE(dlg);
  // The process id in the file name keeps runs started at the same time from sharing one file.
  const std::string path = (std::filesystem::temp_directory_path() / ("quintar-reset-" + std::to_string(::getpid()) + ".odt")).string();
  services.files.answers = {path};
  // Export answers the save dialog with `path`. The view's Word session must then record that
  // path, which ResetScheme below is expected to clear.
  ASSERT_TRUE(dlg->Export(false));
  ASSERT_EQ(host.View().WordSession().path, path);

  host.View().ResetScheme();  // what File→Open and File→New do first
  // Flushes deferred deletes, so a dialog that ResetScheme scheduled for deletion is gone before
  // the QPointer is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(dlg) << "the dialog with the previous job's file and paper is gone";
  EXPECT_TRUE(host.View().WordSession().path.empty());
  EXPECT_TRUE(services.desktop.opened.empty()) << "closing opens nothing";
  std::filesystem::remove(path);
  table::SetExportDialogs(old);
}

// The shell as the frame hands it to the view factory, recording what the view asks.
struct RecordingShell final : app::IShellServices {
  // Every shell call the view makes, in order, as short strings that the tests compare.
  std::vector<std::string> calls;
  CDxView* view = nullptr;
  int selected = 0;
  bool SelectNavItem(int section, int code) override {
    calls.push_back("select " + std::to_string(section) + " " + std::to_string(code));
    // Selecting item 20 shows the plane table, as the navigation pane would. The view's table code
    // then reads "PMJSH".
    if (code == 20 && view) view->ShowTable("PMJSH");  // the pane dispatches the item
    return true;
  }
  int SelectedNavCode(int) const override { return selected; }
  // Any nonzero selected code counts as a leaf. With the default 0, nothing is selected.
  bool SelectedNavIsLeaf(int) const override { return selected != 0; }
  void RebuildNavTree(int section) override { calls.push_back("rebuild " + std::to_string(section)); }
  void ClearNavSelection(int section) override { calls.push_back("clear " + std::to_string(section)); }
  // Section 1 is recorded as "custom forms"; any other section is recorded as "caret" plus its
  // number.
  void RestNavCaret(int section) override { calls.push_back(section == 1 ? "custom forms" : "caret " + std::to_string(section)); }
  bool SelectHelpItem(const std::string& text) override {
    calls.push_back("help " + text);
    return true;
  }
  bool IsDocumentModified() const override { return false; }
  void SetDocumentModified() override { calls.push_back("modified"); }
  void SwitchView(int id) override { calls.push_back("switch " + std::to_string(id)); }
  void ShowDrawing() override { calls.push_back("drawing"); }
  void RenameNavItem(int section, int code, const std::string& text) override {
    // Only section 1 is recorded. Its code is turned into an index by subtracting kNavCustomFirst,
    // so the first custom table is logged as "rename 0 <name>".
    if (section == 1) calls.push_back("rename " + std::to_string(code - traverse::kNavCustomFirst) + " " + text);
  }
};

TEST_F(ViewWidgetTest, TheViewReachesTheShellThroughItsServices) {
  RecordingShell shell;
  OwnedHost owned(&shell);
  traverse_ui::CTraverseViewHost& host = owned.Host();
  // Set after the host exists, so SelectNavItem can show the plane table on the real view.
  shell.view = &host.View();
  Load(host.View(), Example("closed-traverse.qvt"));
  host.View().ShowTable("SHUJUSHURU");
  // Cleared after loading, so the first recorded call is one made by compute.
  shell.calls.clear();
  host.View().OnCommand(table::ID_COMPUTE);
  // After computing, the plane item of the adjustment tree is selected (nothing was).
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(shell.calls.front(), "select 1 20");
  EXPECT_EQ(host.View().TableCode, "PMJSH");
  // A result leaf the user had selected is selected again instead.
  shell.calls.clear();
  // Code 31 is nonzero, so it counts as a selected leaf. Compute must then select 31 instead of
  // the plane item 20.
  shell.selected = 31;
  host.View().OnCommand(table::ID_COMPUTE);
  ASSERT_FALSE(shell.calls.empty());
  EXPECT_EQ(shell.calls.front(), "select 1 31");
}

namespace {

// Returns the first push button whose text matches the UTF-8 text exactly, or nullptr if none
// does.
QPushButton* ButtonOf(QWidget& d, const char* text) {
  for (QPushButton* b : d.findChildren<QPushButton*>())
    if (b->text() == QString::fromUtf8(text)) return b;
  return nullptr;
}

// Answers the next modal dialog of type D once it is up.
template <class D>
void AnswerDialog(std::function<void(D&)> answer) {
  // The zero-delay timer only fires once the event loop runs, which is inside the modal dialog's
  // own loop. So AnswerDialog must be called before the click that opens the dialog. A failed
  // ASSERT_NE returns only from the lambda.
  QTimer::singleShot(0, [answer] {
    auto* dlg = qobject_cast<D*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    answer(*dlg);
  });
}

// The texts of the column with this code, rows 1..n.
std::vector<std::string> ColumnTexts(const CDxView& v, const std::string& code) {
  // Every column carrying the code adds its cells, row 1 to GetRowCount(), skipping empty ones. A
  // code found in no column gives an empty list.
  std::vector<std::string> out;
  for (int c = 1; c <= v.GetColCount(); ++c)
    if (v.GetColumnCode(c) == code)
      for (int r = 1; r <= v.GetRowCount(); ++r)
        if (!v.CellText(r, c).empty()) out.push_back(v.CellText(r, c));
  return out;
}

}  // namespace

TEST_F(ViewWidgetTest, SettingsDialogChangesTheAdjustmentTablesDecimals) {
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  CDxView& view = host.View();
  view.OnCommand(table::ID_COMPUTE);
  ASSERT_EQ(view.TableCode, "PMJSH");
  const std::vector<std::string> x = ColumnTexts(view, "X");
  ASSERT_FALSE(x.empty());
  // size minus the position of '.' counts the point and the digits after it. "3456.123" has size 8
  // with '.' at 4, giving 4, that is three decimals.
  EXPECT_EQ(x.back().size() - x.back().find('.'), 4u) << x.back();
  AnswerDialog<CTableSetDlg>([](CTableSetDlg& d) {
    qobject_cast<QLineEdit*>(d.Control(table::kSetAngleDecimals))->setText("3");  // refused: 0-2
    // The angle field holds 3, outside 0 to 2. OK is refused, one message is shown, and the dialog
    // stays up for the second answer.
    ButtonOf(d, "确定")->click();
    ASSERT_TRUE(d.isVisible());
    qobject_cast<QLineEdit*>(d.Control(table::kSetAngleDecimals))->setText("1");
    qobject_cast<QLineEdit*>(d.Control(table::kSetCoordDecimals))->setText("4");
    ButtonOf(d, "确定")->click();
  });
  w->Button(table::ID_TABLE_SETTINGS)->click();
  // Exactly one message, the one from the refused 3; the accepted settings add none.
  ASSERT_EQ(messages.Texts(), (std::vector<std::string>{"请输入一个介于 0 和 2 之间的整数。"}));
  EXPECT_EQ(view.TableCode, "PMJSH");
  const std::vector<std::string> x4 = ColumnTexts(view, "X");
  ASSERT_EQ(x4.size(), x.size());
  // Five now means four decimals, and the table is still the plane table.
  EXPECT_EQ(x4.back().size() - x4.back().find('.'), 5u) << x4.back();
  // The same coordinate at three and at four decimals differs by at most half of 0.001 plus
  // rounding, so 0.00051 suffices.
  EXPECT_NEAR(platform::ParseDouble(x4.back()), platform::ParseDouble(x.back()), 0.00051) << "the same point";
  w->grab().toImage().save("traverse_plane_table_4_decimals.png");
}

TEST_F(ViewWidgetTest, CustomTableDefinedThroughItsDialogAndSaved) {
  // Removed before and after, so a table.cus left by an earlier run cannot change the file read
  // below.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quintar-custable-widget";
  std::filesystem::remove_all(dir);
  RecordingShell shell;
  OwnedHost owned(&shell);
  traverse_ui::CTraverseViewHost& host = owned.Host();
  shell.view = &host.View();
  CDxView& view = host.View();
  // The second folder receives the saved definition, which is read back as dir/table.cus. It is
  // given with a trailing slash.
  view.SetCustomTableFolders("", dir.string() + "/");
  host.Widget()->resize(1400, 800);
  host.Widget()->show();
  Load(view, Example("closed-traverse.qvt"));
  view.ShowTable("SHUJUSHURU");
  view.OnCommand(table::ID_COMPUTE);
  shell.calls.clear();
  AnswerDialog<CCusTableSetDlg>([](CCusTableSetDlg& d) {
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("自定义表格"));
    // OK with no name is refused with a message, and the dialog must still be visible.
    ButtonOf(d, "确定")->click();  // no name yet: refused
    ASSERT_TRUE(d.isVisible());
    d.NameEdit()->setText(QString::fromUtf8("坐标与边长"));
    d.Choice(0)->setChecked(true);   // 坐标XY
    d.Choice(13)->setChecked(true);  // 观测边长
    ButtonOf(d, "确定")->click();
  });
  view.ShowTable("CUSTABLE0");
  // The empty-name refusal is the only message. The saved table is then shown under the name that
  // was typed.
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"表格名称不能为空！"}));
  EXPECT_EQ(view.GetTitle(), "坐标与边长");
  EXPECT_EQ(view.GetColCount(), 4);
  EXPECT_TRUE(view.GetColumnStagger(4));
  EXPECT_NE(std::find(shell.calls.begin(), shell.calls.end(), "rename 0 坐标与边长"), shell.calls.end());
  EXPECT_EQ(host.CustomTableName(0), "坐标与边长");
  auto bytes = platform::ReadFileBytes((dir / "table.cus").string());
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(platform::SplitGbkLines(*bytes).at(1), "X,Y,QBCHLOW,");
  host.Widget()->grab().toImage().save("traverse_custom_table.png");
  std::filesystem::remove_all(dir);
}

// The greyed ellipsoid fields show the figures of the chosen system; the custom
// values are shown for "自定义" and kept whatever preset is chosen in between.
TEST_F(ViewWidgetTest, SchemeDialogShowsTheChosenEllipsoid) {
  traverse::SchemeValues v;
  v.m_bReduce = 1;
  v.m_nEllipsoid = 2;  // 西安80
  v.m_dEllipA = 6378200.5;
  v.m_dEllipInvF = 298.25;
  traverse::CSchemeForm form(v, 3);
  CFAnSetDlg dlg(form);
  auto* list = qobject_cast<QComboBox*>(dlg.Control(traverse::kCtlEllipsoid));
  auto* a = qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlEllipA));
  auto* invF = qobject_cast<QLineEdit*>(dlg.Control(traverse::kCtlEllipInvF));
  ASSERT_TRUE(list && a && invF);
  const struct {
    int index;
    double a, invF;
  } cases[] = {{2, 6378140, 298.257},     {1, 6378245, 298.3},          {0, 6378200.5, 298.25},
               {3, 6378137, 298.257223563}, {4, 6378137, 298.257222101}, {0, 6378200.5, 298.25}};
  for (const auto& c : cases) {
    list->setCurrentIndex(c.index);
    EXPECT_DOUBLE_EQ(platform::ParseDouble(a->text().toStdString()), c.a) << c.index;
    EXPECT_DOUBLE_EQ(platform::ParseDouble(invF->text().toStdString()), c.invF) << c.index;
    EXPECT_EQ(a->isEnabled(), c.index == 0);
  }
  // Accepting on preset 2 stores index 2, yet the form keeps the custom figures, not the preset's.
  list->setCurrentIndex(2);
  EXPECT_TRUE(dlg.TryAccept());
  EXPECT_EQ(dlg.Form().values.m_nEllipsoid, 2);
  EXPECT_DOUBLE_EQ(dlg.Form().values.m_dEllipA, 6378200.5);
  EXPECT_DOUBLE_EQ(dlg.Form().values.m_dEllipInvF, 298.25);
}

namespace {

// Edits input cell (row, col) as the user does: a click selects it, a second click
// opens its editor; `typed` replaces the text and Enter ends, or, when it is empty,
// Esc empties the cell.
void EditCell(CTableWidget* w, CDxView& view, int row, int col, const char* typed) {
  (void)w->grab();
  // The rect comes from the last paint, so the grab above lays out the table first. An empty rect
  // means the cell is not on screen.
  const table::Rect r = view.GetCellRect(row, col);
  ASSERT_FALSE(r.IsEmpty());
  const QPoint centre(r.left + r.Width() / 2, r.top + r.Height() / 2);
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
  // The first click may only select the cell; a second click on the same centre opens the editor.
  if (!w->Edit()->isVisible()) QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
  ASSERT_TRUE(w->Edit()->isVisible());
  if (*typed) {
    w->Edit()->setText(QString::fromUtf8(typed));
    QTest::keyClick(w->Edit(), Qt::Key_Return);
  } else {
    QTest::keyClick(w->Edit(), Qt::Key_Escape);
  }
  // Lets queued events run, so the edit is applied to the cell before the caller reads it.
  QApplication::processEvents();
}

}  // namespace

// The undo history lives with the input table: building it again (表格 → 确定, another
// table shown and this one again) keeps every earlier edit undoable.
TEST_F(ViewWidgetTest, RebuildingTheInputTableKeepsItsUndoHistory) {
  struct Case {
    const char* job;
    // col 0 stands for the last column, resolved per job through GetColCount().
    int row, col;  // col 0: the last column (备注)
    const char* typed;
    std::function<void(CTableWidget*, CDxView&)> rebuild;
  } cases[] = {
      {"closed-traverse.qvt", 3, 2, "",
       [](CTableWidget* w, CDxView&) {
         AnswerDialog<CTableSetDlg>([](CTableSetDlg& d) { ButtonOf(d, "确定")->click(); });
         w->Button(table::ID_TABLE_SETTINGS)->click();
       }},
      {"levelling.qvt", 2, 0, "检查点",
       [](CTableWidget* w, CDxView& v) {
         w->Button(table::ID_COMPUTE)->click();
         ASSERT_EQ(v.GetTitle(), "水准测量记录计算表");
         v.ShowTable("SHUJUSHURU");
       }},
      {"closed-traverse.qvt", 2, 0, "检查点",
       [](CTableWidget* w, CDxView& v) {
         w->Button(table::ID_COMPUTE)->click();
         ASSERT_EQ(v.TableCode, "PMJSH");
         v.ShowTable("JINGDU");
         v.ShowTable("SHUJUSHURU");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.job);
    OwnedHost owned;
    traverse_ui::CTraverseViewHost& host = owned.Host();
    CTableWidget* w = owned.ShowJob(c.job);
    CDxView& view = host.View();
    // In a job with 8 columns, col 0 becomes 8.
    const int col = c.col ? c.col : view.GetColCount();
    const std::string before = view.GetCellText(c.row, col);
    // The typed text must differ from the cell's text, or the edit and its undo could not be told
    // apart.
    ASSERT_NE(before, c.typed);
    EditCell(w, view, c.row, col, c.typed);
    ASSERT_EQ(view.GetCellText(c.row, col), c.typed);
    // Undo must already be enabled after the edit, before any rebuild.
    ASSERT_TRUE(w->Button(table::ID_UNDO)->isEnabled());

    c.rebuild(w, view);
    // Each rebuild ends with the input table on show, so the same cell is checked again.
    ASSERT_EQ(view.TableCode, "SHUJUSHURU");
    (void)w->grab();
    EXPECT_EQ(view.GetCellText(c.row, col), c.typed) << "the edit stays";
    ASSERT_TRUE(w->Button(table::ID_UNDO)->isEnabled());
    // One undo brings back the text from before the edit, and one redo puts the edit back. The
    // history survived the rebuild.
    w->Button(table::ID_UNDO)->click();
    EXPECT_EQ(view.GetCellText(c.row, col), before) << "and can be undone";
    EXPECT_TRUE(w->Button(table::ID_REDO)->isEnabled());
    w->Button(table::ID_REDO)->click();
    EXPECT_EQ(view.GetCellText(c.row, col), c.typed);
  }
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
}

// A new job, or another traverse type, starts a history of its own.
TEST_F(ViewWidgetTest, ANewJobStartsItsOwnUndoHistory) {
  OwnedHost owned;
  traverse_ui::CTraverseViewHost& host = owned.Host();
  CTableWidget* w = owned.ShowJob();
  CDxView& view = host.View();
  // Esc empties cell (3, 2), which makes undo available before the job is loaded again.
  EditCell(w, view, 3, 2, "");
  view.ShowTable("KZD");
  Load(view, Example("closed-traverse.qvt"));
  view.ShowTable("SHUJUSHURU");
  (void)w->grab();
  // After reloading, undo is disabled, and the cell the edit had emptied holds the job's text
  // again.
  EXPECT_FALSE(w->Button(table::ID_UNDO)->isEnabled());
  EXPECT_FALSE(view.GetCellText(3, 2).empty());
}
