// The command-line mode as a user runs it: the installed program started without any
// display (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM), its exit status, its
// messages on standard error, the job file left as it was, and the table it writes
// compared with the same table written in the window by the table's own button.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/cli/cli_run.h"
#include "app/nav.h"
#include "app/ui/cvorn_app.h"
#include "app/ui/main_frame.h"
#include "drawing/ui/export_cad_dlg.h"
#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "records/gcjl_view.h"
#include "table/export/zip_parts.h"
#include "table/table_view.h"
#include "table/ui/export_dialogs.h"
#include "table/ui/table_widget.h"
#include "table/ui/ui_scale.h"
#include "tests/app/cli_program.h"
#include "tests/app/whole_program.h"
#include "tools/tool_codes.h"
#include "traverse/codes.h"

namespace {

namespace fs = std::filesystem;

using cli_program::Args;
using cli_program::Bytes;
using cli_program::Home;
using cli_program::Outcome;

// The test and the programs it starts share one (empty) profile: custom tables and
// print set-up are the same on both sides.
QApplication& App() {
  static QApplication* app = [] {
    QApplication* a = &cli_program::AppAtHome("app_cli_test");
    QApplication::setApplicationName(QStringLiteral("Quintar"));
    QApplication::setOrganizationName(QString::fromUtf8("Norvale软件"));
    SetUiScale(9);
    return a;
  }();
  return *app;
}

std::string Example(const std::string& name) { return std::string(QUINTAR_SOURCE_DIR) + "/examples/" + name; }

void WriteBytes(const std::string& path, const std::string& bytes) { ASSERT_TRUE(platform::WriteFileAtomic(path, bytes)); }

// Where the program's standard output goes: to the test, appended to a file, or
// nowhere (closed before the program starts).
struct Launch {
  std::string stdoutFile;
  bool stdoutClosed = false;
  // Set: every locale variable is cleared and this one (if any) is de_DE.UTF-8.
  std::optional<std::string> germanVariable;
  std::vector<std::pair<QString, QString>> env;  // set for this run
};

// The test's environment less any display, with only `variable` (if any) naming a
// locale: de_DE.UTF-8, whose decimal mark is a comma.
QProcessEnvironment WithGermanVariable(const std::string& variable) {
  QProcessEnvironment env = cli_program::WithoutDisplay();
  for (const QString& k : env.keys())
    if (k == QLatin1String("LANG") || k == QLatin1String("LANGUAGE") || k.startsWith(QLatin1String("LC_"))) env.remove(k);
  if (!variable.empty()) env.insert(QString::fromStdString(variable), QStringLiteral("de_DE.UTF-8"));
  return env;
}

// The program in its command-line mode, with nothing that could reach a display.
Outcome Quintar(const QStringList& args, const Launch& how = {}) {
  App();
  QProcess p;
  QProcessEnvironment env = how.germanVariable ? WithGermanVariable(*how.germanVariable) : cli_program::WithoutDisplay();
  for (const auto& [k, v] : how.env) env.insert(k, v);
  p.setProcessEnvironment(env);
  if (!how.stdoutFile.empty()) p.setStandardOutputFile(QString::fromStdString(how.stdoutFile), QIODevice::Append);
  if (how.stdoutClosed) {
    QStringList shell{QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$@\" >&-"), QString::fromUtf8(QUINTAR_PROGRAM)};
    p.start(QStringLiteral("/bin/sh"), shell + args);
  } else {
    p.start(QString::fromUtf8(QUINTAR_PROGRAM), args);
  }
  Outcome r;
  if (!p.waitForFinished(120000)) {
    p.kill();
    p.waitForFinished();
    ADD_FAILURE() << "the program did not finish";
    return r;
  }
  r.status = cli_program::StatusOf(p);
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
  }
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  // A copy of an example job in the test's folder.
  std::string Job(const std::string& example) {
    const std::string p = Path(example);
    WriteBytes(p, Bytes(Example(example)));
    return p;
  }
  QTemporaryDir dir_;
};

// ---- exit status and messages -------------------------------------------------------

