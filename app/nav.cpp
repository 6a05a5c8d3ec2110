/*
 * Keeps one navigation tree per section, the current section and a selected path for each, and
 * turns tree picks into commands for the views. The trees of sections 0 to 2 come from the views'
 * INavSource objects, while section 3 is a fixed help tree built here and rebuilt only when empty.
 * Every selection goes through Select, which keeps the path only if it resolves, tells the host,
 * and may pass the item's code on to OnNavSelect. OnNavSelect acts only for the visible, current
 * section. The free functions lay out the stacked section headers, with the open tree drawn under
 * the current one.
 */
#include "app/nav.h"

#include "app/doc.h"
#include "app/help_topics.h"
#include "platform/gbk.h"
#include "platform/ports.h"

namespace app {

namespace {

// The first item (depth first) the test holds for, its path left in path.
template <class Test>
bool FindIn(const NavTree& items, const Test& test, NavPath& path) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The index is pushed before the test, so a match leaves its own index as the last element of
    // path. A miss pops it again, so path is unchanged when nothing is found.
    path.push_back(static_cast<int>(i));
    const NavItem& it = items[i];
    if (test(it)) return true;
    // Children are searched before the next sibling, so the match is the first one in depth-first
    // order.
    if (FindIn(it.children, test, path)) return true;
    path.pop_back();
  }
  return false;
}

}  // namespace

NavTree BuildHelpTree() {
  NavTree tree;
  tree.push_back(NavLeaf("一、功能简介", 0, 1));
  tree.push_back(NavLeaf("二、观测记录", 0, 1));
  NavItem adj = NavBranch("二、平差计算", true);
  adj.children.push_back(NavLeaf("1、 计算方案", 0, 1));
  adj.children.push_back(NavLeaf("2、 数据输入", 0, 1));
  adj.children.push_back(NavLeaf("3、 计算成果", 0, 1));
  tree.push_back(std::move(adj));
  for (const char* t : {"三、常用工具", "四、最近更新", "五、常见问答", "八、访问官方网站"}) tree.push_back(NavLeaf(t, 0, 1));
  return tree;
}

// Skips whole UTF-8 characters until their summed GbkWidth reaches 4, dropping the numbering
// prefix. If each of "一" and "、" counts 2, "一、功能简介" gives "功能简介". Text narrower than 4 gives an
// empty string.
std::string HelpTopicOf(const std::string& itemText) {
  std::size_t i = 0;
  int width = 0;
  while (i < itemText.size() && width < 4) {
    std::size_t n = platform::Utf8CharLen(itemText, i);
    width += platform::GbkWidth(std::string_view(itemText).substr(i, n));
    i += n;
  }
  return itemText.substr(i);
}

NavRect HeaderRect(int section, int current, int width, int height, int rowHeight) {
  // The space left for the one open tree once four header rows and a one-pixel top margin are
  // taken. For example, height 300 and rowHeight 20 give 300-1-80 = 219.
  const int treeHeight = height - 1 - 4 * rowHeight;
  NavRect r{1, 1, width - 1, rowHeight};
  for (int i = 1; i <= section; ++i) {
    // With current 0, rowHeight 20 and treeHeight 219, section 1 starts at 20+219 = 239 and
    // section 2 right under it at 259.
    int top = r.bottom + (i - 1 == current ? treeHeight : 0);  // the open tree sits below its header
    r = {1, top, width - 1, top + rowHeight};
  }
  return r;
}

NavRect TreeRect(int section, int width, int height, int rowHeight) {
  // Section 1 with rowHeight 20 starts at 40. The tree is height minus four rows tall and spans
  // the inner width.
  int top = (section + 1) * rowHeight;
  return {1, top, 1 + (width - 2), top + (height - 4 * rowHeight)};
}

