// The program: the command-line mode when its switches are given; otherwise one
// QApplication, the views registered with the frame, one CvornApp, the message loop.
#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_run.h"
#include "app/cli_args.h"
#include "app/ui/cvorn_app.h"
#include "table/ui/dialog_texts.h"

int main(int argc, char** argv) {
  const app::cli::Options cli = app::cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (cli.mode != app::cli::Options::Mode::Window) return app_cli::RunCommandLine(cli, std::cout, std::cerr);

  QApplication qapp(argc, argv);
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
