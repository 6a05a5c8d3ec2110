// The program driven from the keyboard alone (offscreen): the views' bar buttons
// through the 操作 menu and their keys, the sections through Ctrl+1..4, the Edit
// menu over a grid's selection, and a walk through the result tables of a job that
// cannot be computed, which must not stop at a box on every item.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <memory>
#include <string>

#include "app/ui/cvorn_app.h"
#include "app/ui/main_frame.h"
#include "app/ui/nav_pane.h"
#include "drawing/ui/draw_view_plug.h"
#include "drawing/ui/draw_widget.h"
#include "platform/commands.h"
#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "records/ui/records_view.h"
#include "table/ui/button_st.h"
#include "table/ui/table_widget.h"
#include "tests/app/shown_program.h"
#include "tests/app/whole_program.h"
#include "tools/ui/tools_view.h"
#include "traverse/ui/fan_set_dlg.h"
#include "traverse/ui/traverse_view.h"
#include "traverse/view/dx_view.h"

namespace {

QApplication& App() { return program_test::ScaledApp("app_keyboard_test"); }

QString U(const char* s) { return QString::fromUtf8(s); }

class KeyboardTest : public program_test::ShownProgramTest {
 protected:
  void SetUp() override {
    App();
    Show(QUINTAR_SOURCE_DIR "/examples/closed-traverse.qvt");
  }
  CDxView& Traverse() const { return dynamic_cast<CDxView&>(*grid->View()); }
  // A key where the keyboard is, as the window system delivers it.
  static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, Qt::Key(key), mods);
    Settle();
  }
  QMenu* MenuTitled(const char* title) const {
    for (QAction* a : frame->menuBar()->actions())
      if (a->menu() && a->text() == U(title)) return a->menu();
    return nullptr;
  }
  // The menu as it opens: its entries brought up to date.
  static std::map<QString, bool> Open(QMenu* menu) {
    QMetaObject::invokeMethod(menu, "aboutToShow");
    std::map<QString, bool> entries;
    for (QAction* a : menu->actions())
      if (!a->isSeparator()) entries[a->text()] = a->isEnabled();
    return entries;
  }
};

using program_test::DialogCatcher;

TEST_F(KeyboardTest, TheCommandMenuListsTheViewsButtonsWithTheirKeys) {
  Click(Item("数据输入"));
  QMenu* menu = frame->CommandMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title(), U("操作(&O)"));
  // In bar order; what the bar greys out is grey here too.
  std::vector<std::pair<QString, bool>> entries;
  QMetaObject::invokeMethod(menu, "aboutToShow");
  for (QAction* a : menu->actions()) entries.emplace_back(a->text(), a->isEnabled());
  const std::vector<std::pair<QString, bool>> expected = {
      {U("方案(&F)\tF4"), true},           {U("表格(&B)\tCtrl+T"), true},       {U("读取(&R)\tCtrl+R"), true},
      {U("计算(&J)\tF9"), true},           {U("自定义(&Z)\tCtrl+U"), false},    {U("控制点(&K)\tCtrl+K"), true},
      {U("文本(&T)\tCtrl+Shift+T"), true}, {U("WORD(&W)\tCtrl+Shift+W"), true}, {U("EXCEL(&E)\tCtrl+Shift+E"), true},
      {U("CAD(&C)\tCtrl+Shift+G"), true},  {U("撤消(&U)\tCtrl+Z"), false},      {U("恢复(&Y)\tCtrl+Y"), false},
  };
  EXPECT_EQ(entries, expected);
  // The buttons' tips name the same keys.
  for (CButtonST* b : grid->BarButtons()) {
    const std::map<QString, QString> keys = {{U("计算"), U("快捷键F9")}, {U("方案"), U("快捷键F4")}, {U("撤消"), U("Ctrl+Z")}};
    const auto k = keys.find(b->text());
    if (k == keys.end()) continue;
    EXPECT_EQ(b->toolTip().count(k->second), 1) << b->toolTip().toStdString();
  }
  auto* draw = qobject_cast<drawing_ui::CDrawWidget*>(frame->View(app::kDrawViewId));
  ASSERT_NE(draw, nullptr);
  EXPECT_TRUE(draw->ToolButton(drawing::kToolZoomAll)->toolTip().contains(U("Ctrl+0")));
}

