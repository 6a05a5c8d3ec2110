#pragma once
// The whole program with its window on a job (offscreen), for the tests that drive it
// as a user does, over the test's fake ports and a profile held in memory.
#include <QApplication>
#include <memory>
#include <string>

#include "app/ui/cvorn_app.h"
#include "app/ui/main_frame.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "table/export/export_ports.h"
#include "table/ui/export_dialogs.h"
#include "table/ui/ui_scale.h"
#include "tests/app/qt_test_app.h"

namespace program_test {

// One QApplication for the test program, at the interface scale the program starts
// with; `name` counts the first time only.
inline QApplication& ScaledApp(const char* name) {
  static std::string program = name;
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  static QApplication* app = [] {
    auto* a = new QApplication(argc, argv);
    InitQuintarResources();  // the help pages the help view shows
    SetUiScale(9);
    return a;
  }();
  return *app;
}

// The program as it starts with a job named on its command line (CvornApp), with the
// export dialogs of Qt. The QApplication is passed in so that it is there first; the
// views are registered by the test, as its program does.
struct WholeProgram {
  explicit WholeProgram(QApplication& /*made first*/) {
    oldDialogs = table::SetExportDialogs(&table_ui::ExportDialogsOfQt());
  }
  ~WholeProgram() {
    app.reset();
    table::SetExportDialogs(oldDialogs);
  }
  WholeProgram(const WholeProgram&) = delete;
  WholeProgram& operator=(const WholeProgram&) = delete;

  bool Open(const std::string& path) {
    app = std::make_unique<app_ui::CvornApp>();
    app_ui::CvornApp::Options o;
    o.installPorts = false;
    o.fileTypes = false;
    if (!app->InitInstance({QString::fromStdString(path)}, o)) return false;
    frame = app->Frame();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return true;
  }

  platform::ScopedMemoryServices services;
  platform::FakeMessagePort messages;
  std::unique_ptr<app_ui::CvornApp> app;
  app_ui::CMainFrame* frame = nullptr;
  table::IExportDialogs* oldDialogs = nullptr;
};

}  // namespace program_test