TEST_F(CommandLineTest, ExitStatusSaysWhatBecameOfTheJob) {
  const std::string network = Job("network.qvt");
  const std::string notJob = Path("notes.qvt");
  WriteBytes(notJob, "survey notes\r\n");
  // A newer job: the question is answered No, so nothing unsure is computed.
  std::string newer = Bytes(Example("network.qvt"));
  newer.replace(newer.find("\r\n520\r\n"), 7, "\r\n521\r\n");
  WriteBytes(Path("newer.qvt"), newer);
  // The angle at D2 left out: the computation stops naming row and point.
  std::string noAngle = Bytes(Example("closed-traverse.qvt"));
  noAngle.replace(noAngle.find("D2,262 22 07.2,"), 15, "D2,,");
  WriteBytes(Path("no-angle.qvt"), noAngle);
  const std::string out = Path("out.csv");

  const struct {
    const char* what;
    QStringList args;
    int status;
    std::vector<std::string> errHas;
    std::string outHas;
  } cases[] = {
      {"computed and written", Args({"--compute", network, "--table", "平差成果表", "--format", "csv", "--output", "-"}),
       0, {}, "平差计算成果表"},
      {"a code names the table too", Args({"--compute", network, "--table", "chengguo", "--format", "csv", "--output", out}),
       0, {}, ""},
      {"listed", Args({"--compute", network, "--list-tables"}), 0, {}, "平差成果表\tCHENGGUO\n"},
      {"missing job", Args({"--compute", Path("none.qvt"), "--table", "KZD", "--format", "txt", "--output", out}), 1,
       {"none.qvt", "未能打开"}, ""},
      {"not a job", Args({"--compute", notJob, "--table", "KZD", "--format", "txt", "--output", out}), 1,
       {"不是Quintar当前版本文件！"}, ""},
      {"newer job declined", Args({"--compute", Path("newer.qvt"), "--table", "KZD", "--format", "txt", "--output", out}),
       1, {"正在读取高版本数据，可能出错！", "回答“否”"}, ""},
      {"computation stops", Args({"--compute", Path("no-angle.qvt"), "--table", "KZD", "--format", "txt", "--output", out}),
       1, {"第4点(D2)", "平差计算中止"}, ""},
      {"no such table", Args({"--compute", network, "--table", "平差表", "--format", "txt", "--output", out}), 2,
       {"平差表", "--list-tables"}, ""},
      {"workbook to a terminal", Args({"--compute", network, "--table", "KZD", "--format", "xlsx", "--output", "-"}), 2,
       {"标准输出", "--help"}, ""},
      // "all" writes into a folder: one that cannot be made is a failed write, a file
      // named instead of a folder a wrong command line.
      {"folder cannot be made", Args({"--compute", network, "--table", "all", "--format", "csv", "--output", notJob + "/t"}),
       1, {"notes.qvt/t", "未能建立", "路径中有一项不是文件夹"}, ""},
      {"file for a folder", Args({"--compute", network, "--table", "all", "--format", "csv", "--output", notJob}), 2,
       {"notes.qvt", "不是文件夹"}, ""},
      {"no job", Args({"--table", "KZD", "--format", "txt", "--output", out}), 2, {"--compute"}, ""},
      // Forms a script uses: a run that only checks that the job computes, "all" in
      // capitals, "--" after the options.
      {"output thrown away", Args({"--compute", network, "--table", "平差成果表", "--format", "xlsx", "--output", "/dev/null"}),
       0, {}, ""},
      {"all of them thrown away", Args({"--compute", network, "--table", "ALL", "--format", "txt", "--output", "/dev/null"}),
       0, {}, ""},
      {"end of options", Args({"--compute", network, "--table", "KZD", "--format", "csv", "--output", "-", "--"}), 0, {},
       "控制点成果表"},
      {"help", Args({"--help"}), 0, {}, "--compute 作业文件.qvt --table 表格 --format 格式 --output 输出"},
      {"version", Args({"--version"}), 0, {}, "Quintar5.2版\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Quintar(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& h : c.errHas) EXPECT_NE(r.err.find(h), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
    // Messages go to standard error only, never into the table text.
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

// What the window's notes pane shows after 计算 reaches standard error, one line a
// note, and the job still counts as computed; a clean job says nothing.
TEST_F(CommandLineTest, NotesOfTheComputationGoToStandardError) {
  // 30″ added to the angle at D2 of the closed traverse.
  std::string blunder = Bytes(Example("closed-traverse.qvt"));
  blunder.replace(blunder.find("D2,262 22 07.2,"), 15, "D2,262 22 37.2,");
  WriteBytes(Path("blunder.qvt"), blunder);
  const struct {
    const char* what;
    std::string job;
    std::string err;
  } cases[] = {
      {"blundered", Path("blunder.qvt"),
       "注意：方位角闭合差30.30″超限（限差24.49″）\n"
       "注意：D2 角度(D1→D3)的标准化残差为4.26（>3.29），可能含有粗差。\n"},
      {"clean", Job("closed-traverse.qvt"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Quintar(Args({"--compute", c.job, "--table", "PMJSH", "--format", "csv", "--output", "-"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_NE(r.out.find(c.err.empty() ? "|fβ| < fβ允" : "|fβ| > fβ允 超限"), std::string::npos) << r.out;
  }
}

// Whatever name reaches the job (a path of its own, a link either way, "..", the
// descriptor of the open file, a folder that "all" writes into, standard output),
// the job is refused as an output before anything is computed or written.
TEST_F(CommandLineTest, OutputThatIsTheJobIsRefused) {
  const std::string job = Job("network.qvt");
  const std::string before = Bytes(job);
  const std::string folder = dir_.path().toStdString();
  const std::string base = fs::path(folder).filename().string();
  fs::create_directory(Path("sub"));
  fs::create_symlink(job, Path("link.qvt"));
  // A job named as "all" names a table's file, in the folder "all" writes into.
  fs::create_directory(Path("tables"));
  const std::string tableJob = Path("tables/平差成果表.csv");
  WriteBytes(tableJob, before);
  // The job open on a descriptor the program inherits.
  const int fd = ::open(job.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  const std::string viaFd = "/proc/self/fd/" + std::to_string(fd);

  auto one = [](const std::string& j, const std::string& out, const char* format = "csv") {
    return Args({"--compute", j, "--table", "平差成果表", "--format", format, "--output", out});
  };
  const struct {
    const char* what;
    QStringList args;
    std::string job;  // the file that must stay as it was
    Launch how;
  } cases[] = {
      {"the same name", one(job, job), job, {}},
      {"with ./", one(job, folder + "/./network.qvt"), job, {}},
      {"with // and ..", one(job, folder + "/sub//../network.qvt"), job, {}},
      {"through the parent folder", one(job, Path("sub") + "/../../" + base + "/network.qvt"), job, {}},
      {"a link to the job", one(job, Path("link.qvt")), job, {}},
      {"the job opened through a link", one(Path("link.qvt"), job), job, {}},
      {"the open job's descriptor", one(job, viaFd), job, {}},
      {"the job opened by its descriptor", one(viaFd, job), job, {}},
      {"a folder not there, then back", one(job, Path("none") + "/../network.qvt"), job, {}},
      {"a workbook", Args({"--compute", job, "--table", "all", "--format", "xlsx", "--output", job}), job, {}},
      {"a table's file of all", Args({"--compute", tableJob, "--table", "all", "--format", "csv", "--output", Path("tables")}),
       tableJob, {}},
      {"standard output into the job", one(job, "-"), job, {job, false, std::nullopt, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Quintar(c.args, c.how);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("作业文件不会被改写"), std::string::npos) << r.err;
    EXPECT_TRUE(Bytes(c.job) == before) << "the job was changed";
  }
  ::close(fd);
  // Nothing else was written either.
  std::vector<std::string> tables;
  for (const auto& f : fs::directory_iterator(Path("tables"))) tables.push_back(f.path().filename().string());
  EXPECT_EQ(tables, std::vector<std::string>{"平差成果表.csv"});
}

// A job long enough for a table of some megabytes: an open traverse of `legs` legs
// going east, read from the sample's scheme.
std::string LongOpenTraverse(int legs) {
  std::string job = Bytes(Example("open-traverse.qvt"));
  const std::string begin = *platform::Utf8ToGbk("[数据]\r\n"), end = *platform::Utf8ToGbk("[数据结束]");
  const std::size_t from = job.find(begin) + begin.size(), to = job.find(end);
  std::string rows = "GP01,,,,,3381522.416,512384.902,,,,,,,,\r\n";
  rows += "GP02,90 00 00,150.000,0.250,150.0,3381307.205,512660.318,41.562,,,,,,,\r\n";
  for (int i = 1; i < legs; ++i)
    rows += "Z" + std::to_string(i) + (i % 2 ? ",190 00 00" : ",170 00 00") + ",150.000,0.250,150.0,,,,,,,,,,\r\n";
  rows += "Z" + std::to_string(legs) + ",,,,,,,,,,,,,,\r\n";
  return job.replace(from, to - from, rows);
}

// A table that never reached standard output is a failed run, whatever its size.
TEST_F(CommandLineTest, TableThatNeverArrivedIsAFailure) {
  const std::string job = Job("network.qvt");
  const std::string longJob = Path("long.qvt");
  WriteBytes(longJob, LongOpenTraverse(34000));
  const Launch full{"/dev/full", false, std::nullopt, {}}, closed{"", true, std::nullopt, {}};
  const auto table = [](const std::string& j) {
    return Args({"--compute", j, "--table", "平差成果表", "--format", "csv", "--output", "-"});
  };
  const struct {
    const char* what;
    QStringList args;
    Launch how;
    const char* reason;
  } cases[] = {
      {"a full disk", table(job), full, "磁盘空间已满"},
      {"a table of megabytes", table(longJob), full, "磁盘空间已满"},
      {"closed", table(job), closed, "标准输出已关闭"},
      {"the list, closed", Args({"--compute", job, "--list-tables"}), closed, "标准输出已关闭"},
      {"the help", Args({"--help"}), full, "磁盘空间已满"},
  };
  const std::string before = Bytes(job);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome r = Quintar(c.args, c.how);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("写入失败"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  EXPECT_TRUE(Bytes(job) == before) << "the job was changed";
  // The long table is that large and does arrive where it can.
  const Outcome whole = Quintar(table(longJob));
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_GT(whole.out.size(), std::size_t(2) << 20);
}

// A job cut short, with lines or values the reader could not take as they stand, or
// with bytes that are no text is not computed: its tables would pass for the job's
// (a number cut in the last line reads short, a block not read leaves its rows out),
// and a control character would reach the terminal.
TEST_F(CommandLineTest, CutOrDamagedJobIsNotComputed) {
  const std::string whole = Bytes(Example("network.qvt"));
  std::string badSetting = whole;
  badSetting.replace(badSetting.find("5.000000"), 8, "abc");
  // A bell and an escape sequence in two point names (lines 47 and 48).
  std::string controls = whole;
  controls.replace(controls.find("\r\nN1,"), 5, "\r\nN\a1,");
  controls.replace(controls.find("\r\nN2,"), 5, "\r\nN\x1B[31m2,");
  // The data block's line typed "[数 据]": its rows would go unread (lines 44 to 52).
  std::string blockLine = whole;
  const std::string data = *platform::Utf8ToGbk("[数据]\r\n");
  blockLine.replace(blockLine.find(data), data.size(), *platform::Utf8ToGbk("[数 据]\r\n"));
  // A second traverse section after the first (from line 54).
  const std::string twoSections = whole + whole.substr(whole.find("----------Pelmor"));
  // The traverse banner's name damaged: no reader knows the section.
  std::string banner = whole;
  banner.replace(banner.find("----------Pelmor"), 16, "----------Pel mor");
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"cut half way", whole.substr(0, whole.size() / 2), "文件不完整"},
      {"a block line typed wrong", blockLine, "文件第44行未读入（“[数 据]”），另有8行也未读入，保存后将丢失。"},
      {"two traverse sections", twoSections,
       "文件第54行未读入（“----------Pelmor----------”），另有50行也未读入，保存后将丢失。"},
      {"a banner damaged", banner, "（“----------Pel mor----------”）本程序不认识，未读入。"},
      {"cut inside the last number", whole.substr(0, whole.find("513760.511") + 4), "文件不完整"},
      {"a setting that is no number", badSetting, "不是数字（abc）"},
      {"control characters in point names", controls, "文件第47行含有控制字符（共2行），已显示为“?”。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string job = Path("damaged.qvt"), out = Path("damaged.csv");
    WriteBytes(job, c.bytes);
    for (const QStringList& args : {Args({"--compute", job, "--table", "平差成果表", "--format", "csv", "--output", "-"}),
                                    Args({"--compute", job, "--table", "平差成果表", "--format", "csv", "--output", out}),
                                    Args({"--compute", job, "--list-tables"})}) {
      const Outcome r = Quintar(args);
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("没有完整读入"), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(fs::exists(out));
      EXPECT_TRUE(Bytes(job) == c.bytes) << "the job was changed";
    }
  }
}

// A job of field books whose traverse holds only names (its observations are read
// from the books later): the books' tables are listed and written, the traverse is
// named once as having nothing to compute, and only its tables asked for fail.
TEST_F(CommandLineTest, FieldBookJobWritesTheTablesItHas) {
  const std::string job = Job("field-books.qvt");
  const std::string before = Bytes(job);
  const std::string note = "平差计算部分无计算内容";
  const std::vector<std::string> books = {"导线观测记录", "水平角", "水准", "边长高差外业成果"};

  const Outcome list = Quintar(Args({"--compute", job, "--list-tables"}));
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, "导线观测记录\tDX\n水平角\tSHPJ\n水准\tSHZH\n边长高差外业成果\tWYZHL\n");
  EXPECT_NE(list.err.find(note), std::string::npos) << list.err;
  EXPECT_EQ(list.err.find("中止"), std::string::npos) << list.err;

  const Outcome all = Quintar(Args({"--compute", job, "--table", "all", "--format", "csv", "--output", Path("books")}));
  ASSERT_EQ(all.status, 0) << all.err;
  std::set<std::string> files;
  for (const auto& f : fs::directory_iterator(Path("books"))) files.insert(f.path().filename().string());
  std::set<std::string> expected;
  for (const auto& b : books) expected.insert(b + ".csv");
  EXPECT_EQ(files, expected);
  EXPECT_NE(all.err.find(note), std::string::npos) << all.err;

  const Outcome book = Quintar(Args({"--compute", job, "--table", "all", "--format", "xlsx", "--output", Path("books.xlsx")}));
  ASSERT_EQ(book.status, 0) << book.err;
  std::string error;
  auto parts = table::ReadZip(Bytes(Path("books.xlsx")), &error);
  ASSERT_TRUE(parts) << error;
  std::string workbook;
  for (const auto& p : *parts)
    if (p.name == "xl/workbook.xml") workbook = p.data;
  // A book writes a sheet per page.
  for (const char* sheet : {"导线观测记录第1页", "导线观测记录第2页", "水平角观测记录第1页", "水准观测记录第1页", "边长、高差外业成果"})
    EXPECT_NE(workbook.find(std::string("name=\"") + sheet + "\""), std::string::npos) << sheet;
  EXPECT_EQ(workbook.find("平差"), std::string::npos);

  const Outcome one = Quintar(Args({"--compute", job, "--table", "导线观测记录", "--format", "csv", "--output", "-"}));
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_NE(one.out.find("导线观测记录"), std::string::npos);
  const Outcome named = Quintar(Args({"--compute", job, "--table", "平差成果表", "--format", "csv", "--output", Path("x.csv")}));
  EXPECT_EQ(named.status, 1) << named.err;
  EXPECT_NE(named.err.find(note), std::string::npos) << named.err;
  EXPECT_NE(named.err.find("平差成果表"), std::string::npos) << named.err;
  EXPECT_FALSE(fs::exists(Path("x.csv")));
  EXPECT_TRUE(Bytes(job) == before) << "the job was changed";
}

TEST_F(CommandLineTest, TableOnStandardOutputIsTheFileInUtf8) {
  const std::string job = Job("network.qvt");
  for (const char* format : {"csv", "txt"}) {
    SCOPED_TRACE(format);
    const std::string file = Path(std::string("kzd.") + format);
    ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "控制点成果表", "--format", format, "--output", file})).status, 0);
    const Outcome r = Quintar(Args({"--compute", job, "--table", "控制点成果表", "--format", format, "--output", "-"}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, platform::GbkToUtf8(Bytes(file)));
    EXPECT_NE(r.out.find("控制点成果表"), std::string::npos);
  }
}

// A job edited on two systems, its lines ending in a mix of CR LF, LF and CR, is the
// job it was: every table it writes is the one the CR LF job writes, byte for byte.
TEST_F(CommandLineTest, LineEndsOfAnyMixReadAsTheJob) {
  for (const char* example : {"network.qvt", "field-books.qvt"}) {
    SCOPED_TRACE(example);
    const std::string crlf = Bytes(Example(example));
    std::string mixed;
    const char* const ends[] = {"\r\n", "\n", "\r"};
    int n = 0;
    for (std::size_t at = 0; at < crlf.size();) {
      const std::size_t end = crlf.find("\r\n", at);
      ASSERT_NE(end, std::string::npos);
      mixed += crlf.substr(at, end - at) + ends[n++ % 3];
      at = end + 2;
    }
    std::map<std::string, std::string> tables[2];
    std::string err[2];
    for (int i = 0; i < 2; ++i) {
      const std::string job = Path(i ? "mixed.qvt" : "crlf.qvt"), folder = Path(i ? "mixed" : "crlf");
      WriteBytes(job, i ? mixed : crlf);
      const Outcome r = Quintar(Args({"--compute", job, "--table", "all", "--format", "csv", "--output", folder}));
      ASSERT_EQ(r.status, 0) << r.err;
      err[i] = r.err;
      for (const auto& f : fs::directory_iterator(folder)) tables[i][f.path().filename().string()] = Bytes(f.path().string());
    }
    EXPECT_EQ(err[1], err[0]);
    EXPECT_GE(tables[0].size(), 4u);
    EXPECT_TRUE(tables[1] == tables[0]);
  }
}

std::map<std::string, std::string> PackageParts(const std::string& bytes);

// An output that exists is replaced whole (the text table is not added to it, a
// workbook keeps no sheet it held), keeps its permission bits, and through a symbolic
// link the file it names is replaced.
TEST_F(CommandLineTest, OutputFileIsReplacedInPlace) {
  const std::string job = Job("network.qvt");
  const std::string real = Path("real.txt"), link = Path("link.txt");
  WriteBytes(real, "old table\r\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(real, link);
  for (const char* format : {"txt", "csv", "odt"}) {
    SCOPED_TRACE(format);
    const Outcome r = Quintar(Args({"--compute", job, "--table", "KZD", "--format", format, "--output", link}));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Bytes(real).find("old table"), std::string::npos);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  }
  // A workbook holding a sheet of its own comes back holding the table only.
  const std::string book = Path("book.xlsx");
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "JINGDU", "--format", "xlsx", "--output", book})).status, 0);
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "KZD", "--format", "xlsx", "--output", book})).status, 0);
  const std::map<std::string, std::string> parts = PackageParts(Bytes(book));
  ASSERT_TRUE(parts.count("xl/workbook.xml"));
  EXPECT_NE(parts.at("xl/workbook.xml").find("控制点成果表"), std::string::npos);
  EXPECT_EQ(parts.at("xl/workbook.xml").find("精度评定"), std::string::npos);
  EXPECT_EQ(parts.count("xl/worksheets/sheet2.xml"), 0u);
  const std::string once = Path("once.txt");
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "KZD", "--format", "txt", "--output", once})).status, 0);
  const std::string first = Bytes(once);
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "KZD", "--format", "txt", "--output", once})).status, 0);
  EXPECT_EQ(Bytes(once), first);
  // Nothing is left beside the output.
  int files = 0;
  for (const auto& f : fs::directory_iterator(dir_.path().toStdString())) files += f.path().filename().string()[0] == '.';
  EXPECT_EQ(files, 0);
}