// The first header hit wins, and -1 means the point is on no header.
int HeaderAt(int x, int y, int current, int width, int height, int rowHeight) {
  for (int s = 0; s < kSectionCount; ++s)
    if (HeaderRect(s, current, width, height, rowHeight).Contains(x, y)) return s;
  return -1;
}

const NavItem* CLTView::ItemAt(int section, const NavPath& path) const {
  // An empty path, or a section out of range, selects nothing.
  if (section < 0 || section >= kSectionCount || path.empty()) return nullptr;
  const NavTree* level = &trees_[static_cast<std::size_t>(section)];
  const NavItem* it = nullptr;
  for (int idx : path) {
    // Any index outside its level ends the walk with nullptr, so a path left over from an older
    // tree never reads past the end.
    if (idx < 0 || static_cast<std::size_t>(idx) >= level->size()) return nullptr;
    it = &(*level)[static_cast<std::size_t>(idx)];
    level = &it->children;
  }
  return it;
}

const NavItem* CLTView::SelectedItem(int section) const { return ItemAt(section, Selection(section)); }

void CLTView::OnInitialUpdate() {
  // A second call does nothing once section 1 already has a tree.
  if (!trees_[1].empty()) return;
  // Set before BuildTrees, which does nothing while the view is not attached.
  attached_ = true;
  BuildTrees(-1);
  RecalcLayout();
}

void CLTView::BuildTrees(int section) {
  if (!attached_) return;
  for (int s = 0; s < kSectionCount; ++s) {
    // Section -1 rebuilds every section; any other value rebuilds only that one.
    if (section != -1 && section != s) continue;
    auto si = static_cast<std::size_t>(s);
    // The help tree is built once and kept across rebuilds.
    if (s == 3 && !trees_[3].empty()) continue;
    // Cleared before the tree is replaced, so the old path never points into the new tree.
    selection_[si].clear();
    if (s == 3) {
      trees_[si] = BuildHelpTree();
    } else {
      const INavSource* source = Source(s);
      trees_[si] = source ? source->BuildNavTree() : NavTree();
    }
    if (host_) host_->TreeRebuilt(s);
    // Puts the selection on the item marked caretHome without dispatching its command.
    RestCaret(s);
    // The first help topic is selected with dispatch, but OnNavSelect ignores it unless help is
    // the current, visible section.
    if (s == 3) Select(3, {0}, true);
  }
}

void CLTView::SelectSection(int section) {
  if (section < 0 || section >= kSectionCount) return;
  current_ = section;
  RecalcLayout();
  if (targets_.frame) targets_.frame->SwitchView(kSectionViews[static_cast<std::size_t>(section)]);
}

void CLTView::RecalcLayout() {
  if (host_) host_->RecalcLayout();
}

void CLTView::OnUserSelect(int section, const NavPath& path) { Select(section, path, true); }

void CLTView::OnHeaderClick(int x, int y, int width, int height, int rowHeight) {
  int s = HeaderAt(x, y, current_, width, height, rowHeight);
  if (s >= 0 && s != current_) SelectSection(s);
}

void CLTView::Select(int section, const NavPath& path, bool dispatch) {
  if (section < 0 || section >= kSectionCount) return;
  const NavItem* it = ItemAt(section, path);
  // A path that does not resolve is stored as empty. Dispatch then passes code 0.
  selection_[static_cast<std::size_t>(section)] = it ? path : NavPath{};
  if (host_) host_->SelectionMoved(section);
  if (dispatch) OnNavSelect(section, it ? it->code : 0);
}

void CLTView::OnNavSelect(int section, int code) {
  if (!Visible() || section != current_) return;
  switch (section) {
    case 0:
    case 1:
    case 2:
      if (INavSource* source = Source(section)) source->OnNavSelect(code);
      return;
    case 3: {
      const NavItem* it = SelectedItem(3);
      // Only a leaf opens a page; branch rows and a missing help target do nothing.
      if (!it || !it->children.empty() || !targets_.help) return;
      const std::string topic = HelpTopicOf(it->text);
      // The web site opens in the browser's window, which the arrow keys passing by
      // must not bring up, as they bring up no dialog.
      if (HelpPageFor(topic) == kHelpWebsite && !platform::Messages().MayOpenDialog("官方网站")) return;
      targets_.help->ShowHelpTopic(topic);
      return;
    }
    default: return;
  }
}

