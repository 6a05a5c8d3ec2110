/*
 * Builds the navigation tree for a traverse job, maps the tree's item codes to table codes, and
 * routes a selected item to its target. The traverse type read from the target decides which
 * tables and diagrams appear, and the same item code can stand for different tables: kNavPlane is
 * the plane table for types up to 3 and the coordinate table for type 4. Selection first picks the
 * frame, then shows a table if the code maps to one, or otherwise draws a diagram.
 */
#include "traverse/view/traverse_nav.h"

#include "traverse/codes.h"

namespace traverse {

using app::NavBranch;
using app::NavItem;
using app::NavLeaf;
using app::NavTree;

std::string CustomTableItemText(int i, const std::string& name) {
  // An empty name gets a numbered default, so index 0 shows as "自定义表格1".
  return name.empty() ? "自定义表格" + std::to_string(i + 1) : name;
}

NavTree BuildTraverseTree(const ITraverseNavTarget* target) {
  // A null target counts as type 0, which shows every table and diagram, including error search.
  const int t = target ? target->TraverseType() : 0;
  NavTree tree;
  tree.push_back(NavLeaf("数据输入", kNavInput, 2));
  if (t <= 3) {
    tree.push_back(NavLeaf("平面计算表", kNavPlane, 2));
    tree.push_back(NavLeaf("高程计算表", kNavHeight, 2));
  }
  if (t == 4) tree.push_back(NavLeaf("坐标Pelmor计算表", kNavPlane, 2));
  // Type 5 keeps only input, the levelling table and the custom forms, with no diagrams.
  if (t == 5) tree.push_back(NavLeaf("水准测量记录计算表", kNavHeight, 2));
  if (t <= 4) {
    tree.push_back(NavLeaf("控制点成果表", kNavControl, 2));
    tree.push_back(NavLeaf("平差成果表", kNavResults, 2));
  }
  if (t <= 3) {
    tree.push_back(NavLeaf("精度评定", kNavPrecision, 2));
    tree.push_back(NavLeaf("观测值检验表", kNavObsTest, 2));
  }
  if (t == 0) tree.push_back(NavLeaf("平面查错", kNavErrorSearch, 2));
  NavItem custom = NavBranch("自定义成果形式", true);
  custom.caretHome = true;
  for (int i = 0; i < kCustomTableCount; ++i)
    custom.children.push_back(NavLeaf(CustomTableItemText(i, target ? target->CustomTableName(i) : ""), kNavCustomFirst + i, 2));
  tree.push_back(std::move(custom));
  if (t <= 4) {
    NavItem diagrams = NavBranch("图形", true);
    if (t == 0) diagrams.children.push_back(NavLeaf("平面查错图形", kNavErrorDiagram, 2));
    diagrams.children.push_back(NavLeaf("导线图", kNavTraverseDiagram, 2));
    diagrams.children.push_back(NavLeaf("展点图", kNavPointPlot, 2));
    tree.push_back(std::move(diagrams));
  }
  return tree;
}

std::string TraverseTableCode(int code) {
  switch (code) {
    case kNavInput: return kTableInput;
    case kNavPlane: return kTablePlane;
    case kNavHeight: return kTableHeight;
    case kNavControl: return kTableControl;
    case kNavResults: return kTableResults;
    case kNavPrecision: return kTablePrecision;
    case kNavObsTest: return kTableObsTest;
    case kNavErrorSearch: return kTableErrorSearch;
    default: break;
  }
  // Codes outside both the fixed tables and the custom range give an empty string, which callers
  // take as not a table.
  const int custom = code - kNavCustomFirst;
  if (custom >= 0 && custom < kCustomTableCount) return CustomTableCode(custom);
  return {};
}

void CTraverseNavSource::OnNavSelect(int code) {
  // Non-positive codes select nothing.
  if (code <= 0) return;
  // Codes 90..99 are the diagrams, drawn in the drawing view.
  target_.ShowInFrame(code >= kNavErrorDiagram && code <= 99);
  std::string table = TraverseTableCode(code);
  // Diagram codes map to no table, so they fall through to the drawing calls.
  if (!table.empty()) target_.ShowTable(table);
  else if (code == kNavErrorDiagram) target_.DrawErrorSearchDiagram();
  else if (code == kNavTraverseDiagram) target_.DrawTraverseDiagram();
  else if (code == kNavPointPlot) target_.DrawPointPlot();
}

// Zero here is a code that OnNavSelect ignores, so a job with fewer than four input rows selects
// no item.
int CTraverseNavSource::LoadedNavItem() const { return target_.InputRowCount() >= 4 ? kNavInput : 0; }

}  // namespace traverse