TEST_F(KeyboardTest, KeysOpenTheSchemeAndCompute) {
  Click(Item("数据输入"));
  Key(Qt::Key_Return);  // into the input table
  ASSERT_TRUE(grid->hasFocus() || grid->isAncestorOf(QApplication::focusWidget()));
  ASSERT_EQ(Traverse().m_bComputed, 0);
  {
    DialogCatcher<CFAnSetDlg> scheme;
    Key(Qt::Key_F4);
    EXPECT_EQ(scheme.seen, 1);
  }
  // The same through the menu entry, with the keyboard still in the tree.
  tree->setFocus();
  {
    DialogCatcher<CFAnSetDlg> scheme;
    QMetaObject::invokeMethod(frame->CommandMenu(), "aboutToShow");
    for (QAction* a : frame->CommandMenu()->actions())
      if (a->text().startsWith(U("方案"))) a->trigger();
    EXPECT_EQ(scheme.seen, 1);
  }
  // Cancel leaves the table as a cancelled scheme does; back to the input table.
  QApplication::setActiveWindow(frame);
  Click(Item("数据输入"));
  grid->setFocus();
  Settle();
  ASSERT_EQ(Traverse().TableCode, "SHUJUSHURU");

  Key(Qt::Key_F9);
  EXPECT_EQ(Traverse().m_bComputed, 1);
  EXPECT_EQ(Traverse().TableCode, "PMJSH");
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];

  // A key whose button the view has not got (the drawing's 全显 on a table) only beeps.
  const int beeps = messages.Beeps();
  Key(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(messages.Beeps(), beeps + 1);
}

TEST_F(KeyboardTest, NoTwoCommandsShareAKey) {
  // The frame's own shortcuts and those of its menus (two actions on one key in a
  // window make the key do nothing at all).
  const QList<QAction*> own = frame->actions();
  std::vector<QAction*> actions(own.begin(), own.end());
  std::vector<QMenu*> menus;
  for (QAction* a : frame->menuBar()->actions())
    if (a->menu()) menus.push_back(a->menu());
  while (!menus.empty()) {
    QMenu* m = menus.back();
    menus.pop_back();
    QMetaObject::invokeMethod(m, "aboutToShow");
    for (QAction* a : m->actions()) {
      if (a->menu()) menus.push_back(a->menu());
      else actions.push_back(a);
    }
  }
  std::map<QString, QString> owner;
  for (QAction* a : actions) {
    for (const QKeySequence& k : a->shortcuts()) {
      const QString key = k.toString(QKeySequence::PortableText);
      const auto [it, fresh] = owner.emplace(key, a->text() + a->objectName());
      EXPECT_TRUE(fresh) << key.toStdString() << ": " << it->second.toStdString() << " and "
                         << (a->text() + a->objectName()).toStdString();
    }
  }
  // The grid keeps its own keys: none of them is a frame shortcut.
  for (const char* k : {"Ctrl+A", "Ctrl+C", "Ctrl+D", "Ctrl+I", "Ctrl+V", "Ctrl+X", "Ctrl+Shift+C", "Ctrl+Shift+D"})
    EXPECT_EQ(owner.count(U(k)), 0u) << k;
}

TEST_F(KeyboardTest, SectionKeysOpenTheSectionAndItsTree) {
  const struct {
    int key;
    int section;
    int view;
  } steps[] = {
      {Qt::Key_3, 2, app::kToolsViewId},
      {Qt::Key_1, 0, app::kRecordsViewId},
      {Qt::Key_4, 3, app::kHelpViewId},
      {Qt::Key_2, 1, app::kTraverseViewId},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.section);
    Key(s.key, Qt::ControlModifier);
    EXPECT_EQ(frame->Nav().CurrentSection(), s.section);
    EXPECT_EQ(frame->RightViewId(), s.view);
    EXPECT_EQ(QApplication::focusWidget(), frame->NavPaneWidget()->Tree(s.section));
  }
}

