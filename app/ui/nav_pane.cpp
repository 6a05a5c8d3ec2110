/*
 * Shows the navigation pane: a widget that paints one header per section and keeps one CTree per
 * section beneath them, with only the current section's tree shown. The trees are filled from the
 * presenter's NavTree model. Each user choice goes out as navSelect and reaches the presenter's
 * OnUserSelect. The presenter calls back TreeRebuilt, SelectionMoved and ItemRenamed once SetHost
 * has named this pane. Header and tree rectangles come from app::HeaderRect, TreeRect and
 * HeaderAt, using g_nRowHeight and the current section, so painting, hit-testing and tooltips
 * agree.
 */
#include "app/ui/nav_pane.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "app/ui/icons.h"
#include "platform/gbk.h"
#include "platform/ports.h"
#include "table/ui/qt_ports.h"
#include "table/ui/ui_scale.h"

namespace app_ui {

namespace {

// Per-item data set by MakeItem: the model's code, and the image indices the delegate paints for
// the unselected and selected states.
constexpr int kCodeRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kSelImageRole = Qt::UserRole + 2;
const QColor kTreeBack(240, 240, 255);
const QColor kHotFill(243, 243, 239);
const QColor kDark(128, 128, 128);
const QColor kLight(250, 250, 250);

// Light on the top and left edges gives a raised look, as the headers use; dark there gives the
// sunken border paintEvent draws around the whole pane.
void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  p.setPen(topLeft);
  p.drawLine(r.topLeft(), r.topRight());
  p.drawLine(r.topLeft(), r.bottomLeft());
  p.setPen(bottomRight);
  p.drawLine(r.bottomLeft(), r.bottomRight());
  p.drawLine(r.topRight(), r.bottomRight());
}

// NavRect's right and bottom are exclusive, while this QRect constructor takes inclusive corners,
// hence the minus one: left 0, right 100 gives a QRect 100 wide.
QRect ToQ(const app::NavRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

// Items with children in weight 600, the selected item red, italic and 600, the
// others black in the tree's font; no highlight bar.
class NavDelegate : public QStyledItemDelegate {
 public:
  explicit NavDelegate(CTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    p->save();
    // The background fill and the text rectangle both reach 30 px past the row's right edge,
    // matching the 30 px slack that sizeHint adds.
    p->fillRect(option.rect.adjusted(0, 0, 30, 0), kTreeBack);
    const bool selected = option.state & QStyle::State_Selected;
    const bool branch = index.model()->hasChildren(index);
    int image = index.data(selected ? kSelImageRole : kImageRole).toInt();
    const int h = option.rect.height();
    // The icon is at most 16 px square and is centred vertically: a row 24 high gets a 16 px icon
    // offset 4 px from its top.
    const int icon = std::min(16, h);
    QRect iconRect(option.rect.left() + 1, option.rect.top() + (h - icon) / 2, icon, icon);
    TreeImage(image).paint(p, iconRect);
    QFont f = tree_->font();
    if (branch || selected) f.setWeight(QFont::Weight(600));
    if (selected) f.setItalic(true);
    p->setFont(f);
    p->setPen(selected ? QColor(255, 0, 0) : QColor(0, 0, 0));
    QRect text = option.rect.adjusted(icon + 5, 0, 30, 0);
    p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, index.data().toString());
    if (!selected && (option.state & QStyle::State_HasFocus)) {
      // The caret with nothing selected (a dialog of its item was closed): the
      // arrow keys go on from here, so it shows.
      QPen dots(QColor(0, 0, 0));
      dots.setStyle(Qt::DotLine);
      p->setPen(dots);
      // The dotted box is as wide as the text in the font actually used, not as wide as the row.
      const int w = QFontMetrics(f).horizontalAdvance(index.data().toString());
      p->drawRect(QRect(text.left() - 2, option.rect.top() + 1, w + 3, h - 3));
    }
    p->restore();
  }

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The width is measured in bold italic, the widest look an item takes, so selecting an item
    // never needs more room. The height is the tree's own item height, since rows are uniform.
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    QFont f = tree_->font();
    f.setWeight(QFont::Weight(600));
    f.setItalic(true);
    s.setWidth(QFontMetrics(f).horizontalAdvance(index.data().toString()) + 30);
    s.setHeight(tree_->ItemHeight());
    return s;
  }

