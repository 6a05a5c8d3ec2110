#pragma once
// The command-line mode: a job computed and one result table (or all of them)
// written through the table exporters, without a window. This part only reads the
// arguments and holds the texts; app/cli/ runs the program behind them.
#include <string>
#include <vector>

namespace app::cli {

inline constexpr int kExitOk = 0;      // computed and written
inline constexpr int kExitRefused = 1;  // the job was refused or the computation stopped
inline constexpr int kExitUsage = 2;    // the arguments were wrong

// The formats of the table buttons: 文本 as a text table or as CSV, EXCEL, WORD, CAD.
enum class Format { None, Txt, Csv, Xlsx, Odt, Dxf };

// "all" names every result table of the job.
inline constexpr const char* kAllTables = "all";
// "-" writes a text format to standard output.
inline constexpr const char* kStdout = "-";

struct Options {
  enum class Mode { Window, Help, Version, Compute, Usage } mode = Mode::Window;
  std::string job;      // --compute
  std::string table;    // --table
  std::string output;   // --output
  Format format = Format::None;
  bool listTables = false;
  std::string error;    // Usage: what was wrong, in Chinese
};

// Reads the program's arguments (without argv[0]). Arguments without any of the mode's
// switches leave the window mode (the window reads its job name itself).
Options ParseArguments(const std::vector<std::string>& args);

// "--help" and "--version".
std::string HelpText();
std::string VersionText();

// File suffix of a format, without the dot ("txt", "csv", "xlsx", "odt", "dxf").
const char* FormatSuffix(Format f);
// Whether the format can go to standard output.
bool IsTextFormat(Format f);
// The file name of a table written by "--table all": its name with the characters a
// file name cannot hold replaced, and the format's suffix.
std::string TableFileName(const std::string& tableName, Format f);
// The file names (without suffix) of the tables of one "--table all", in order: each
// table's own, and where it would be one an earlier table has (letter case aside, as
// on the disks of other systems) the first free "name(2)", "name(3)" ..., as the
// sheets of a workbook are named. The same tables always get the same names.
std::vector<std::string> UniqueTableFileStems(const std::vector<std::string>& tableNames);

// A message as it goes onto the terminal: quoted texts shortened (a path to its
// beginning and end), CR LF as one line end, and every byte that is no UTF-8 text
// (a file name in another encoding, a control character) as \xNN.
std::string ForTerminal(const std::string& message);

}  // namespace app::cli
