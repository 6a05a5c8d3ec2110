#pragma once
// One QApplication for a benchmark program, offscreen whatever the environment says.
#include <QApplication>

namespace bench_app {

inline QApplication& OffscreenApp() {
  static int argc = 1;
  static char name[] = "app_bench";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace bench_app