 private:
  CTree* tree_;
};

// Builds the item and its subtree recursively; each child is owned by its parent item, and
// Populate adds the top item to the tree.
QTreeWidgetItem* MakeItem(const app::NavItem& it) {
  auto* item = new QTreeWidgetItem(QStringList{table_ui::Q(it.text)});
  item->setData(0, kCodeRole, it.code);
  item->setData(0, kImageRole, it.image);
  item->setData(0, kSelImageRole, it.selectedImage);
  for (const auto& c : it.children) item->addChild(MakeItem(c));
  return item;
}

// Walks the items and the model side by side, relying on MakeItem having made one child per model
// child. Populate calls it after addTopLevelItem, so the items already belong to the tree when
// they are expanded.
void ExpandAsModel(QTreeWidgetItem* item, const app::NavItem& it) {
  item->setExpanded(it.expanded);
  for (int i = 0; i < item->childCount(); ++i) ExpandAsModel(item->child(i), it.children[static_cast<std::size_t>(i)]);
}

}  // namespace

// treeId_ is the section index this tree reports in navSelect.
CTree::CTree(int treeId, QWidget* parent) : QTreeWidget(parent), treeId_(treeId) {
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setColumnCount(1);
  setFrameShape(QFrame::NoFrame);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new NavDelegate(this));
  setUniformRowHeights(true);
  setIndentation(16);
  // A name wider than the pane (a large interface font) scrolls instead of being cut.
  header()->setStretchLastSection(false);
  header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, kTreeBack);
  // The selected item is shown by its red italic text, not by a highlight bar.
  pal.setColor(QPalette::Highlight, kTreeBack);
  pal.setColor(QPalette::HighlightedText, QColor(255, 0, 0));
  setPalette(pal);
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
    // A null current item (the tree being cleared) reports nothing.
    if (!cur) return;
    emit navSelect(treeId_, PathOf(cur));
    // The view that shows the item took the focus; the next key walks on here.
    if (walking_ && isVisible()) setFocus(Qt::OtherFocusReason);
  });
  // Expanding shows the open-branch image, collapsing the closed one.
  connect(this, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem* i) {
    i->setData(0, kImageRole, 5);
    i->setData(0, kSelImageRole, 5);
  });
  connect(this, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem* i) {
    i->setData(0, kImageRole, 4);
    i->setData(0, kSelImageRole, 4);
  });
}

void CTree::mousePressEvent(QMouseEvent* event) {
  // Captured before the base handler runs, and only while the caret is held. A press on the
  // current item does not change it, so currentItemChanged would not fire and the choice is
  // emitted here instead.
  QTreeWidgetItem* caret = held_ ? currentItem() : nullptr;
  QTreeWidget::mousePressEvent(event);
  // The caret stays on an item whose dialog was closed, with nothing selected; a
  // click on it chooses it again as a click on any other item does.
  if (caret && currentItem() == caret && itemAt(event->position().toPoint()) == caret)
    emit navSelect(treeId_, PathOf(caret));
}

void CTree::mouseDoubleClickEvent(QMouseEvent* event) {
  // Emits before the base handling, so a double click reselects even the item that is already
  // current.
  if (QTreeWidgetItem* cur = currentItem()) emit navSelect(treeId_, PathOf(cur));
  QTreeWidget::mouseDoubleClickEvent(event);
}