// An output marked read-only is refused as any save of the program refuses it (even
// to the superuser): the file stays as it was and the message says why.
TEST_F(CommandLineTest, ReadOnlyOutputIsLeftAlone) {
  const std::string job = Job("network.qvt");
  for (const char* format : {"txt", "xlsx"}) {
    SCOPED_TRACE(format);
    const std::string out = Path(std::string("kept.") + format);
    WriteBytes(out, "old table\r\n");
    fs::permissions(out, fs::perms::owner_read | fs::perms::group_read);
    const Outcome r = Quintar(Args({"--compute", job, "--table", "KZD", "--format", format, "--output", out}));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(Bytes(out), "old table\r\n");
    EXPECT_NE(r.err.find("kept." + std::string(format)), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("只读"), std::string::npos) << r.err;
  }
}

// An output name that cannot be followed (a link to itself) is refused with a
// message, not a crash.
TEST_F(CommandLineTest, OutputThatCannotBeFollowedIsRefused) {
  const std::string job = Job("network.qvt");
  const std::string loop = Path("loop.txt");
  fs::create_symlink(loop, loop);
  const Outcome r = Quintar(Args({"--compute", job, "--table", "KZD", "--format", "txt", "--output", loop}));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("loop.txt"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_symlink(loop));
}

// The job is read only: not a byte of it and not its time changes, whatever is written.
TEST_F(CommandLineTest, JobFileIsNeverChanged) {
  for (const char* example : {"network.qvt", "field-books.qvt", "survey-tools.qvt"}) {
    SCOPED_TRACE(example);
    const std::string job = Job(example);
    const auto when = fs::last_write_time(job) - std::chrono::hours(1);
    fs::last_write_time(job, when);
    const std::string before = Bytes(job);
    for (const char* format : {"txt", "xlsx"}) {
      const std::string out = Path(std::string(example) + "-all." + format);
      Quintar(Args({"--compute", job, "--table", "all", "--format", format, "--output", out}));
    }
    Quintar(Args({"--compute", job, "--list-tables"}));
    EXPECT_EQ(Bytes(job), before);
    EXPECT_EQ(fs::last_write_time(job), when);
  }
}

