// The command line of the no-window mode: what starts it, what it asks for, and the
// usage faults that end it with status 2 before any job is touched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/cli_args.h"

namespace {

using app::cli::Format;
using app::cli::Options;
using Mode = Options::Mode;

struct ArgsCase {
  std::vector<std::string> args;
  Mode mode;
  std::string table = "", output = "";
  Format format = Format::None;
  bool list = false;
  std::string errorHas = "";
};

TEST(CommandLineArguments, ReadsModesAndRefusesWhatCannotRun) {
  const ArgsCase cases[] = {
      // The window's own command lines stay the window's.
      {{}, Mode::Window},
      {{"job.qvt"}, Mode::Window},
      {{"-platform", "offscreen", "job.qvt"}, Mode::Window},
      {{"--help"}, Mode::Help},
      {{"-h"}, Mode::Help},
      {{"--compute", "a.qvt", "--help"}, Mode::Help},
      {{"--version"}, Mode::Version},
      {{"--compute", "a.qvt", "--table", "平差成果表", "--format", "csv", "--output", "-"}, Mode::Compute, "平差成果表",
       "-", Format::Csv},
      {{"--compute=a.qvt", "--table=all", "--format=xlsx", "--output=b.xlsx"}, Mode::Compute, "all", "b.xlsx",
       Format::Xlsx},
      {{"--output", "o.dxf", "--format", "dxf", "--table", "KZD", "--compute", "a.qvt"}, Mode::Compute, "KZD", "o.dxf",
       Format::Dxf},
      {{"--compute", "a.qvt", "--list-tables"}, Mode::Compute, "", "", Format::None, true},
      // Faults of usage, each named.
      {{"--table", "KZD"}, Mode::Usage, "", "", Format::None, false, "--compute"},
      {{"--compute", "a.qvt"}, Mode::Usage, "", "", Format::None, false, "--table"},
      {{"--compute", "a.qvt", "--table", "KZD", "--output", "x"}, Mode::Usage, "", "", Format::None, false, "--format"},
      {{"--compute", "a.qvt", "--table", "KZD", "--format", "txt"}, Mode::Usage, "", "", Format::None, false,
       "--output"},
      {{"--compute", "a.qvt", "--table", "KZD", "--format", "pdf", "--output", "x"}, Mode::Usage, "", "",
       Format::None, false, "pdf"},
      {{"--compute", "a.qvt", "--table", "KZD", "--format", "xlsx", "--output", "-"}, Mode::Usage, "", "",
       Format::None, false, "标准输出"},
      {{"--compute", "a.qvt", "--table", "KZD", "--format", "odt", "--output", "-"}, Mode::Usage, "", "", Format::None,
       false, "标准输出"},
      {{"--compute", "a.qvt", "--list-tables", "--table", "KZD"}, Mode::Usage, "", "", Format::None, false,
       "--list-tables"},
      {{"--compute", "a.qvt", "--compute", "b.qvt", "--list-tables"}, Mode::Usage, "", "", Format::None, false,
       "只能给一次"},
      {{"--compute"}, Mode::Usage, "", "", Format::None, false, "缺少取值"},
      {{"--compute", "a.qvt", "--list-tables", "--colour"}, Mode::Usage, "", "", Format::None, false, "--colour"},
      {{"--compute", "a.qvt", "--list-tables", "extra.qvt"}, Mode::Usage, "", "", Format::None, false, "extra.qvt"},
      {{"--compute", "a.qvt", "--list-tables=yes"}, Mode::Usage, "", "", Format::None, false, "不带取值"},
      {{"--compute=", "--list-tables"}, Mode::Usage, "", "", Format::None, false, "为空"},
  };
  for (const ArgsCase& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Options o = app::cli::ParseArguments(c.args);
    EXPECT_EQ(o.mode, c.mode);
    if (c.mode == Mode::Compute) {
      EXPECT_EQ(o.job.empty(), false);
      EXPECT_EQ(o.table, c.table);
      EXPECT_EQ(o.output, c.output);
      EXPECT_EQ(o.format, c.format);
      EXPECT_EQ(o.listTables, c.list);
    }
    if (c.mode == Mode::Usage) {
      EXPECT_NE(o.error.find(c.errorHas), std::string::npos) << o.error;
    }
  }
}

TEST(CommandLineArguments, TableFileNamesHoldNoPathSeparators) {
  const struct {
    std::string name;
    Format f;
    std::string file;
  } cases[] = {
      {"平差成果表", Format::Txt, "平差成果表.txt"},
      {"1、前方交会", Format::Odt, "1、前方交会.odt"},
      {"a/b\\c:d", Format::Csv, "a_b_c_d.csv"},
      {"..", Format::Dxf, "_...dxf"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::cli::TableFileName(c.name, c.f), c.file);
}

}  // namespace
