// The navigation trees, the dispatch of a selection to the views, the after-load
// rule and the selection interface: the pane over the views' own trees and item
// meanings, with recording fakes in the views' place.
#include <gtest/gtest.h>

#include "app/doc.h"
#include "app/nav.h"
#include "traverse/codes.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "tests/app/fake_views.h"

namespace {

using apptest::Log;

// "text=code" per item, children indented by two blanks.
std::vector<std::string> Flatten(const app::NavTree& tree, const std::string& indent = "") {
  std::vector<std::string> out;
  for (const auto& it : tree) {
    out.push_back(indent + it.text + "=" + std::to_string(it.code));
    // Pre-order: each item comes before its children, and each level adds two blanks, so a
    // grandchild is indented by four.
    auto sub = Flatten(it.children, indent + "  ");
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

// A real CLTView over the three nav sources, each wrapping a recording fake, plus fake frame and
// help; every call that reaches a fake is appended to log as text.
class NavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app::CLTView::Targets t{&frame, &recordsNav, &traverseNav, &toolsNav, &help};
    nav.SetTargets(t);
    // Trees are built only here (see TreesWaitForTheFirstUpdate); the log is cleared after it so
    // each test sees only the calls it causes.
    nav.OnInitialUpdate();
    log.clear();
  }
  // Members are built in declaration order, which this order relies on: log before the fakes that
  // take its address, frame before traverse, each fake before the nav source holding a reference
  // to it, and nav last.
  Log log;
  apptest::FakeFrame frame{&log};
  apptest::FakeRecords records{&log};
  apptest::FakeTraverse traverse{&log, &frame};
  apptest::FakeTools tools{&log};
  apptest::FakeHelp help{&log};
  records::CRecordsNavSource recordsNav{records};
  traverse::CTraverseNavSource traverseNav{traverse};
  tools::CToolsNavSource toolsNav{tools};
  app::CLTView nav;
};

// The custom-forms branch has code 0, and its ten children have codes 100 to 109; for example i =
// 9 gives "  自定义表格10=109".
std::vector<std::string> CustomItems() {
  std::vector<std::string> out{"自定义成果形式=0"};
  for (int i = 0; i < 10; ++i) out.push_back("  自定义表格" + std::to_string(i + 1) + "=" + std::to_string(100 + i));
  return out;
}

// Each type expects its own items, then the custom branch, then the diagrams: only type 0 has 平面查错
// and its diagram, type 4 has a Pelmor sheet, and type 5 has no diagram branch.
TEST(NavTrees, AdjustmentTreePerTraverseType) {
  using V = std::vector<std::string>;
  struct Case {
    int type;
    V before, after;  // items before and after the custom-forms branch
  };
  const Case cases[] = {
      {0,
       {"数据输入=10", "平面计算表=20", "高程计算表=21", "控制点成果表=30", "平差成果表=31", "精度评定=32", "观测值检验表=33", "平面查错=40"},
       {"图形=0", "  平面查错图形=90", "  导线图=91", "  展点图=92"}},
      {1,
       {"数据输入=10", "平面计算表=20", "高程计算表=21", "控制点成果表=30", "平差成果表=31", "精度评定=32", "观测值检验表=33"},
       {"图形=0", "  导线图=91", "  展点图=92"}},
      {2,
       {"数据输入=10", "平面计算表=20", "高程计算表=21", "控制点成果表=30", "平差成果表=31", "精度评定=32", "观测值检验表=33"},
       {"图形=0", "  导线图=91", "  展点图=92"}},
      {3,
       {"数据输入=10", "平面计算表=20", "高程计算表=21", "控制点成果表=30", "平差成果表=31", "精度评定=32", "观测值检验表=33"},
       {"图形=0", "  导线图=91", "  展点图=92"}},
      {4, {"数据输入=10", "坐标Pelmor计算表=20", "控制点成果表=30", "平差成果表=31"}, {"图形=0", "  导线图=91", "  展点图=92"}},
      {5, {"数据输入=10", "水准测量记录计算表=21"}, {}},
  };
  Log log;
  apptest::FakeTraverse traverse(&log);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    traverse.type = c.type;
    V expected = c.before;
    for (const auto& s : CustomItems()) expected.push_back(s);
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(Flatten(traverse::BuildTraverseTree(&traverse)), expected);
  }
  // No traverse view yet counts as type 0.
  EXPECT_EQ(Flatten(traverse::BuildTraverseTree(nullptr)).size(), 8u + 11u + 4u);
}

