#pragma once
// The whole program shown on a job with its window active (offscreen), every view
// registered, for the tests that drive it by clicks and keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <memory>

#include "app/ui/cvorn_app.h"
#include "app/ui/help_view.h"
#include "app/ui/main_frame.h"
#include "app/ui/nav_pane.h"
#include "drawing/ui/draw_view_plug.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "records/ui/records_view.h"
#include "table/ui/table_widget.h"
#include "tools/ui/tools_view.h"
#include "traverse/ui/traverse_view.h"

namespace program_test {

// Watches for a modal dialog of type D, notes its title and closes it (Cancel).
template <class D>
struct DialogCatcher {
  QString title;
  int seen = 0;
  QTimer timer;
  DialogCatcher() {
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
        ++seen;
        title = d->windowTitle();
        d->reject();
      }
    });
    timer.start();
  }
};

class ShownProgramTest : public ::testing::Test {
 protected:
  // The program started on `job` (its QApplication made first); `tree` is the first
  // section's tree, `grid` the traverse view.
  void Show(const char* job) {
    static bool registered = [] {
      records_ui::RegisterRecordsView();
      traverse_ui::RegisterTraverseView();
      tools_ui::RegisterToolsView();
      drawing_ui::RegisterDrawView();
      app_ui::RegisterHelpView();
      return true;
    }();
    (void)registered;
    program = std::make_unique<app_ui::CvornApp>();
    app_ui::CvornApp::Options o;
    o.installPorts = false;
    o.fileTypes = false;
    o.show = false;
    ASSERT_TRUE(program->InitInstance({QString(job)}, o));
    frame = program->Frame();
    frame->resize(1200, 800);
    frame->show();
    QApplication::setActiveWindow(frame);
    Settle();
    tree = frame->NavPaneWidget()->Tree(1);
    grid = qobject_cast<CTableWidget*>(frame->View(app::kTraverseViewId));
    ASSERT_NE(grid, nullptr);
  }
  void TearDown() override { program.reset(); }

  static void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  QTreeWidgetItem* Item(const char* text) const {
    const auto found = tree->findItems(QString::fromUtf8(text), Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
  }
  // A click as the window system delivers it: it gives the focus by the widget's policy.
  void Click(QTreeWidgetItem* item) {
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
    Settle();
  }

  platform::ScopedMemoryServices services;
  platform::FakeMessagePort messages;
  std::unique_ptr<app_ui::CvornApp> program;
  app_ui::CMainFrame* frame = nullptr;
  app_ui::CTree* tree = nullptr;
  CTableWidget* grid = nullptr;
};

}  // namespace program_test
