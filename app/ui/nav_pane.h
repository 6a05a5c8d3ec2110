#pragma once
// The navigation pane on screen: four section headers stacked like an outlook bar and
// the tree of the current section between them. It paints what the CLTView presenter
// holds and passes the user's clicks to it.
#include <QTreeWidget>
#include <QWidget>
#include <array>

#include "app/nav.h"

namespace app_ui {

// One section's tree; sends every selection (and double click) to the presenter.
class CTree : public QTreeWidget {
  Q_OBJECT
 public:
  CTree(int treeId, QWidget* parent);
  int TreeId() const { return treeId_; }
  void Populate(const app::NavTree& tree);
  QTreeWidgetItem* ItemAt(const app::NavPath& path) const;
  static app::NavPath PathOf(const QTreeWidgetItem* item);
  void SetItemHeight(int h);
  int ItemHeight() const { return itemHeight_; }
  // The presenter selects nothing, and the caret stays on the current item.
  void HoldCaret(bool held) { held_ = held; }

 signals:
  void navSelect(int treeId, const app::NavPath& path);
  // Enter: the user leaves the tree for the view it opened.
  void enterView();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  // Walking the tree by keys opens each item but keeps the keyboard in the tree,
  // though the view that shows the item takes the focus; an item that would open a
  // dialog shows without it and names it in a note. Enter opens that dialog, else
  // moves into the view.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int treeId_;
  int itemHeight_ = 18;
  bool walking_ = false;  // inside a key press that may move the current item
  QPersistentModelIndex unopened_;  // the item the walk reached without its dialog
  bool held_ = false;
};

class NavPane : public QWidget, public app::INavPaneHost {
  Q_OBJECT
 public:
  NavPane(app::CLTView& presenter, QWidget* parent = nullptr);

  app::CLTView& Presenter() { return nav_; }
  CTree* Tree(int section) const { return trees_[static_cast<std::size_t>(section)]; }
  int HoveredHeader() const { return hover_; }

  // INavPaneHost
  void TreeRebuilt(int section) override;
  void SelectionMoved(int section) override;
  void ItemRenamed(int section, const app::NavPath& path) override;
  void RecalcLayout() override;
  bool IsPaneVisible() const override { return isVisible() || !requireVisible_; }

  // Offscreen tests drive a pane that is never shown.
  void SetRequireVisible(bool on) { requireVisible_ = on; }

 signals:
  // Enter in a tree: the keyboard goes to the view in the right pane.
  void enterView();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool event(QEvent* event) override;  // a header's tip names its key

 private:
  void DrawHeader(QPainter& p, int section, bool hot);
  void SetHover(int section);

  app::CLTView& nav_;
  std::array<CTree*, 4> trees_{};
  int hover_ = -1;
  bool requireVisible_ = true;
};

}  // namespace app_ui
