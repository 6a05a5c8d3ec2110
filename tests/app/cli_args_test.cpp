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
      // What scripts write: "all" in any case, "--" ending the options, a value
      // that looks like an option.
      {{"--compute", "a.qvt", "--table", "ALL", "--format", "csv", "--output", "d"}, Mode::Compute, "all", "d",
       Format::Csv},
      {{"--compute", "a.qvt", "--list-tables", "--"}, Mode::Compute, "", "", Format::None, true},
      {{"--compute", "a.qvt", "--table", "KZD", "--format", "csv", "--output", "--help", "--"}, Mode::Compute, "KZD",
       "--help", Format::Csv},
      {{"--", "--compute", "a.qvt"}, Mode::Window},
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
      {{"--compute", "a.qvt", "--list-tables", "--", "--help"}, Mode::Usage, "", "", Format::None, false,
       "多余的参数“--help”"},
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

// Tables whose names clash (a custom table named like a built-in one, names that
// differ only where a file name cannot hold them, or in letter case) each get a file
// of their own: the first keeps the name, the others get the first free "(k)".
TEST(CommandLineArguments, EveryTableGetsAFileNameOfItsOwn) {
  const std::vector<std::string> tables = {"平差成果表", "成果:A", "平差成果表", "成果*A", "成果_A(2)", "成果?A",
                                           "Tab",        "TAB",    std::string(300, 'x'), std::string(300, 'x')};
  const std::vector<std::string> stems = {"平差成果表", "成果_A", "平差成果表(2)", "成果_A(2)", "成果_A(2)(2)",
                                          "成果_A(3)",  "Tab",    "TAB(2)",        std::string(200, 'x'),
                                          std::string(200, 'x') + "(2)"};
  EXPECT_EQ(app::cli::UniqueTableFileStems(tables), stems);
  // A name cut to fit a file name never ends inside a character.
  const std::string wide = app::cli::UniqueTableFileStems({[] {
                             std::string s;
                             for (int i = 0; i < 100; ++i) s += "表";
                             return s;
                           }()})[0];
  EXPECT_EQ(wide.size(), 198u);
}

// What reaches the terminal: every quoted text shortened (a path by its middle, so
// that its file name stays), one line end per line, and no byte that is not UTF-8.
TEST(CommandLineArguments, MessagesReachTheTerminalShortAndInUtf8) {
  std::string longName;
  for (int i = 0; i < 500; ++i) longName += "表";
  const std::string longPath = "/srv/" + std::string(4000, 'd') + "/job.qvt";
  const struct {
    const char* what;
    std::string message, shown;
  } cases[] = {
      {"a long quote", "作业中没有表格“" + longName + "”。", "作业中没有表格“" + longName.substr(0, 40 * 3) + "…”。"},
      {"a long path", "作业“" + longPath + "”未能打开。",
       "作业“/srv/" + std::string(15, 'd') + "…" + std::string(52, 'd') + "/job.qvt”未能打开。"},
      {"a short path stays whole", "文件“/home/a/作业.qvt”", "文件“/home/a/作业.qvt”"},
      {"a GBK file name", "作业“/tmp/\xB2\xE2\xCA\xD4.qvt”未能打开。", "作业“/tmp/\\xB2\\xE2\\xCA\\xD4.qvt”未能打开。"},
      {"CR LF and control bytes", "第一行\r\n第二行\x1B[31m\t完\n", "第一行\n第二行\\x1B[31m\t完\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(app::cli::ForTerminal(c.message), c.shown);
  }
}

}  // namespace
