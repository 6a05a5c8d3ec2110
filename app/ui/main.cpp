// The program: the command-line mode when its switches are given; otherwise one
// QApplication, the views registered with the frame, one CvornApp, the message loop.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/cli_run.h"
#include "app/cli_args.h"
#include "app/ui/cvorn_app.h"
#include "app/ui/program_application.h"
#include "table/ui/dialog_texts.h"

namespace {

// The window needs a display; without one Qt would abort in English. What the user
// can do instead is said before anything is built.
bool DisplayMissing() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  const std::string platform = set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  if (platform.rfind("xcb", 0) == 0) return !set("DISPLAY");
  if (platform.rfind("wayland", 0) == 0) return !set("WAYLAND_DISPLAY");
  if (!platform.empty()) return false;  // offscreen, vnc and the like need none
  return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

constexpr const char* kNoDisplay =
    "quintar：程序窗口需要图形显示，但没有找到可用的显示（DISPLAY或WAYLAND_DISPLAY）。\n"
    "没有显示也能计算作业：quintar --compute 作业文件.qvt --table 表格 --format 格式 --output 输出\n"
    "用“quintar --help”查看用法。\n";

// A display that is named but cannot be reached ends in Qt's fatal message: said in
// Chinese instead, without a core dump.
// Qt's other messages while it starts wait: after a failure they would only repeat
// the failure in English.
QtMessageHandler g_qtOwnHandler = nullptr;
std::vector<std::pair<QtMsgType, QString>> g_startMessages;

void NoDisplayHandler(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    g_startMessages.emplace_back(type, text);
    return;
  }
  std::fputs(kNoDisplay, stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  const app::cli::Options cli = app::cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (cli.mode != app::cli::Options::Mode::Window) return app_cli::RunCommandLine(cli, std::cout, std::cerr);
  if (DisplayMissing()) {
    std::cerr << kNoDisplay;
    return 1;
  }

  g_qtOwnHandler = qInstallMessageHandler(NoDisplayHandler);
  app_ui::ProgramApplication qapp(argc, argv);
  qInstallMessageHandler(g_qtOwnHandler);
  for (const auto& [type, text] : g_startMessages) {
    if (g_qtOwnHandler) g_qtOwnHandler(type, QMessageLogContext(), text);
  }
  g_startMessages.clear();
  Q_INIT_RESOURCE(res);
  QApplication::setApplicationName(QStringLiteral("Quintar"));
  QApplication::setOrganizationName(QString::fromUtf8("Norvale软件"));
  // Qt's own buttons and dialogs ("确定", "取消", file and print dialogs) in Chinese.
  table_ui::InstallDialogTranslations(qapp);
  app_cli::RegisterProgramViews();
  app_ui::CvornApp app;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  if (!app.InitInstance(args)) return 1;
  return qapp.exec();
}