// A 4.2 job asks whether to warn again; the answer No would switch the warning off in
// the user's settings. Here it is reported, the job still computes, and the settings
// stay as they were.
TEST_F(CommandLineTest, QuestionsAreReportedAndChangeNoSetting) {
  std::string old = Bytes(Example("closed-traverse.qvt"));
  old.replace(old.find("\r\n520\r\n"), 7, "\r\n420\r\n");
  WriteBytes(Path("old.qvt"), old);
  const Outcome r = Quintar(Args({"--compute", Path("old.qvt"), "--table", "KZD", "--format", "csv", "--output", "-"}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("问题：您正在打开4.2及以下版本文件"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("回答“否”"), std::string::npos) << r.err;
  EXPECT_NE(r.out.find("控制点成果表"), std::string::npos);
  for (const auto& f : fs::recursive_directory_iterator(Home().path().toStdString()))
    if (f.is_regular_file()) {
      EXPECT_EQ(Bytes(f.path().string()).find("LowVerAlarm"), std::string::npos) << f.path();
    }
}

TEST_F(CommandLineTest, AllTablesGoOneFileEachOrOneSheetEach) {
  const std::string job = Job("network.qvt");
  const Outcome list = Quintar(Args({"--compute", job, "--list-tables"}));
  ASSERT_EQ(list.status, 0);
  std::vector<std::string> names;
  for (std::size_t at = 0, nl; (nl = list.out.find('\n', at)) != std::string::npos; at = nl + 1)
    names.push_back(list.out.substr(at, list.out.find('\t', at) - at));
  ASSERT_GE(names.size(), 4u);

  const std::string folder = Path("tables");
  const Outcome r = Quintar(Args({"--compute", job, "--table", "all", "--format", "csv", "--output", folder}));
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> files;
  for (const auto& f : fs::directory_iterator(folder)) files.push_back(f.path().filename().string());
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected;
  for (const auto& n : names) expected.push_back(n + ".csv");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);

  // A second run replaces the files instead of adding to them.
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "all", "--format", "txt", "--output", folder})).status, 0);
  const std::string once = Bytes(folder + "/平差成果表.txt");
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "all", "--format", "txt", "--output", folder})).status, 0);
  EXPECT_EQ(Bytes(folder + "/平差成果表.txt"), once);

  const std::string book = Path("all.xlsx");
  ASSERT_EQ(Quintar(Args({"--compute", job, "--table", "all", "--format", "xlsx", "--output", book})).status, 0);
  std::string error;
  auto parts = table::ReadZip(Bytes(book), &error);
  ASSERT_TRUE(parts) << error;
  int sheets = 0;
  for (const auto& p : *parts) sheets += p.name.rfind("xl/worksheets/sheet", 0) == 0;
  EXPECT_EQ(sheets, static_cast<int>(names.size()));
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const auto& f : fs::directory_iterator(folder, ec)) files.push_back(f.path().filename().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Custom tables named like a built-in table, like each other once made file names, or
// apart only in letter case: every listed table is written to a file of its own, the
// list names the file where it is not the table's name, and no table's file is
// another's.
TEST_F(CommandLineTest, EveryListedTableGetsAFileOfItsOwn) {
  const std::string data = Path("share");
  const std::string user = data + "/Norvale软件/Quintar";
  fs::create_directories(user);
  const std::vector<std::string> custom = {"平差成果表", "成果:A", "成果*A", "成果?A", "成果/A", "平差计算成果表", "tab", "TAB"};
  std::vector<std::string> lines;
  for (const std::string& name : custom) {
    lines.push_back(name);
    lines.push_back("X,Y,");
  }
  WriteBytes(user + "/table.cus", *platform::EncodeGbkLines(lines));
  const Launch own{"", false, std::nullopt, {{QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data)}}};
  const std::string job = Job("network.qvt");

  const Outcome list = Quintar(Args({"--compute", job, "--list-tables"}), own);
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            "平面计算表\tPMJSH\n高程计算表\tGCHJSH\n控制点成果表\tKZD\n平差成果表\tCHENGGUO\n精度评定\tJINGDU\n"
            "观测值检验表\tJIANYAN\n"
            "平差成果表\tCUSTABLE0\t平差成果表(2)\n成果:A\tCUSTABLE1\t成果_A\n成果*A\tCUSTABLE2\t成果_A(2)\n"
            "成果?A\tCUSTABLE3\t成果_A(3)\n成果/A\tCUSTABLE4\t成果_A(4)\n平差计算成果表\tCUSTABLE5\n"
            "tab\tCUSTABLE6\nTAB\tCUSTABLE7\tTAB(2)\n");

  const std::string folder = Path("tables");
  const Outcome all = Quintar(Args({"--compute", job, "--table", "all", "--format", "txt", "--output", folder}), own);
  ASSERT_EQ(all.status, 0) << all.err;
  std::vector<std::string> expected = {"平面计算表", "高程计算表", "控制点成果表", "平差成果表", "精度评定", "观测值检验表",
                                       "平差成果表(2)", "成果_A", "成果_A(2)", "成果_A(3)", "成果_A(4)", "平差计算成果表",
                                       "tab", "TAB(2)"};
  for (std::string& e : expected) e += ".txt";
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(folder), expected);
  // Each file holds its own table: the built-in results under its name (its title is
  // 平差计算成果表), each custom table under the name listed for it.
  EXPECT_NE(platform::GbkToUtf8(Bytes(folder + "/平差成果表.txt")).find("平差计算成果表"), std::string::npos);
  for (const auto& [file, title] : std::vector<std::pair<std::string, std::string>>{
           {"平差计算成果表", "平差计算成果表"}, {"平差成果表(2)", "平差成果表"}, {"成果_A(4)", "成果/A"}, {"TAB(2)", "TAB"}}) {
    const std::string text = platform::GbkToUtf8(Bytes(folder + "/" + file + ".txt"));
    EXPECT_NE(text.find(title), std::string::npos) << file;
    EXPECT_EQ(text.find("平差计算成果表", text.find(title) + 1), std::string::npos) << file << " holds two tables";
  }
}