TEST_F(KeyboardTest, WalkingResultTablesOfAJobWithoutObservationsSaysItWithoutABox) {
  // The sample job with its point names only: nothing to compute.
  QFile sample(QStringLiteral(QUINTAR_SOURCE_DIR "/examples/closed-traverse.qvt"));
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  const QByteArray begin = QByteArray::fromStdString(*platform::Utf8ToGbk("[数据]"));
  const QByteArray end = QByteArray::fromStdString(*platform::Utf8ToGbk("[数据结束]"));
  QByteArray job;
  bool rows = false;
  for (QByteArray line : sample.readAll().split('\n')) {
    if (line.startsWith(end)) rows = false;
    if (rows) line = line.left(line.indexOf(',')) + ",,,,,,,,,,,,,,\r";
    if (line.startsWith(begin)) rows = true;
    job += line + '\n';
  }
  job.chop(1);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QFile names(dir.filePath(QStringLiteral("names.qvt")));
  ASSERT_TRUE(names.open(QIODevice::WriteOnly));
  names.write(job);
  names.close();
  ASSERT_TRUE(frame->OnFileOpen(names.fileName().toStdString()));
  Settle();
  ASSERT_EQ(Traverse().TableCode, "SHUJUSHURU");
  ASSERT_EQ(Traverse().GetRowCount(), 9);
  tree->setFocus();
  Settle();
  ASSERT_EQ(tree->currentItem()->text(0), U("数据输入"));
  for (const char* item : {"平面计算表", "高程计算表", "控制点成果表", "平差成果表", "精度评定", "观测值检验表"}) {
    SCOPED_TRACE(item);
    Key(Qt::Key_Down);
    EXPECT_EQ(tree->currentItem()->text(0), U(item));
    EXPECT_EQ(QApplication::focusWidget(), tree);
  }
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  ASSERT_FALSE(messages.notes.empty());
  EXPECT_EQ(messages.notes.back(), "无计算内容！");
  // A click asks for the table on purpose: the computation's box is shown then.
  Click(Item("平差成果表"));
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], "无计算内容！");
}

TEST_F(KeyboardTest, EditMenuFollowsTheGridsSelection) {
  QMenu* edit = MenuTitled("编辑(&E)");
  ASSERT_NE(edit, nullptr);
  const QString undo = U("撤消\tCtrl+Z(&U)"), cut = U("剪切\tCtrl+X(&T)"), copy = U("复制\tCtrl+C(&C)"),
                paste = U("粘贴\tCtrl+V(&P)");

  // A result table: cells can be copied, nothing else.
  Click(Item("控制点成果表"));
  ASSERT_EQ(Traverse().TableCode, "KZD");
  grid->setFocus();
  Traverse().SelectCell(2, 1, 0);
  Traverse().SelectCell(3, 3, table::kMouseShift);
  Settle();
  std::map<QString, bool> e = Open(edit);
  EXPECT_TRUE(e[copy]);
  EXPECT_FALSE(e[cut]);
  EXPECT_FALSE(e[paste]);
  EXPECT_FALSE(e[undo]);
  // The entry does what Ctrl+C does.
  frame->Action(platform::ID_EDIT_COPY)->trigger();
  EXPECT_EQ(platform::Desktop().clipboard->GetText(), Traverse().SelectionText());
  EXPECT_NE(Traverse().SelectionText().find("GP02"), std::string::npos);

  // The input table is editable: cut and, with text to paste, paste; undo after a change.
  Click(Item("数据输入"));
  grid->setFocus();
  Traverse().SelectCell(2, 2, 0);
  Settle();
  e = Open(edit);
  EXPECT_TRUE(e[cut]);
  EXPECT_TRUE(e[copy]);
  EXPECT_TRUE(e[paste]);
  EXPECT_FALSE(e[undo]);
  frame->Action(platform::ID_EDIT_CUT)->trigger();
  EXPECT_TRUE(Traverse().CellText(2, 2).empty());
  e = Open(edit);
  EXPECT_TRUE(e[undo]);
  frame->Action(platform::ID_EDIT_UNDO)->trigger();
  EXPECT_FALSE(Traverse().CellText(2, 2).empty());

  // The keyboard in the tree: no grid, no edit box, nothing to edit.
  tree->setFocus();
  Settle();
  e = Open(edit);
  EXPECT_FALSE(e[copy]);
  EXPECT_FALSE(e[cut]);
}