TEST(NavTrees, CustomNamesRecordsPagesToolsAndHelp) {
  Log log;
  apptest::FakeTraverse traverse(&log);
  // Only the second custom table (code 101) is renamed; the first keeps its default text.
  traverse.names[1] = "坐标成果";
  auto adj = Flatten(traverse::BuildTraverseTree(&traverse));
  EXPECT_NE(std::find(adj.begin(), adj.end(), "  自定义表格1=100"), adj.end());
  EXPECT_NE(std::find(adj.begin(), adj.end(), "  坐标成果=101"), adj.end());

  apptest::FakeRecords records(&log);
  // Page counts per book: the first gets codes 10 and 11, the second none, and the third one page
  // with code 2000.
  records.pages = {2, 0, 1};
  EXPECT_EQ(Flatten(records::BuildRecordsTree(&records)),
            (std::vector<std::string>{"导线观测记录=0", "  第1页=10", "  第2页=11", "水平角=0", "水准=0", "  第1页=2000",
                                      "边长高差外业成果=10000"}));

  auto toolsTree = tools::BuildToolsTree();
  ASSERT_EQ(toolsTree.size(), 3u);
  EXPECT_EQ(toolsTree[0].text, "常用计算");
  EXPECT_EQ(toolsTree[0].children.size(), 17u);
  EXPECT_EQ(toolsTree[1].children.size(), 6u);
  EXPECT_EQ(toolsTree[2].text, "碎部测量记录");
  EXPECT_EQ(toolsTree[2].code, 300);
  EXPECT_TRUE(toolsTree[0].expanded && toolsTree[1].expanded);

  // Every help item has code 0, so help is dispatched by path (OnUserSelect) rather than by code.
  EXPECT_EQ(Flatten(app::BuildHelpTree()),
            (std::vector<std::string>{"一、功能简介=0", "二、观测记录=0", "二、平差计算=0", "  1、 计算方案=0",
                                      "  2、 数据输入=0", "  3、 计算成果=0", "三、常用工具=0", "四、最近更新=0",
                                      "五、常见问答=0", "八、访问官方网站=0"}));
}

TEST_F(NavTest, AdjustmentDispatch) {
  struct Case {
    int code;
    Log calls;
  };
  // Codes 34, 89 and 93 switch the view but show nothing, and 0 (a branch) does nothing; custom
  // codes map to CUSTABLE(code - 100), for example 109 maps to CUSTABLE9.
  const Case cases[] = {
      {10, {"switch 1005", "ShowTable SHUJUSHURU"}}, {20, {"switch 1005", "ShowTable PMJSH"}},
      {21, {"switch 1005", "ShowTable GCHJSH"}},     {30, {"switch 1005", "ShowTable KZD"}},
      {31, {"switch 1005", "ShowTable CHENGGUO"}},   {32, {"switch 1005", "ShowTable JINGDU"}},
      {40, {"switch 1005", "ShowTable SEEKERR"}},    {33, {"switch 1005", "ShowTable JIANYAN"}},
      {34, {"switch 1005"}},
      {89, {"switch 1005"}},                         {100, {"switch 1005", "ShowTable CUSTABLE0"}},
      {109, {"switch 1005", "ShowTable CUSTABLE9"}}, {90, {"switch 1008", "DrawErrorSearchDiagram"}},
      {91, {"switch 1008", "DrawTraverseDiagram"}},  {92, {"switch 1008", "DrawPointPlot"}},
      {93, {"switch 1008"}},                         {0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    log.clear();
    nav.OnNavSelect(1, c.code);
    EXPECT_EQ(log, c.calls);
  }
}

TEST_F(NavTest, RecordsToolsAndHelpDispatch) {
  struct Case {
    int section, code;
    Log calls;
  };
  // Observation pages map as code - 10 for DX (999 gives 989), 1003 gives SHPJ page 3, and 10000
  // gives WYZHL page -1; codes 5, 3000 and tool 12 show nothing.
  const Case cases[] = {
      {0, 10, {"ShowPage DX 0"}},       {0, 999, {"ShowPage DX 989"}},   {0, 1003, {"ShowPage SHPJ 3"}},
      {0, 2000, {"ShowPage SHZH 0"}},   {0, 10000, {"ShowPage WYZHL -1"}}, {0, 5, {}},
      {0, 3000, {}},                    {2, 10, {"ShowTool XYZTOBLH"}},  {2, 110, {"ShowTool ZHDX"}},
      {2, 300, {"ShowTool SBCLDATA"}},  {2, 12, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.section) + "/" + std::to_string(c.code));
    // The section must be current first, because a selection for another section is ignored; the
    // log is cleared afterwards to drop the switch it records.
    nav.SelectSection(c.section);
    log.clear();
    nav.OnNavSelect(c.section, c.code);
    EXPECT_EQ(log, c.calls);
  }

  nav.SelectSection(3);
  log.clear();
  // A path of child indices: {2, 0} is the first child of the third top item. The logged topic
  // drops the numbering prefix.
  nav.OnUserSelect(3, {2, 0});  // "1、 计算方案"
  nav.OnUserSelect(3, {2});     // its branch: nothing
  nav.OnUserSelect(3, {6});  // "八、访问官方网站"
  EXPECT_EQ(log, (Log{"Help 计算方案", "Help 访问官方网站"}));
}