// A table that has no button for the format, or nothing to show, fails in one line
// and writes nothing; "all" leaves out the tables without the format, names them in
// one line and writes the rest. A job with nothing to write says so the same way
// when listed and when written.
TEST_F(CommandLineTest, TableWithoutTheFormatOrItsDataFailsInOneLine) {
  const std::string books = Job("field-books.qvt"), network = Job("network.qvt");
  // The field books with a traverse that computes: tables with and without CAD.
  const std::string bothBytes = Bytes(books).substr(0, Bytes(books).find("----------Pelmor----------")) +
                                Bytes(network).substr(Bytes(network).find("----------Pelmor----------"));
  const std::string both = Path("both.qvt");
  WriteBytes(both, bothBytes);
  // The scheme of a traverse without any point.
  std::string nothingBytes = Bytes(network);
  const std::string rowsFrom = *platform::Utf8ToGbk("[数据]\r\n"), rowsTo = *platform::Utf8ToGbk("[数据结束]");
  const std::size_t from = nothingBytes.find(rowsFrom) + rowsFrom.size();
  nothingBytes.erase(from, nothingBytes.find(rowsTo) - from);
  const std::string nothing = Path("nothing.qvt");
  WriteBytes(nothing, nothingBytes);

  const std::string out = Path("out");
  const std::string noCad = "表格“导线观测记录”、“水平角”、“水准”、“边长高差外业成果”没有CAD输出，未输出。\n";
  const struct {
    const char* what;
    QStringList args;
    int status;
    std::string err;                  // the whole of standard error
    std::vector<std::string> files;  // written into the folder "out"
  } cases[] = {
      {"a field book to CAD", Args({"--compute", books, "--table", "DX", "--format", "dxf", "--output", out}), 1,
       "表格“导线观测记录”没有CAD输出。\n", {}},
      {"the summary to CAD", Args({"--compute", books, "--table", "WYZHL", "--format", "dxf", "--output", out}), 1,
       "表格“边长高差外业成果”没有CAD输出。\n", {}},
      {"all of the books to CAD", Args({"--compute", books, "--table", "all", "--format", "dxf", "--output", out}), 1,
       "平差计算部分无计算内容，未输出其成果表格。\n" + noCad + "作业中没有可输出的成果表格。\n", {}},
      {"all with a traverse to CAD", Args({"--compute", both, "--table", "all", "--format", "dxf", "--output", out}), 0,
       noCad + std::string(6, '\0'),
       {"平差成果表.dxf", "平面计算表.dxf", "控制点成果表.dxf", "精度评定.dxf", "观测值检验表.dxf", "高程计算表.dxf"}},
      {"the summary of a job without books", Args({"--compute", network, "--table", "WYZHL", "--format", "csv", "--output", out}),
       1, "作业中没有表格“边长高差外业成果”的数据，该表格不能输出。\n", {}},
      {"a book of a job without books", Args({"--compute", network, "--table", "shzh", "--format", "csv", "--output", out}), 1,
       "作业中没有表格“水准”的数据，该表格不能输出。\n", {}},
      {"a tool without rows", Args({"--compute", network, "--table", "QFJH", "--format", "txt", "--output", out}), 1,
       "作业中没有表格“1、前方交会”的数据，该表格不能输出。\n", {}},
      {"nothing to list", Args({"--compute", nothing, "--list-tables"}), 1, "作业中没有可输出的成果表格。\n", {}},
      {"nothing to write", Args({"--compute", nothing, "--table", "all", "--format", "csv", "--output", out}), 1,
       "作业中没有可输出的成果表格。\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(out);
    const Outcome r = Quintar(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    // Six CAD files say that they are done; the rest is the case's.
    std::string err = r.err;
    for (std::size_t at; (at = err.find("提示：输出到dxf文件完成。\n")) != std::string::npos;)
      err.replace(at, std::string("提示：输出到dxf文件完成。\n").size(), std::string(1, '\0'));
    EXPECT_EQ(err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(fs::exists(out), !c.files.empty());
    std::vector<std::string> files = c.files;
    std::sort(files.begin(), files.end());
    EXPECT_EQ(FilesIn(out), files);
  }
}

// A reader that stops early ("| head") ends the run by SIGPIPE, as it ends any
// filter in a pipe, and the private folder goes with the run.
TEST_F(CommandLineTest, ClosedPipeEndsTheRunWithoutLeavingItsFolder) {
  const std::string job = Path("long.qvt");
  WriteBytes(job, LongOpenTraverse(20000));
  const std::string tmp = Path("tmp");
  fs::create_directory(tmp);
  QProcess p;
  p.setProcessEnvironment(cli_program::WithoutDisplay());
  p.start(QStringLiteral("/bin/bash"),
          {QStringLiteral("-c"),
           QStringLiteral("TMPDIR=\"$1\" \"$0\" --compute \"$2\" --table all --format csv --output - | head -c 100 >/dev/null;"
                          " echo \"${PIPESTATUS[0]}\""),
           QString::fromUtf8(QUINTAR_PROGRAM), QString::fromStdString(tmp), QString::fromStdString(job)});
  ASSERT_TRUE(p.waitForFinished(120000));
  EXPECT_EQ(p.readAllStandardOutput().toStdString(), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(p.readAllStandardError().toStdString(), "");
  EXPECT_EQ(FilesIn(tmp), std::vector<std::string>{});
}

// Whatever a message quotes (a table asked for, a path of kilobytes, a point name in a
// note) stays short, and a file name that is not UTF-8 reaches the terminal escaped:
// standard error is UTF-8 text with one line end a line.
TEST_F(CommandLineTest, MessagesStayShortAndInUtf8) {
  std::string longTable;
  for (int i = 0; i < 500; ++i) longTable += "表";
  const std::string deep = Path(std::string(200, 'd'));
  std::string longPath;
  while (longPath.size() < 4200) longPath += "/" + std::string(200, 'd');
  longPath = deep + longPath + "/job.qvt";
  // 30″ added to the angle at a point of a name of 1,000 characters.
  std::string blunder = Bytes(Example("closed-traverse.qvt"));
  blunder.replace(blunder.find("D2,262 22 07.2,"), 15, std::string(1000, 'P') + ",262 22 37.2,");
  WriteBytes(Path("blunder.qvt"), blunder);
  // A plane table long enough for Word's question, whose text has line ends of its own.
  WriteBytes(Path("long.qvt"), LongOpenTraverse(10500));
  const std::string network = Job("network.qvt");
  const struct {
    const char* what;
    QStringList args;
    int status;
    std::string errHas;
    bool gbkName = false;  // the job's name is the GBK bytes of 测试.qvt
  } cases[] = {
      {"a long table asked for", Args({"--compute", network, "--table", longTable, "--format", "csv", "--output", "-"}), 2,
       "作业中没有表格“" + longTable.substr(0, 40 * 3) + "…”"},
      {"a long job path", Args({"--compute", longPath, "--list-tables"}), 1, "…" + std::string(52, 'd') + "/job.qvt”"},
      {"a long point name in a note", Args({"--compute", Path("blunder.qvt"), "--table", "KZD", "--format", "csv", "--output", "-"}),
       0, "注意：" + std::string(40, 'P') + "… 角度(D1→D3)的标准化残差"},
      {"the long Word question", Args({"--compute", Path("long.qvt"), "--table", "PMJSH", "--format", "odt", "--output", Path("long.odt")}),
       0, "问题：当前表格内容较多，输出缓慢，\n\n建议直接在软件中打印或输出到EXCEL！\n\n是否继续输出？\n（命令行方式不询问，回答“是”）\n"},
      {"a GBK file name", Args({"--list-tables"}), 1, "/\\xB2\\xE2\\xCA\\xD4.qvt”", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome r;
    if (c.gbkName) {
      // Its bytes cannot pass through a QString: the shell makes them.
      QProcess p;
      p.setProcessEnvironment(cli_program::WithoutDisplay());
      p.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                          QStringLiteral("exec \"$0\" --compute \"$1/$(printf '\\262\\342\\312\\324').qvt\" \"$2\""),
                                          QString::fromUtf8(QUINTAR_PROGRAM), dir_.path(), c.args.front()});
      ASSERT_TRUE(p.waitForFinished(120000));
      r = {cli_program::StatusOf(p), p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
    } else {
      r = Quintar(c.args);
    }
    EXPECT_EQ(r.status, c.status) << r.err.substr(0, 1000);
    EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err.substr(0, 1000);
    EXPECT_TRUE(platform::IsValidUtf8(r.err));
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
    std::size_t longest = 0;
    for (std::size_t at = 0, nl; (nl = r.err.find('\n', at)) != std::string::npos; at = nl + 1)
      longest = std::max(longest, nl - at);
    EXPECT_LT(longest, 300u) << r.err.substr(0, 1000);
  }
}

// ---- the same table from the window's button ----------------------------------------

// The whole program with its window, on a job: the user's clicks are tree selections
// and the bar's buttons; the file chooser answers with the path of the case.
struct Window : program_test::WholeProgram {
  Window() : WholeProgram(App()) {
    static bool registered = [] {
      app_cli::RegisterProgramViews();
      return true;
    }();
    (void)registered;
  }
  CTableView& View(int id) const { return *qobject_cast<CTableWidget*>(frame->View(id))->View(); }
  // A click on the section's header, then on the item.
  void Click(int section, int code) {
    frame->Nav().SelectSection(section);
    ASSERT_TRUE(frame->Services().SelectNavItem(section, code));
    QApplication::processEvents();
  }
};

// The text export's modal dialog, answered as a user does: the format, "输出后打开"
// cleared, OK.
void AnswerTextDialog(int formatControl) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, formatControl] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<CExportTextSetDlg*>(w);
      if (!d || !d->isVisible()) continue;
      timer->stop();
      timer->deleteLater();
      static_cast<QRadioButton*>(d->ControlOf(formatControl))->setChecked(true);
      static_cast<QCheckBox*>(d->ControlOf(CExportTextSetDlg::kOpenAfter))->setChecked(false);
      d->accept();
      return;
    }
  });
  timer->start();
}