TEST_F(KeyboardTest, TheFirstTraverseDiagramAfterComputingIsFitted) {
  auto* draw = qobject_cast<drawing_ui::CDrawWidget*>(frame->View(app::kDrawViewId));
  ASSERT_NE(draw, nullptr);
  drawing::CDrawView& view = draw->View();
  ASSERT_EQ(Traverse().m_bComputed, 0);
  Click(Item("导线图"));  // computes, then draws
  ASSERT_EQ(Traverse().m_bComputed, 1);
  ASSERT_EQ(frame->ShownViewId(), app::kDrawViewId);
  ASSERT_TRUE(view.m_bHasExtent);
  draw->grab();  // the first paint
  const double shown = view.m_dScale;
  const drawing::DPoint origin = view.m_ptOrigin;
  EXPECT_NE(shown, 10000);
  view.OnZoomAll();  // what 全显 gives
  EXPECT_DOUBLE_EQ(shown, view.m_dScale);
  EXPECT_EQ(origin.x, view.m_ptOrigin.x);
  EXPECT_EQ(origin.y, view.m_ptOrigin.y);
  // Every point label is on the screen: the drawing fills the window, not a corner.
  const QImage shot = draw->grab().toImage();
  int left = shot.width(), right = 0, top = shot.height(), bottom = 0;
  for (int y = 40; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (qGray(shot.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_GT(right - left, shot.width() / 3);
  EXPECT_GT(bottom - top, shot.height() / 3);
}

// A job with lines the reader passed over, opened in the window: the open names them,
// and Ctrl+S asks before it replaces the file; 否 leaves the file as it was, 是 writes
// the job as it stands, and only the first save asks.
class DamagedJobWindowTest : public KeyboardTest {
 protected:
  void SetUp() override { App(); }  // shown on its own job
};

TEST_F(DamagedJobWindowTest, CtrlSAsksBeforeReplacingTheFile) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = dir.path().toStdString() + "/job.qvt";
  std::string bytes = platform::ReadFileBytes(QUINTAR_SOURCE_DIR "/examples/network.qvt").value_or("");
  const std::string data = *platform::Utf8ToGbk("[数据]\r\n");
  bytes.replace(bytes.find(data), data.size(), *platform::Utf8ToGbk("[数 据]\r\n"));
  ASSERT_TRUE(platform::WriteFileAtomic(path, bytes));
  Show(path.c_str());
  const std::string named = "文件第44行未读入（“[数 据]”），另有8行也未读入，保存后将丢失。";
  EXPECT_EQ(messages.Messages(), std::vector<std::string>{named});

  messages.Clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(messages.events.size(), 1u);
  EXPECT_EQ(messages.events[0].kind, platform::FakeMessagePort::Event::YesNo);
  EXPECT_EQ(messages.events[0].text, "文件“" + path + "”打开时没有完整读入：\n" + named +
                                         "\n\n保存将用现在的内容覆盖该文件，未读入的数据将丢失。\n是否覆盖？");
  EXPECT_TRUE(platform::ReadFileBytes(path) == bytes);

  messages.Clear();
  messages.Script({platform::Answer::Yes});
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_EQ(messages.events.size(), 1u);
  const std::string saved = platform::ReadFileBytes(path).value_or("");
  EXPECT_NE(saved.find(*platform::Utf8ToGbk("[数据]\r\n[数据结束]\r\n")), std::string::npos);
  messages.Clear();
  Key(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(messages.events.empty());
}

}  // namespace
