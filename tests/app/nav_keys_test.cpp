// The navigation tree walked with the keyboard on the whole program (offscreen):
// each key opens the item it moves to while the keyboard stays in the tree, though
// no dialog and no browser; Enter opens those, else Enter or a click moves into the
// view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/cvorn_app.h"
#include "app/ui/main_frame.h"
#include "app/ui/nav_pane.h"
#include "app/version.h"
#include "drawing/ui/draw_view_plug.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "records/ui/records_view.h"
#include "table/ui/table_widget.h"
#include "table/ui/ui_scale.h"
#include "tests/app/shown_program.h"
#include "tests/app/whole_program.h"
#include "tools/ui/tools_view.h"
#include "traverse/ui/traverse_view.h"
#include "traverse/view/dx_view.h"

namespace {

QApplication& App() { return program_test::ScaledApp("app_nav_keys_test"); }

class NavKeysTest : public program_test::ShownProgramTest {
 protected:
  void SetUp() override {
    App();
    Show(QUINTAR_SOURCE_DIR "/examples/connecting-traverse.qvt");
  }
  // A key as the window system delivers it: where the keyboard is.
  static void Key(Qt::Key key) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key);
    Settle();
  }
  std::string Current() const { return tree->currentItem() ? tree->currentItem()->text(0).toStdString() : ""; }
  std::string Table() const { return dynamic_cast<CDxView&>(*grid->View()).TableCode; }
  bool TreeHasFocus() const { return QApplication::focusWidget() == tree; }
  bool GridHasFocus() const {
    QWidget* f = QApplication::focusWidget();
    return f && (f == grid || grid->isAncestorOf(f));
  }
};

TEST_F(NavKeysTest, DownWalksTheTreeAndEachItemOpens) {
  ASSERT_EQ(frame->Nav().CurrentSection(), 1);
  QTreeWidgetItem* input = Item("数据输入");
  ASSERT_NE(input, nullptr);
  Click(input);
  ASSERT_EQ(Current(), "数据输入");
  ASSERT_TRUE(TreeHasFocus());  // the item was open already: nothing took the keyboard

  const struct {
    Qt::Key key;
    const char* item;
    const char* table;
  } walk[] = {
      {Qt::Key_Down, "平面计算表", "PMJSH"}, {Qt::Key_Down, "高程计算表", "GCHJSH"},
      {Qt::Key_Down, "控制点成果表", "KZD"}, {Qt::Key_Up, "高程计算表", "GCHJSH"},
      {Qt::Key_Down, "控制点成果表", "KZD"}, {Qt::Key_Down, "平差成果表", "CHENGGUO"},
  };
  for (const auto& step : walk) {
    SCOPED_TRACE(step.item);
    Key(step.key);
    EXPECT_EQ(Current(), step.item);
    EXPECT_EQ(Table(), step.table);
    EXPECT_TRUE(TreeHasFocus());
  }
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];

  // Enter moves into the table the tree opened, which then takes the keys.
  Key(Qt::Key_Return);
  EXPECT_TRUE(GridHasFocus());
  EXPECT_EQ(Current(), "平差成果表");
  EXPECT_EQ(Table(), "CHENGGUO");
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(), "平差成果表");

  // A click on another item opens it and moves into the view as well.
  Click(Item("精度评定"));
  EXPECT_EQ(Table(), "JINGDU");
  EXPECT_TRUE(GridHasFocus());
}

// A job with pages in every field book and a computed connecting traverse (the field
// books' sample with the traverse of another sample), so that each of the four trees
// has items of every kind and every result table shows. Custom tables start
// undefined, whatever this machine's table.cus holds.
class NavWalkTest : public program_test::ShownProgramTest {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(folder.isValid());
    const QByteArray traverseSection = "----------Pelmor----------";
    const QByteArray books = Read(QUINTAR_SOURCE_DIR "/examples/field-books.qvt");
    const QByteArray traverse = Read(QUINTAR_SOURCE_DIR "/examples/connecting-traverse.qvt");
    ASSERT_GT(books.indexOf(traverseSection), 0);
    ASSERT_GT(traverse.indexOf(traverseSection), 0);
    QFile job(folder.filePath("books-and-traverse.qvt"));
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write(books.left(books.indexOf(traverseSection)) + traverse.mid(traverse.indexOf(traverseSection)));
    job.close();
    Show(job.fileName().toUtf8().constData());
    CDxView& dx = dynamic_cast<CDxView&>(*grid->View());
    for (auto& t : dx.m_cusTables) t = {};
    dx.OnCompute();
    ASSERT_TRUE(dx.m_bComputed);
    frame->Nav().BuildTrees(1);
    Settle();
    messages.Clear();
  }
  static QByteArray Read(const char* path) {
    QFile f(QString::fromUtf8(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // A key where the keyboard is, as the window system delivers it.
  static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget();
    ASSERT_NE(to, nullptr);
    QTest::keyClick(to, key, mods);
    Settle();
  }
  app_ui::CTree* Tree(int section) const { return frame->NavPaneWidget()->Tree(section); }
  std::string Current(int section) const {
    QTreeWidgetItem* cur = Tree(section)->currentItem();
    return cur ? cur->text(0).toStdString() : "";
  }
  // Opens a section from the keyboard and walks its tree from the top to the bottom
  // and back; the items in the order reached.
  std::vector<std::string> Walk(int section) {
    Key(Qt::Key(Qt::Key_1 + section), Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), Tree(section));
    Key(Qt::Key_Home);
    std::vector<std::string> reached{Current(section)};
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
      for (int step = 0; step < 2000; ++step) {
        Key(key);
        if (Current(section) == reached.back()) break;  // an end of the tree
        reached.push_back(Current(section));
        EXPECT_EQ(QApplication::focusWidget(), Tree(section)) << reached.back();
      }
    }
    return reached;
  }

  // The main window active again after a dialog, as the window manager makes it.
  void Reactivate() {
    QApplication::setActiveWindow(frame);
    Settle();
  }

  QTemporaryDir folder;
};