void CTree::keyPressEvent(QKeyEvent* event) {
  // Enter or Return without Ctrl or Alt never reaches the base handler.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    QTreeWidgetItem* cur = currentItem();
    // unopened_ is the item where a keyboard walk refused a dialog; Enter on that very item opens
    // it.
    if (cur && unopened_.isValid() && unopened_ == currentIndex()) {
      // Now on purpose: the item opens its dialog, and the keyboard comes back here.
      unopened_ = QPersistentModelIndex();
      emit navSelect(treeId_, PathOf(cur));
      if (isVisible()) setFocus(Qt::OtherFocusReason);
      return;
    }
    // Any other Enter is passed on as enterView.
    emit enterView();
    return;
  }
  // Kept so a key that moves the caret to another item can drop the pending unopened item.
  const QModelIndex before = currentIndex();
  std::string refused;
  // While set, the currentItemChanged handler gives the focus back to the tree after navSelect.
  walking_ = true;
  {
    // A result table the walk reaches computes first; what that finds goes to the
    // message pane and the status bar, not into a box at every step, and no dialog
    // stops the walk.
    platform::NotesForMessages notes;
    // The base handler moves the current item, which emits navSelect synchronously inside the
    // notes scope.
    QTreeWidget::keyPressEvent(event);
    refused = notes.RefusedDialog();
  }
  walking_ = false;
  // A refused dialog marks this item and a note asks for Enter. A key that neither refused nor
  // moved the caret leaves unopened_ as it was.
  if (!refused.empty() && currentItem()) {
    unopened_ = currentIndex();
    platform::Messages().ShowNote(platform::Shortened(table_ui::S(currentItem()->text(0))) + "：按Enter打开“" + refused + "”");
  } else if (currentIndex() != before) {
    unopened_ = QPersistentModelIndex();
  }
}

void CTree::Populate(const app::NavTree& tree) {
  // Blocking signals keeps the clear and refill from sending navSelect back to the presenter.
  QSignalBlocker block(this);
  clearSelection();
  clear();
  for (const auto& it : tree) {
    QTreeWidgetItem* item = MakeItem(it);
    addTopLevelItem(item);
    ExpandAsModel(item, it);
  }
}

QTreeWidgetItem* CTree::ItemAt(const app::NavPath& path) const {
  // An empty path returns null. Path {2, 0} is the first child of the third top item; any index
  // out of range gives null.
  QTreeWidgetItem* item = nullptr;
  for (std::size_t k = 0; k < path.size(); ++k) {
    int i = path[k];
    item = k == 0 ? topLevelItem(i) : item->child(i);
    if (!item) return nullptr;
  }
  return item;
}

// The inverse of ItemAt: indices are prepended while climbing to the top. A top item is looked up
// through its treeWidget, so the item must be in a tree; null gives an empty path.
app::NavPath CTree::PathOf(const QTreeWidgetItem* item) {
  app::NavPath path;
  while (item) {
    const QTreeWidgetItem* parent = item->parent();
    int idx = parent ? parent->indexOfChild(const_cast<QTreeWidgetItem*>(item))
                     : item->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item));
    path.insert(path.begin(), idx);
    item = parent;
  }
  return path;
}

void CTree::SetItemHeight(int h) {
  // Heights below 8 become 8; doItemsLayout makes the uniform row height take effect.
  itemHeight_ = std::max(8, h);
  doItemsLayout();
}

NavPane::NavPane(app::CLTView& presenter, QWidget* parent) : QWidget(parent), nav_(presenter) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  for (int s = 0; s < app::kSectionCount; ++s) {
    // Tree s serves section s and stays hidden until RecalcLayout shows the current section.
    auto* t = new CTree(s, this);
    t->hide();
    connect(t, &CTree::navSelect, this, [this](int id, const app::NavPath& path) { nav_.OnUserSelect(id, path); });
    connect(t, &CTree::enterView, this, &NavPane::enterView);
    trees_[static_cast<std::size_t>(s)] = t;
  }
  // Registered after all trees exist, so callbacks from the presenter always find a tree.
  nav_.SetHost(this);
}

// Replaces the whole tree from the presenter's model of that section.
void NavPane::TreeRebuilt(int section) { Tree(section)->Populate(nav_.Tree(section)); }