// Presses the table's button for the format and writes to `path` as its dialog does.
void PressExport(Window& w, CTableView& v, const std::string& format, const std::string& path) {
  w.services.files.answers = {path};
  if (format == "txt" || format == "csv") {
    AnswerTextDialog(format == "csv" ? CExportTextSetDlg::kFormatCsv : CExportTextSetDlg::kFormatTable);
    v.OnCommand(table::ID_EXPORT_TEXT);
  } else if (format == "xlsx") {
    v.OnCommand(table::ID_EXPORT_EXCEL);
    CExportExcelDlg* d = table_ui::ExportDialogsOfQt().ExcelDialogOf(v);
    ASSERT_NE(d, nullptr);
    d->Export(true);  // "输出到新文件"
    d->close();
  } else if (format == "odt") {
    v.OnCommand(table::ID_EXPORT_WORD);
    CExportWordSetDlg* d = table_ui::ExportDialogsOfQt().WordDialogOf(v);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->Export(true));
    d->close();
  } else if (format == "dxf") {
    v.OnCommand(table::ID_EXPORT_CAD);
    auto* d = qobject_cast<drawing_ui::CExportCadSetDlg*>(table_ui::ExportDialogsOfQt().CadDialogOf(v));
    ASSERT_NE(d, nullptr);
    d->pathEdit->setText(QString::fromStdString(path));
    d->openCheck->setChecked(false);
    d->OnExportToNewFile();
  }
}