TEST_F(NavWalkTest, EveryTreeWalkedDownAndUpReachesEveryItemAndOpensNothing) {
  program_test::DialogCatcher<QDialog> dialogs;
  for (int section = 0; section < app::kSectionCount; ++section) {
    SCOPED_TRACE(app::kSectionCaptions[static_cast<std::size_t>(section)]);
    std::vector<std::string> items;
    for (QTreeWidgetItemIterator it(Tree(section)); *it; ++it) items.push_back((*it)->text(0).toStdString());
    ASSERT_GE(items.size(), 4u);
    std::vector<std::string> expected = items;
    expected.insert(expected.end(), items.rbegin() + 1, items.rend());
    EXPECT_EQ(Walk(section), expected);
  }
  EXPECT_EQ(dialogs.seen, 0) << dialogs.title.toStdString();
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  EXPECT_TRUE(services.desktop.opened.empty()) << "the web site is not opened in passing";
  // What the walk left closed is named, with the key that opens it.
  for (const char* note : {"自定义表格1：按Enter打开“自定义表格”", "自定义表格10：按Enter打开“自定义表格”",
                           "八、访问官方网站：按Enter打开“官方网站”"})
    EXPECT_NE(std::find(messages.notes.begin(), messages.notes.end(), note), messages.notes.end()) << note;
}

// An item the walk reached without opening what it opens: Enter opens it, and
// after it is closed (or when nothing was opened) the arrows go on from that item.
TEST_F(NavWalkTest, EnterOpensWhatTheWalkPassedByAndTheWalkGoesOn) {
  program_test::DialogCatcher<QDialog> dialogs;
  CDxView& dx = dynamic_cast<CDxView&>(*grid->View());
  Key(Qt::Key_2, Qt::ControlModifier);
  Key(Qt::Key_Home);
  while (Current(1) != "自定义表格1" && Current(1) != "展点图") Key(Qt::Key_Down);
  ASSERT_EQ(Current(1), "自定义表格1");
  EXPECT_EQ(dx.TableCode, "CUSTABLE0");
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(1), "自定义表格2") << "nothing opened: the walk goes on";
  Key(Qt::Key_Up);
  EXPECT_EQ(dialogs.seen, 0);

  Key(Qt::Key_Return);
  EXPECT_EQ(dialogs.seen, 1);
  EXPECT_EQ(dialogs.title.toStdString(), "自定义表格");
  Reactivate();
  EXPECT_EQ(QApplication::focusWidget(), Tree(1)) << "after Esc the keyboard is back in the tree";
  EXPECT_EQ(Current(1), "自定义表格1");
  Key(Qt::Key_Down);
  EXPECT_EQ(Current(1), "自定义表格2") << "after Esc the walk goes on, not from the top";
  EXPECT_EQ(dialogs.seen, 1);
  Key(Qt::Key_Return);
  EXPECT_EQ(dialogs.seen, 2) << "the next item passed by opens on Enter as well";
  Reactivate();
  Key(Qt::Key_Return);
  EXPECT_EQ(dialogs.seen, 2);
  EXPECT_TRUE(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid)
      << "a second Enter moves into the view";

  // A click opens the dialog at once; closed, the item can be clicked again.
  for (int click = 1; click <= 2; ++click) {
    QTreeWidgetItem* third = tree->findItems(QString::fromUtf8("自定义表格3"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(third, nullptr);
    Click(third);
    EXPECT_EQ(dialogs.seen, 2 + click);
    Reactivate();
  }

  // The web site of the help tree: Enter opens it in the browser.
  Key(Qt::Key_4, Qt::ControlModifier);
  Key(Qt::Key_End);
  ASSERT_EQ(Current(3), "八、访问官方网站");
  EXPECT_TRUE(services.desktop.opened.empty());
  Key(Qt::Key_Return);
  EXPECT_EQ(services.desktop.opened, std::vector<std::string>{app::kWebsiteUrl});
  EXPECT_EQ(dialogs.seen, 4);
}

}  // namespace