void NavPane::SelectionMoved(int section) {
  CTree* t = Tree(section);
  // Without the blocker, setCurrentItem would echo the presenter's own move back to it as a user
  // choice.
  QSignalBlocker block(t);
  QTreeWidgetItem* item = t->ItemAt(nav_.Selection(section));
  // The caret is held exactly when the presenter's selection path resolves to no item.
  t->HoldCaret(!item);
  if (item) {
    t->setCurrentItem(item);
    t->scrollToItem(item);
  } else {
    // The caret stays (a dialog its item opened was closed): the arrow keys go on
    // from there, not from the top.
    t->clearSelection();
  }
  t->viewport()->update();
}

void NavPane::ItemRenamed(int section, const app::NavPath& path) {
  if (QTreeWidgetItem* item = Tree(section)->ItemAt(path)) {
    // Only the text changes; nothing happens unless the path resolves both in the widget and in
    // the model.
    if (const app::NavItem* it = nav_.ItemAt(section, path)) item->setText(0, table_ui::Q(it->text));
  }
}

void NavPane::RecalcLayout() {
  const int H = g_nRowHeight;
  SetHover(-1);  // the headers have moved
  for (int s = 0; s < app::kSectionCount; ++s) {
    CTree* t = Tree(s);
    t->setGeometry(ToQ(app::TreeRect(s, width(), height(), H)));
    t->setFont(g_fontUI);
    // Rows are one and a half character heights: a 16 px character gives 24 px rows.
    t->SetItemHeight(int(g_nCharHeight * 1.5));
    // Only the current section's tree is visible; the rest stay laid out but hidden.
    t->setVisible(s == nav_.CurrentSection());
  }
  update();
}

void NavPane::resizeEvent(QResizeEvent*) { RecalcLayout(); }

void NavPane::DrawHeader(QPainter& p, int s, bool hot) {
  // Where a header sits depends on the current section.
  QRect r = ToQ(app::HeaderRect(s, nav_.CurrentSection(), width(), height(), g_nRowHeight));
  p.fillRect(r, g_clrBtnFace);
  Frame3D(p, r, kLight, kDark);
  QColor text(0, 0, 0);
  if (hot) {
    p.fillRect(r.adjusted(2, 1, -2, -1), kHotFill);
    text = QColor(255, 0, 0);
  }
  p.setFont(g_fontUI);
  p.setPen(text);
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, table_ui::Q(app::kSectionCaptions[static_cast<std::size_t>(s)]));
}

void NavPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kTreeBack);
  Frame3D(p, rect(), kDark, kLight);
  // Only the header under the mouse is drawn hot.
  for (int s = 0; s < app::kSectionCount; ++s) DrawHeader(p, s, s == hover_);
}

void NavPane::mousePressEvent(QMouseEvent* event) {
  QPoint pt = event->position().toPoint();
  // The presenter hit-tests the click against the same header layout.
  nav_.OnHeaderClick(pt.x(), pt.y(), width(), height(), g_nRowHeight);
}

void NavPane::SetHover(int s) {
  if (s == hover_) return;
  hover_ = s;
  setCursor(s >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

void NavPane::mouseMoveEvent(QMouseEvent* event) {
  QPoint pt = event->position().toPoint();
  int s = app::HeaderAt(pt.x(), pt.y(), nav_.CurrentSection(), width(), height(), g_nRowHeight);
  // The current section's header is never shown hot, since clicking it would change nothing.
  SetHover(s == nav_.CurrentSection() ? -1 : s);
}

void NavPane::leaveEvent(QEvent*) { SetHover(-1); }

bool NavPane::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QPoint pt = help->pos();
    const int s = app::HeaderAt(pt.x(), pt.y(), nav_.CurrentSection(), width(), height(), g_nRowHeight);
    if (s >= 0) {
      // The frame's 视图 menu opens the sections with Ctrl+1 to Ctrl+4.
      const QString key = QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + s)).toString(QKeySequence::NativeText);
      QToolTip::showText(help->globalPos(),
                         table_ui::Q(app::kSectionCaptions[static_cast<std::size_t>(s)]) + QStringLiteral("。快捷键") + key, this);
    } else {
      QToolTip::hideText();
      event->ignore();
    }
    // The tooltip event counts as handled either way; away from a header the tip is hidden and the
    // event is marked ignored.
    return true;
  }
  return QWidget::event(event);
}

}  // namespace app_ui