// The parts of an office package, less the one that records when it was written.
std::map<std::string, std::string> PackageParts(const std::string& bytes) {
  std::string error;
  auto parts = table::ReadZip(bytes, &error);
  EXPECT_TRUE(parts) << error;
  std::map<std::string, std::string> m;
  if (parts)
    for (const auto& p : *parts)
      if (p.name != "docProps/core.xml") m[p.name] = p.data;
  return m;
}

TEST_F(CommandLineTest, TableEqualsTheOneTheWindowsButtonWrites) {
  const struct {
    const char* job;
    const char* table;  // as the command line names it
    int section;        // and as the window's tree finds it
    int item;
    int compute;        // the view whose 计算 the user presses first
    const char* format;
  } cases[] = {
      {"network.qvt", "平差成果表", 1, traverse::kNavResults, app::kTraverseViewId, "csv"},
      {"network.qvt", "平差成果表", 1, traverse::kNavResults, app::kTraverseViewId, "txt"},
      {"closed-traverse.qvt", "精度评定", 1, traverse::kNavPrecision, app::kTraverseViewId, "txt"},
      {"closed-traverse.qvt", "PMJSH", 1, traverse::kNavPlane, app::kTraverseViewId, "csv"},
      {"levelling.qvt", "水准测量记录计算表", 1, traverse::kNavHeight, app::kTraverseViewId, "txt"},
      {"field-books.qvt", "水准", 0, records::RecordsTreeCode("SHZH", 0), app::kRecordsViewId, "txt"},
      {"field-books.qvt", "边长高差外业成果", 0, records::RecordsTreeCode("WYZHL", -1), app::kRecordsViewId, "csv"},
      {"survey-tools.qvt", "5、后方交会", 2, tools::FindTool("HFJH")->item, app::kToolsViewId, "csv"},
      {"common-tools.qvt", "GSZHSH", 2, tools::FindTool("GSZHSH")->item, app::kToolsViewId, "txt"},
      {"network.qvt", "平差成果表", 1, traverse::kNavResults, app::kTraverseViewId, "xlsx"},
      {"network.qvt", "精度评定", 1, traverse::kNavPrecision, app::kTraverseViewId, "odt"},
      {"field-books.qvt", "导线观测记录", 0, records::RecordsTreeCode("DX", 0), app::kRecordsViewId, "odt"},
      {"network.qvt", "平差成果表", 1, traverse::kNavResults, app::kTraverseViewId, "dxf"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.job) + " " + c.table + " " + c.format);
    const std::string job = Job(c.job);
    // Fresh files: the text table is added to a file that exists.
    const std::string fromWindow = Path("window" + std::to_string(++n) + "." + c.format);
    const std::string fromCommand = Path("command" + std::to_string(n) + "." + c.format);
    {
      Window w;
      ASSERT_TRUE(w.Open(job));
      CTableView& v = w.View(c.compute);
      if (c.compute == app::kTraverseViewId) {
        w.Click(1, traverse::kNavInput);
      } else {
        w.Click(c.section, c.item);
      }
      v.OnCommand(table::ID_COMPUTE);
      // A tool shows its results where it computed them; a result table is chosen.
      if (c.compute != app::kToolsViewId) w.Click(c.section, c.item);
      ASSERT_GT(v.GetRowCount(), 0);
      const auto shown = w.messages.events.size();
      PressExport(w, v, c.format, fromWindow);
      // CAD says that it is done; nothing else speaks.
      for (std::size_t i = shown; i < w.messages.events.size(); ++i)
        EXPECT_EQ(w.messages.events[i].text, "输出到dxf文件完成。");
    }
    const Outcome r = Quintar(Args({"--compute", job, "--table", c.table, "--format", c.format, "--output", fromCommand}));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = Bytes(fromWindow), b = Bytes(fromCommand);
    ASSERT_FALSE(a.empty());
    if (std::string(c.format) == "xlsx" || std::string(c.format) == "odt")
      EXPECT_EQ(PackageParts(a), PackageParts(b));
    else
      EXPECT_EQ(a, b);
  }
}