void CLTView::AfterLoad(CVornDoc& doc) {
  // Runs once per load: the flag is cleared at the end.
  if (!doc.m_bJustLoaded) return;
  BuildTrees(-1);
  const int adjustment = targets_.traverse ? targets_.traverse->LoadedNavItem() : 0;
  const int tool = targets_.tools ? targets_.tools->LoadedNavItem() : 0;
  // A loaded adjustment item takes precedence over a tool item; 0 means the job names none.
  // Section 1 is made current directly, and the layout is recalculated once at the end.
  if (adjustment) {
    current_ = 1;
    if (targets_.frame) targets_.frame->SwitchView(kTraverseViewId);
    SelectItem(1, adjustment);
  } else if (tool) {
    SelectSection(2);
    SelectItem(2, tool);
  } else {
    current_ = 0;
    if (targets_.frame) targets_.frame->SwitchView(kRecordsViewId);
  }
  RecalcLayout();
  doc.m_bJustLoaded = 0;
}

INavSource* CLTView::Source(int section) const {
  switch (section) {
    case 0: return targets_.records;
    case 1: return targets_.traverse;
    case 2: return targets_.tools;
    default: return nullptr;
  }
}

template <class Test>
NavPath CLTView::Find(int section, const Test& test) const {
  NavPath path;
  if (section >= 0 && section < kSectionCount && FindIn(trees_[static_cast<std::size_t>(section)], test, path))
    return path;
  return {};
}

NavPath CLTView::FindCode(int section, int code) const {
  return Find(section, [code](const NavItem& it) { return it.code == code; });
}

NavPath CLTView::FindText(int section, const std::string& text) const {
  return Find(section, [&text](const NavItem& it) { return it.text == text; });
}

bool CLTView::SelectItem(int section, int code) {
  if (code == 0) return false;
  NavPath path = FindCode(section, code);
  if (path.empty()) return false;
  Select(section, path, true);
  return true;
}

void CLTView::RenameItem(int section, int code, const std::string& text) {
  // Code 0 never matches, so nothing is renamed.
  NavPath path = code == 0 ? NavPath{} : FindCode(section, code);
  if (path.empty()) return;
  NavTree* level = &trees_[static_cast<std::size_t>(section)];
  NavItem* it = nullptr;
  // The indexes are not checked, because FindCode just produced this path from the same tree.
  for (int idx : path) {
    it = &(*level)[static_cast<std::size_t>(idx)];
    level = &it->children;
  }
  it->text = text;
  if (host_) host_->ItemRenamed(section, path);
}

bool CLTView::SelectHelpItem(const std::string& text) {
  // The help section is shown even when no item has that text.
  SelectSection(3);
  NavPath path = FindText(3, text);
  if (path.empty()) return false;
  Select(3, path, true);
  return true;
}

void CLTView::RestCaret(int section) {
  NavPath path = Find(section, [](const NavItem& it) { return it.caretHome; });
  // Moves only the selection, never dispatching a command. Nothing changes when no item is marked.
  if (!path.empty()) Select(section, path, false);
}

void CLTView::ClearSelection(int section) { Select(section, {}, false); }

int CLTView::SelectedCode(int section) const {
  const NavItem* it = SelectedItem(section);
  // 0 means there is no selection or the path no longer resolves.
  return it ? it->code : 0;
}

bool CLTView::SelectedIsLeaf(int section) const {
  const NavItem* it = SelectedItem(section);
  return it && it->children.empty();
}

}  // namespace app