TEST_F(NavTest, SelectionForAnotherSectionChangesNothing) {
  ASSERT_EQ(nav.CurrentSection(), 1);
  nav.OnNavSelect(0, 10);
  nav.OnNavSelect(2, 10);
  EXPECT_TRUE(log.empty());
}

TEST_F(NavTest, SectionSwitchAndDiagramRoundTrip) {
  nav.SelectSection(2);
  nav.SelectSection(0);
  nav.SelectSection(3);
  // Sections 2, 0 and 3 switch to views 1006, 1004 and 1007; 7 is outside the four sections and
  // logs nothing.
  nav.SelectSection(7);  // not a section
  EXPECT_EQ(log, (Log{"switch 1006", "switch 1004", "switch 1007"}));
  nav.SelectSection(1);
  log.clear();
  // Going to a diagram switches to view 1008, and a table code switches back to 1005, which the
  // frame reports as the right view.
  ASSERT_TRUE(nav.SelectItem(1, 91));
  ASSERT_TRUE(nav.SelectItem(1, 31));
  EXPECT_EQ(log, (Log{"switch 1008", "DrawTraverseDiagram", "switch 1005", "ShowTable CHENGGUO"}));
  EXPECT_EQ(frame.RightViewId(), 1005);
}

TEST_F(NavTest, SelectionInterface) {
  // Selecting the item already selected dispatches again.
  ASSERT_TRUE(nav.SelectItem(1, 20));
  ASSERT_TRUE(nav.SelectItem(1, 20));
  EXPECT_EQ(log, (Log{"switch 1005", "ShowTable PMJSH", "switch 1005", "ShowTable PMJSH"}));
  EXPECT_EQ(nav.SelectedCode(1), 20);
  EXPECT_TRUE(nav.SelectedIsLeaf(1));
  EXPECT_FALSE(nav.SelectItem(1, 77));

  // The item is found by code (the fourth custom table); at path {8, 3}, 8 is the custom branch
  // after the eight type-0 items. An empty name restores 自定义表格4.
  nav.RenameItem(1, traverse::kNavCustomFirst + 3, traverse::CustomTableItemText(3, "桥梁控制网"));
  EXPECT_EQ(nav.ItemAt(1, {8, 3})->text, "桥梁控制网");
  nav.RenameItem(1, traverse::kNavCustomFirst + 3, traverse::CustomTableItemText(3, ""));
  EXPECT_EQ(nav.ItemAt(1, {8, 3})->text, "自定义表格4");

  // After RestCaret the selection is a branch with code 0.
  nav.RestCaret(1);
  EXPECT_EQ(nav.SelectedCode(1), 0);
  EXPECT_FALSE(nav.SelectedIsLeaf(1));

  log.clear();
  ASSERT_TRUE(nav.SelectHelpItem("1、 计算方案"));
  EXPECT_EQ(nav.CurrentSection(), 3);
  EXPECT_EQ(log, (Log{"switch 1007", "Help 计算方案"}));
  log.clear();
  // Section 3 is already current, yet the switch is logged again.
  ASSERT_TRUE(nav.SelectHelpItem("二、观测记录"));
  EXPECT_EQ(log, (Log{"switch 1007", "Help 观测记录"}));
}

