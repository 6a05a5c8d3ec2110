// The navigation tree walked with the keyboard on the whole program (offscreen):
// each key opens the item it moves to while the keyboard stays in the tree; Enter
// or a click moves into the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "app/ui/cvorn_app.h"
#include "app/ui/main_frame.h"
#include "app/ui/nav_pane.h"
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

}  // namespace