// ---- a comma-decimal locale -------------------------------------------------------

// Set in the copy of this test that exports from the window under a German locale:
// the folder the exports go to.
constexpr const char* kWindowExportsTo = "QUINTAR_TEST_WINDOW_EXPORTS_TO";
constexpr const char* kFormats[] = {"txt", "csv", "xlsx", "odt", "dxf"};

// A number written with a decimal comma: in a cell's value or an attribute
// ("<v>3381522,416</v>", width="6,7109375", left="0,7").
bool HasDecimalComma(const std::string& xml) {
  static const std::regex comma(R"((<v>|=")[-+]?[0-9]+,[0-9])");
  return std::regex_search(xml, comma);
}

// What a run wrote: a file, or the files of a folder by name.
std::map<std::string, std::string> Written(const std::string& path) {
  std::map<std::string, std::string> files;
  if (!fs::is_directory(path)) {
    files[""] = Bytes(path);
    return files;
  }
  for (const auto& f : fs::directory_iterator(path)) files[f.path().filename().string()] = Bytes(f.path().string());
  return files;
}

// The same output under the C locale and under de_DE.UTF-8: office packages part for
// part (xlsx: every cell as written, and no decimal comma anywhere), the rest byte for
// byte.
void ExpectSameOutput(const std::string& format, const std::map<std::string, std::string>& c,
                      const std::map<std::string, std::string>& german) {
  ASSERT_FALSE(c.empty());
  ASSERT_EQ(german.size(), c.size());
  for (const auto& [name, bytes] : c) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(german.count(name));
    ASSERT_FALSE(bytes.empty());
    if (format != "xlsx" && format != "odt") {
      EXPECT_TRUE(german.at(name) == bytes) << "the bytes differ";
      continue;
    }
    const auto parts = PackageParts(bytes), germanParts = PackageParts(german.at(name));
    EXPECT_EQ(germanParts, parts);
    if (format == "xlsx") {
      for (const auto& [part, xml] : germanParts) EXPECT_FALSE(HasDecimalComma(xml)) << part;
    }
  }
}

// The window's exports of one table in every format, as the user presses them, into
// `folder`; the program's locale start-up has run in this process's App().
void ExportFromTheWindow(const std::string& job, const std::string& folder) {
  // The toolkit still shows the user's numbers; the C library writes points.
  EXPECT_EQ(QLocale::system().decimalPoint(), QStringLiteral(","));
  EXPECT_STREQ(std::localeconv()->decimal_point, ".");
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    Window w;
    ASSERT_TRUE(w.Open(job));
    CTableView& v = w.View(app::kTraverseViewId);
    w.Click(1, traverse::kNavInput);
    v.OnCommand(table::ID_COMPUTE);
    w.Click(1, traverse::kNavResults);
    ASSERT_GT(v.GetRowCount(), 0);
    PressExport(w, v, format, folder + "/results." + format);
    for (const auto& e : w.messages.events) EXPECT_EQ(e.text, "输出到dxf文件完成。");
  }
}

// LC_ALL, LANG or only LC_NUMERIC naming a comma-decimal locale changes nothing the
// program writes, through the command line (every table of a traverse, every book of
// a field-book job) and through the window's buttons (a copy of this test program
// started under that locale), with the same exit status and messages as under C.
TEST_F(CommandLineTest, CommaDecimalLocaleWritesWhatTheCLocaleWrites) {
  if (const char* into = std::getenv(kWindowExportsTo)) {
    ExportFromTheWindow(Job("closed-traverse.qvt"), into);
    return;
  }
  const std::string traverseJob = Job("closed-traverse.qvt"), books = Job("field-books.qvt");
  const struct {
    std::string job;
    const char* format;
  } runs[] = {{traverseJob, "txt"}, {traverseJob, "csv"}, {traverseJob, "xlsx"}, {traverseJob, "odt"},
              {traverseJob, "dxf"}, {books, "xlsx"},       {books, "odt"}};
  int n = 0;
  for (const auto& r : runs) {
    SCOPED_TRACE(r.job + " " + r.format);
    const bool book = std::string(r.format) == "xlsx";  // all tables in one workbook
    auto output = [&](const std::string& variable) {
      return Path("run" + std::to_string(n) + "-" + (variable.empty() ? "C" : variable) + (book ? ".xlsx" : ""));
    };
    ++n;
    Launch c;
    c.germanVariable = "";
    const Outcome inC = Quintar(Args({"--compute", r.job, "--table", "all", "--format", r.format, "--output", output("")}), c);
    ASSERT_EQ(inC.status, 0) << inC.err;
    for (const char* variable : {"LC_ALL", "LANG", "LC_NUMERIC"}) {
      SCOPED_TRACE(variable);
      Launch german;
      german.germanVariable = variable;
      const Outcome de =
          Quintar(Args({"--compute", r.job, "--table", "all", "--format", r.format, "--output", output(variable)}), german);
      EXPECT_EQ(de.status, 0);
      // The same messages, naming the run's own output.
      std::string err = de.err;
      for (std::size_t at; (at = err.find(output(variable))) != std::string::npos;)
        err.replace(at, output(variable).size(), output(""));
      EXPECT_EQ(err, inC.err);
      ExpectSameOutput(r.format, Written(output("")), Written(output(variable)));
    }
  }

  // The window: the results table in every format, against the command line under C.
  std::map<std::string, std::map<std::string, std::string>> fromCommand;
  for (const char* format : kFormats) {
    const std::string out = Path(std::string("results-C.") + format);
    Launch c;
    c.germanVariable = "";
    const Outcome r = Quintar(Args({"--compute", traverseJob, "--table", "平差成果表", "--format", format, "--output", out}), c);
    ASSERT_EQ(r.status, 0) << r.err;
    fromCommand[format] = Written(out);
  }
  for (const char* variable : {"LC_ALL", "LANG", "LC_NUMERIC"}) {
    SCOPED_TRACE(variable);
    const std::string folder = Path(std::string("window-") + variable);
    ASSERT_TRUE(fs::create_directory(folder));
    QProcess p;
    QProcessEnvironment env = WithGermanVariable(variable);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QString::fromLatin1(kWindowExportsTo), QString::fromStdString(folder));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("/proc/self/exe"),
            {QStringLiteral("--gtest_filter=CommandLineTest.CommaDecimalLocaleWritesWhatTheCLocaleWrites")});
    ASSERT_TRUE(p.waitForFinished(300000));
    ASSERT_EQ(cli_program::StatusOf(p), 0) << p.readAll().toStdString();
    for (const char* format : kFormats) {
      SCOPED_TRACE(format);
      ExpectSameOutput(format, fromCommand[format], Written(folder + "/results." + format));
    }
  }
}

}  // namespace