TEST_F(NavTest, RebuildAfterSchemeChange) {
  traverse.type = 5;
  nav.BuildTrees(1);
  // Scheme type 5 leaves three top items, and the selection ends on the custom branch.
  EXPECT_EQ(nav.Tree(1).size(), 3u);  // 数据输入, 水准测量记录计算表, 自定义成果形式
  EXPECT_EQ(nav.SelectedItem(1)->text, "自定义成果形式");
  records.pages = {3, 0, 0};
  nav.BuildTrees(0);
  EXPECT_EQ(nav.Tree(0)[0].children.size(), 3u);
  EXPECT_TRUE(log.empty());  // rebuilding shows nothing
}

TEST_F(NavTest, TreesWaitForTheFirstUpdate) {
  app::CLTView fresh;
  fresh.SetTargets({&frame, &recordsNav, &traverseNav, &toolsNav, &help});
  // Before OnInitialUpdate, BuildTrees leaves the trees empty.
  fresh.BuildTrees(-1);
  EXPECT_TRUE(fresh.Tree(1).empty());
  fresh.OnInitialUpdate();
  EXPECT_FALSE(fresh.Tree(1).empty());
}

TEST_F(NavTest, AfterLoadRule) {
  platform::FakeMessagePort msg;
  platform::ScopedMemoryServices services;
  app::CVornDoc doc;
  struct Case {
    int rows;
    std::vector<std::pair<std::string, int>> toolRows;
    int section;
    Log calls;
  };
  const Case cases[] = {
      {4, {{"ZHDX", 2}}, 1, {"switch 1005", "switch 1005", "ShowTable SHUJUSHURU"}},
      {3, {{"ZHDX", 1}}, 2, {"switch 1006", "ShowTool ZHDX"}},
      {0, {{"SBCLDATA", 1}, {"GSZHSH", 3}}, 2, {"switch 1006", "ShowTool GSZHSH"}},
      {3, {}, 0, {"switch 1004"}},
  };
  // The cases share one nav, so each one starts from the section the previous case left; case 1
  // logs switch 1005 twice. Per the cases, 4 traverse rows keep the adjustment section, 3 rows
  // with one ZHDX row or none go to tools or records, and tool rows 1 and 3 pick GSZHSH.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    traverse.rows = c.rows;
    tools.rows = c.toolRows;
    doc.m_bJustLoaded = 1;
    log.clear();
    nav.AfterLoad(doc);
    EXPECT_EQ(nav.CurrentSection(), c.section);
    EXPECT_EQ(log, c.calls);
    // AfterLoad clears the just-loaded flag, so a second call (below) logs nothing.
    EXPECT_EQ(doc.m_bJustLoaded, 0);
  }
  log.clear();
  nav.AfterLoad(doc);  // flag clear: nothing
  EXPECT_TRUE(log.empty());
}

TEST(NavLayout, HeadersAroundTheOpenTree) {
  // W 200, B 600, H 24: tree height B - 1 - 4H = 503.
  struct Case {
    int current;
    int tops[4];
  };
  const Case cases[] = {
      {0, {1, 527, 551, 575}},
      {1, {1, 24, 551, 575}},
      {3, {1, 24, 48, 72}},
  };
  for (const auto& c : cases)
    for (int s = 0; s < 4; ++s) {
      auto r = app::HeaderRect(s, c.current, 200, 600, 24);
      EXPECT_EQ(r.top, c.tops[s]) << c.current << "/" << s;
      // Header 0 runs from 1 to 24; every other header is a full H tall.
      EXPECT_EQ(r.bottom, s == 0 ? 24 : r.top + 24);
    }
  auto t = app::TreeRect(1, 200, 600, 24);
  // The tree of section 1 starts below two headers (2 × 24) and leaves room for four (600 - 96).
  EXPECT_EQ(t.top, 48);
  EXPECT_EQ(t.bottom - t.top, 600 - 96);
  // y = 560 falls in header 2's band [551, 575); y = 300 falls inside the tree, so no header is
  // hit.
  EXPECT_EQ(app::HeaderAt(100, 560, 1, 200, 600, 24), 2);
  EXPECT_EQ(app::HeaderAt(100, 300, 1, 200, 600, 24), -1);
}

TEST_F(NavTest, HeaderClickSwitchesOnlyToAnotherSection) {
  // y = 30 lies in [24, 48), which is header 1, the current section.
  nav.OnHeaderClick(100, 30, 200, 600, 24);  // the current header (section 1)
  EXPECT_TRUE(log.empty());
  nav.OnHeaderClick(100, 560, 200, 600, 24);
  EXPECT_EQ(nav.CurrentSection(), 2);
  EXPECT_EQ(log, (Log{"switch 1006"}));
}

}  // namespace
