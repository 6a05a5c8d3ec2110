#pragma once
// The installed program started by a test in its command-line mode: a home of its own
// for the test and the programs it starts, and an environment without any display.
#include <QApplication>
#include <QByteArray>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "app/ui/program_application.h"
#include "platform/textfile.h"

namespace cli_program {

// One home for the test and the programs it starts: an empty profile.
inline const QTemporaryDir& Home() {
  static QTemporaryDir home;
  return home;
}

// The test's QApplication, the program's own, made once in Home(); `name` counts the
// first time only.
inline QApplication& AppAtHome(const char* name) {
  static std::string program = name;
  static int argc = 1;
  static char* argv[] = {program.data(), nullptr};
  static QApplication* app = [] {
    const QByteArray h = Home().path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    return new app_ui::ProgramApplication(argc, argv);
  }();
  return *app;
}

// The test's environment less everything that could reach a display.
inline QProcessEnvironment WithoutDisplay() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
  return env;
}

struct Outcome {
  int status = -1;  // -2 crashed, -3 still running at a time limit
  std::string out, err;  // UTF-8
};

// The exit status of a finished run, -2 where it crashed.
inline int StatusOf(const QProcess& p) { return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2; }

inline std::string Bytes(const std::string& path) {
  auto b = platform::ReadFileBytes(path, std::size_t(64) << 20);
  return b ? *b : std::string();
}

inline QStringList Args(std::initializer_list<std::string> a) {
  QStringList l;
  for (const auto& s : a) l << QString::fromStdString(s);
  return l;
}

}  // namespace cli_program
