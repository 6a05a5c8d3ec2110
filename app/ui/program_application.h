#pragma once
// The program's QApplication, the window's and the command line's alike.
#include <QApplication>
#include <clocale>

namespace app_ui {

// Qt sets every category of the C library's locale from the environment as it starts;
// the numeric one goes back to "C" at once, before any file is written, so that what
// prints through the C library (the spreadsheet writer's numbers, widths and margins)
// has a point under a comma-decimal locale too. QLocale still follows the user.
class ProgramApplication : public QApplication {
 public:
  ProgramApplication(int& argc, char** argv) : QApplication(argc, argv) { std::setlocale(LC_NUMERIC, "C"); }
};

}  // namespace app_ui
