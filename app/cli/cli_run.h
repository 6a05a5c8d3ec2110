#pragma once
// The command-line mode behind app/cli_args.h: the whole program built as the window
// builds it (frame, views, document) but never shown, on Qt's offscreen platform, so
// it needs no display. The job is opened by the document, computed by the views'
// own 计算 commands and written by the tables' own export buttons; what would be a
// message box goes to the error stream, and what would be a file chooser answers
// with the output path.
#include <memory>
#include <ostream>

#include "app/cli_args.h"

class QObject;

namespace app_cli {

// Registers the views of the program with the frame (the window and this mode
// build the same program).
void RegisterProgramViews();

// Runs the mode for parsed options (Help, Version, Usage or Compute) and returns the
// exit status. A Qt application must not exist yet: Compute makes its own, offscreen.
// out takes the table text of "--output -" and the list of "--list-tables"; err every
// message. Both are UTF-8 and stand for the process's standard output and error: a
// write to out that fails (a full disk, a closed descriptor) fails the run.
int RunCommandLine(const app::cli::Options& options, std::ostream& out, std::ostream& err);

// The mode's last guard against a hang: while the returned object lives, any window
// that is shown (a modal dialog that did not ask the message port first) is closed at
// once as after 取消, err says so, and *tripped is set. Needs the application.
std::unique_ptr<QObject> InstallWindowGuard(std::ostream& err, bool* tripped);

}  // namespace app_cli
