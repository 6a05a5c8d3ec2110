// The command-line mode on jobs that would have stopped the window at a dialog, on
// every table of every example job, and on jobs and disks that make it fail: the real
// program as a user starts it (no display), each run under a time limit, its exit
// status, its message and the job's bytes afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_run.h"
#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/textfile.h"
#include "table/ui/modal.h"
#include "tests/app/cli_program.h"
#include "tests/shell.h"
#include "tools/tool_codes.h"

namespace {

namespace fs = std::filesystem;

using cli_program::Args;
using cli_program::Bytes;
using cli_program::Home;
using cli_program::Outcome;

QApplication& App() { return cli_program::AppAtHome("app_cli_jobs_test"); }

std::string Example(const std::string& name) { return Bytes(std::string(QUINTAR_SOURCE_DIR) + "/examples/" + name); }

// The job's text as UTF-8 lines joined by "\n", edited, and back to GBK with CR LF.
std::string EditJob(const std::string& gbk, const std::function<void(std::string&)>& edit) {
  std::string text = platform::GbkToUtf8(gbk);
  edit(text);
  return *platform::Utf8ToGbk(text);
}

void DropLine(std::string& text, const std::string& start) {
  const std::size_t at = text.find("\n" + start);
  ASSERT_NE(at, std::string::npos) << start;
  text.erase(at + 1, text.find('\n', at + 1) - at);
}

constexpr int kTimeLimitMs = 60000;

// How a run is started besides its arguments.
struct Start {
  QStringList before;                        // a program that starts the program ("unshare" ...)
  std::vector<std::pair<QString, QString>> env;  // variables set for the run
};

// A small disk (size as tmpfs takes it, "64k") mounted on folder for this run only,
// in a mount namespace of its own; such a run ends with 77 where mounting is not
// allowed.
Start OnSmallDisk(const std::string& folder, const char* size) {
  return {{QStringLiteral("unshare"), QStringLiteral("-m"), QStringLiteral("--propagation"), QStringLiteral("private"),
           QStringLiteral("sh"), QStringLiteral("-c"),
           QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$0\" 2>/dev/null || exit 77; exec \"$@\"").arg(size),
           QString::fromStdString(folder)},
          {}};
}

// Runs the program once per argument list, a few at a time, each with nothing that
// could reach a display and killed at the time limit. Output goes to files, so a
// run that writes much never waits for the test to read it.
std::vector<Outcome> RunAll(const std::vector<QStringList>& runs, const QString& scratch, const Start& how = {}) {
  App();
  QProcessEnvironment env = cli_program::WithoutDisplay();
  for (const auto& [k, v] : how.env) env.insert(k, v);
  struct Live {
    std::unique_ptr<QProcess> p;
    std::size_t i;
    QElapsedTimer since;
  };
  std::vector<Outcome> out(runs.size());
  std::vector<Live> live;
  std::size_t next = 0;
  auto file = [&](std::size_t i, const char* what) { return scratch + QStringLiteral("/run%1.%2").arg(i).arg(what); };
  while (next < runs.size() || !live.empty()) {
    while (live.size() < 4 && next < runs.size()) {
      Live l{std::make_unique<QProcess>(), next, {}};
      l.p->setProcessEnvironment(env);
      l.p->setStandardOutputFile(file(next, "out"));
      l.p->setStandardErrorFile(file(next, "err"));
      if (how.before.isEmpty()) {
        l.p->start(QString::fromUtf8(QUINTAR_PROGRAM), runs[next]);
      } else {
        l.p->start(how.before.front(), how.before.mid(1) + QStringList{QString::fromUtf8(QUINTAR_PROGRAM)} + runs[next]);
      }
      l.since.start();
      live.push_back(std::move(l));
      ++next;
    }
    live.front().p->waitForFinished(20);
    for (auto it = live.begin(); it != live.end();) {
      Outcome& o = out[it->i];
      if (it->p->state() == QProcess::NotRunning) {
        o.status = cli_program::StatusOf(*it->p);
      } else if (it->since.elapsed() > kTimeLimitMs) {
        it->p->kill();
        it->p->waitForFinished();
        o.status = -3;
      } else {
        ++it;
        continue;
      }
      o.out = Bytes(file(it->i, "out").toStdString());
      o.err = Bytes(file(it->i, "err").toStdString());
      it = live.erase(it);
    }
  }
  return out;
}

Outcome RunOne(const QStringList& args, const QString& scratch, const Start& how = {}) {
  return RunAll({args}, scratch, how).front();
}

// A tools job whose Gauss table has many rows: its exports take a while and are large.
std::string LongJob(int rows) {
  return EditJob(Example("common-tools.qvt"), [rows](std::string& t) {
    std::string more;
    char line[64];
    for (int k = 0; k < rows; ++k) {
      std::snprintf(line, sizeof line, "P%d,30.%02d%02d,114.%02d%02d\r\n", k, (k / 60) % 60, k % 60, (k / 7) % 60,
                    (k * 7) % 60);
      more += line;
    }
    const std::size_t at = t.find("[高斯正算]\r\n");
    t.insert(at + std::string("[高斯正算]\r\n").size(), more);
  });
}

class CommandLineJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(dir_.isValid());
  }
  std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) {
    EXPECT_TRUE(platform::WriteFileAtomic(Path(name), bytes));
    return Path(name);
  }
  QString Scratch() const { return dir_.path(); }
  QTemporaryDir dir_;
};

// ---- no dialog ever waits -------------------------------------------------------------

// Each job needs a settings dialog the window would open; here the dialog is said and
// answered 取消, the tool stops with its own message, and the run ends with 1.
TEST_F(CommandLineJobs, ToolThatWouldOpenItsSettingsStopsWithItsMessage) {
  const std::string noFour = EditJob(Example("common-tools.qvt"), [](std::string& t) { DropLine(t, "坐标转换四参数:"); });
  const std::string noSeven = EditJob(Example("common-tools.qvt"), [](std::string& t) { DropLine(t, "坐标转换七参数:"); });
  const std::string noStation = EditJob(Example("survey-tools.qvt"), [](std::string& t) { DropLine(t, "碎部测量测站:"); });
  const struct {
    const char* what;
    std::string job;
    const char* table;
    std::vector<std::string> errHas;
  } cases[] = {
      {"four parameters missing", noFour, "ZBZHH4CSH",
       {"未在项目设置中正确输入平面坐标转换参数", "对话框：“常用工具设置”", "按“取消”处理", "“四参数平面坐标转换”计算中止"}},
      {"every table of that job", noFour, "all", {"未在项目设置中正确输入平面坐标转换参数", "计算中止"}},
      {"seven parameters missing", noSeven, "ZBZHH7CSH",
       {"未在项目设置中正确输入坐标转换参数", "对话框：“常用工具设置”", "“七参数坐标转换”计算中止"}},
      {"detail survey without its station", noStation, "SBCLDATA",
       {"对话框：“碎部测量设置”", "请先在“项目设置”中设定测站数据", "“碎部测量记录”计算中止"}},
      {"every table of that job", noStation, "all", {"请先在“项目设置”中设定测站数据", "计算中止"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + c.table);
    const std::string job = Write("job" + std::to_string(++n) + ".qvt", c.job);
    const std::string out = Path("out" + std::to_string(n));
    const Outcome r = RunOne(Args({"--compute", job, "--table", c.table, "--format", "csv", "--output", out}), Scratch());
    EXPECT_EQ(r.status, 1) << r.err;
    for (const std::string& h : c.errHas) EXPECT_NE(r.err.find(h), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("内部错误"), std::string::npos) << r.err;
    EXPECT_EQ(Bytes(job), c.job);
  }
}

// Every table of every example job, one run each, and all of them at once; the books
// and tools also through the CAD button, which the field books do not have (the
// command must reach no button of theirs): each run ends in time with 0 or 1, no
// window or dialog was opened, and the job is as it was.
TEST_F(CommandLineJobs, EveryTableOfEveryExampleEndsInTime) {
  std::vector<std::string> tables = {"all", "DX", "SHPJ", "SHZH", "WYZHL"};
  for (const tools::ToolInfo& t : tools::kToolTable) tables.emplace_back(t.code);
  std::vector<QStringList> runs;
  std::vector<std::string> what, jobs, before;
  for (const auto& e : fs::directory_iterator(std::string(QUINTAR_SOURCE_DIR) + "/examples")) {
    if (e.path().extension() != ".qvt") continue;
    const std::string name = e.path().filename().string();
    const std::string job = Write(name, Bytes(e.path().string()));
    const QStringList list = Args({"--compute", job, "--list-tables"});
    const Outcome listed = RunOne(list, Scratch());
    ASSERT_TRUE(listed.status == 0 || listed.status == 1) << name << listed.err;
    std::vector<std::string> names = tables, cad = {"all"};
    for (std::size_t at = 0, nl; (nl = listed.out.find('\n', at)) != std::string::npos; at = nl + 1) {
      const std::size_t tab = listed.out.find('\t', at);
      names.push_back(listed.out.substr(at, tab - at));
      const std::string code = listed.out.substr(tab + 1, listed.out.find_first_of("\t\n", tab + 1) - tab - 1);
      if (std::find(tables.begin(), tables.end(), code) != tables.end()) cad.push_back(code);
    }
    for (const std::string& t : names) {
      const std::string out = t == "all" ? Path(name + "-all") : "-";
      runs.push_back(Args({"--compute", job, "--table", t, "--format", "csv", "--output", out}));
      what.push_back(name + " " + t);
    }
    for (const std::string& t : cad) {
      runs.push_back(Args({"--compute", job, "--table", t, "--format", "dxf", "--output", Path(name + "-" + t + ".dxf")}));
      what.push_back(name + " " + t + " dxf");
    }
    jobs.push_back(job);
    before.push_back(Bytes(job));
  }
  ASSERT_GE(jobs.size(), 10u);
  const std::vector<Outcome> results = RunAll(runs, Scratch());
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(what[i]);
    EXPECT_TRUE(results[i].status == 0 || results[i].status == 1) << results[i].status << "\n" << results[i].err;
    EXPECT_EQ(results[i].err.find("内部错误"), std::string::npos) << results[i].err;
    EXPECT_EQ(results[i].err.find("对话框"), std::string::npos) << results[i].err;
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(Bytes(jobs[i]), before[i]) << jobs[i];
}

// Every table of every example as one workbook: each number cell is the double
// nearest to the figure it shows (openpyxl reads the cell, Python parses the text its
// format shows), and a figure padded to its column's width is a number, not text.
TEST_F(CommandLineJobs, EveryWorkbookCellIsTheFigureShown) {
  if (test::Shell("/usr/bin/python3 -c 'import openpyxl; print(1)' 2>/dev/null") != "1\n")
    GTEST_SKIP() << "python3-openpyxl not installed";
  std::vector<QStringList> runs;
  std::vector<std::string> books;
  for (const auto& e : fs::directory_iterator(std::string(QUINTAR_SOURCE_DIR) + "/examples")) {
    if (e.path().extension() != ".qvt") continue;
    const std::string name = e.path().filename().string();
    const std::string job = Write(name, Bytes(e.path().string()));
    books.push_back(Path(name + ".xlsx"));
    runs.push_back(Args({"--compute", job, "--table", "all", "--format", "xlsx", "--output", books.back()}));
  }
  ASSERT_GE(books.size(), 10u);
  const std::vector<Outcome> results = RunAll(runs, Scratch());
  for (std::size_t i = 0; i < books.size(); ++i) {
    SCOPED_TRACE(books[i]);
    ASSERT_EQ(results[i].status, 0) << results[i].err;
    EXPECT_EQ(results[i].err.find("未能输出"), std::string::npos) << results[i].err;
    const std::string report =
        test::Shell("/usr/bin/python3 " QUINTAR_SOURCE_DIR "/tests/table/xlsx_figures.py '" + books[i] + "' 2>&1");
    // Only the count of numbers: no cell failed.
    EXPECT_EQ(report.rfind("numbers ", 0), 0u) << report;
    EXPECT_EQ(report.find('\n'), report.size() - 1) << report;
    EXPECT_NE(report, "numbers 0\n");
  }
}

// Where the message port refuses, a dialog or a menu is never shown; a window that
// opens all the same is closed at once as 取消, said, and marks the run.
TEST(CommandLineWindowGuard, RefusedDialogIsNeverShownAndAStrayOneIsClosed) {
  App();
  {
    struct Refusing final : platform::IMessagePort {
      void ShowMessage(const std::string&, platform::MsgIcon) override {}
      bool AskYesNo(const std::string&, platform::MsgIcon) override { return false; }
      platform::Answer AskYesNoCancel(const std::string&) override { return platform::Answer::Cancel; }
      void Beep() override {}
      void SetWaitCursor(bool) override {}
      bool MayOpenDialog(const std::string& caption) override {
        asked.push_back(caption);
        return false;
      }
      std::vector<std::string> asked;
    } port;
    platform::IMessagePort* old = platform::SetMessagePort(&port);
    QDialog d;
    d.setWindowTitle(QStringLiteral("项目设置"));
    bool shown = false;
    QObject::connect(&d, &QDialog::finished, [&] { shown = true; });
    EXPECT_EQ(table_ui::RunModal(d), QDialog::Rejected);
    QMenu menu;
    menu.addAction(QStringLiteral("x"));
    EXPECT_EQ(table_ui::RunMenu(menu, QPoint(0, 0)), nullptr);
    EXPECT_FALSE(shown);
    EXPECT_EQ(port.asked, (std::vector<std::string>{"项目设置", "菜单"}));
    platform::SetMessagePort(old);
  }
  std::ostringstream err;
  bool tripped = false;
  {
    std::unique_ptr<QObject> guard = app_cli::InstallWindowGuard(err, &tripped);
    QDialog stray;
    stray.setWindowTitle(QStringLiteral("选择颜色"));
    EXPECT_EQ(stray.exec(), QDialog::Rejected);  // returns: closed, not waiting for a click
  }
  EXPECT_TRUE(tripped);
  EXPECT_NE(err.str().find("内部错误：命令行方式中打开了窗口“选择颜色”"), std::string::npos) << err.str();
}

}  // namespace

namespace {

// ---- failures said as they are ----------------------------------------------------------

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(CommandLineJobs, FailuresAreSaidInChineseNamingTheUsersFile) {
  const std::string network = Example("network.qvt");
  std::string nulName = network;
  nulName.replace(nulName.find("\r\nN1,"), 5, std::string("\r\nN\0" "1,", 6));
  const std::string smallDisk = Path("small");
  fs::create_directory(smallDisk);
  const struct Case {
    const char* what;
    std::string job;
    std::vector<std::string> args;  // after "--compute job"; "" for the window
    Start how;
    int status;
    std::vector<std::string> errHas, errLacks;
    bool onSmallDisk = false;
  } cases[] = {
      {"a program file as job",
       std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0", 24),
       {"--table", "KZD", "--format", "csv", "--output", "-"}, {}, 1, {"不是Quintar当前版本文件！"}, {"UTF-16"}},
      {"a header with a zero byte", std::string("Quintar\0\xBC\xC6\xCB\xE3\xCE\xC4\xBC\xFE\r\n520\r\n", 23),
       {"--table", "KZD", "--format", "csv", "--output", "-"}, {}, 1, {"不是Quintar当前版本文件！"}, {"UTF-16"}},
      {"a zero byte in a point name", nulName, {"--table", "KZD", "--format", "csv", "--output", "-"}, {}, 1,
       {"文件第47行含有控制字符", "没有完整读入，不予计算"}, {}},
      {"workbook with the temporary folder full", LongJob(20000),
       {"--table", "GSZHSH", "--format", "xlsx", "--output", Path("out.xlsx")},
       [&] {
         Start s = OnSmallDisk(smallDisk, "64k");
         s.env.push_back({QStringLiteral("TMPDIR"), QString::fromStdString(smallDisk)});
         return s;
       }(),
       1, {Path("out.xlsx"), "磁盘空间"}, {"Quintar-", "[ERROR]", "packager", "Excel"}, true},
      {"CAD file onto a full disk", network,
       {"--table", "平差成果表", "--format", "dxf", "--output", smallDisk + "/out.dxf"}, OnSmallDisk(smallDisk, "4k"), 1,
       {smallDisk + "/out.dxf", "磁盘空间已满"}, {"输出到dxf文件完成", "Quintar-"}, true},
      {"the window without a display", network, {}, {}, 1, {"需要图形显示", "--compute"}, {"Reinstalling", "Aborted"}},
      {"the window with a display that is not there", network, {},
       {{}, {{QStringLiteral("DISPLAY"), QStringLiteral(":987")}}}, 1, {"图形显示", "--compute"},
       {"Reinstalling", "xcb"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string job = Write("job" + std::to_string(++n) + ".qvt", c.job);
    QStringList args;
    if (!c.args.empty()) {
      args << QStringLiteral("--compute") << QString::fromStdString(job);
      for (const std::string& a : c.args) args << QString::fromStdString(a);
    }
    const Outcome r = RunOne(args, Scratch(), c.how);
    if (c.onSmallDisk && r.status == 77) {
      std::cout << "skipped (no mount namespace here): " << c.what << "\n";
      continue;
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& h : c.errHas) EXPECT_TRUE(Has(r.err, h)) << h << "\n" << r.err;
    for (const std::string& h : c.errLacks) EXPECT_FALSE(Has(r.err, h)) << h << "\n" << r.err;
    EXPECT_FALSE(Has(r.out, std::string(1, '\0')));
    EXPECT_EQ(Bytes(job), c.job);
  }
}

}  // namespace

namespace {

// ---- the private folder goes with the run -----------------------------------------------

std::vector<std::string> StagingFolders(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename().string().rfind("Quintar-cli-", 0) == 0) found.push_back(e.path().filename().string());
  std::sort(found.begin(), found.end());
  return found;
}

// Starts a long export with its own temporary folder, waits until its private folder
// is there, and stops it with `stop`; returns whether the folder was seen in time.
bool StopWhileWriting(const std::string& job, const std::string& tmp, const std::string& out,
                      const std::function<void(QProcess&)>& stop) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
  env.insert(QStringLiteral("TMPDIR"), QString::fromStdString(tmp));
  p.setProcessEnvironment(env);
  p.setStandardOutputFile(QProcess::nullDevice());
  p.setStandardErrorFile(QProcess::nullDevice());
  p.start(QString::fromUtf8(QUINTAR_PROGRAM), Args({"--compute", job, "--table", "GSZHSH", "--format", "odt", "--output", out}));
  QElapsedTimer t;
  t.start();
  bool seen = false;
  while (!seen && p.state() != QProcess::NotRunning && t.elapsed() < kTimeLimitMs) {
    seen = !StagingFolders(tmp).empty();
    if (!seen) p.waitForFinished(2);
  }
  if (seen) stop(p);
  if (!p.waitForFinished(kTimeLimitMs)) p.kill();
  p.waitForFinished();
  return seen;
}

// Ctrl+C and SIGTERM take the private folder with the run; a run killed outright
// leaves it, and the next run removes it: only a dead run's, not a living run's
// (locked), nor a new one, a link or a folder named otherwise.
TEST_F(CommandLineJobs, PrivateFolderGoesWithTheRun) {
  const std::string tmp = Path("tmp");
  fs::create_directory(tmp);
  const std::string job = Write("long.qvt", LongJob(40000));
  const std::string before = Bytes(job);
  for (const auto& [what, stop] : std::vector<std::pair<const char*, std::function<void(QProcess&)>>>{
           {"SIGTERM", [](QProcess& p) { p.terminate(); }},
           {"SIGINT", [](QProcess& p) { ::kill(static_cast<pid_t>(p.processId()), SIGINT); }}}) {
    SCOPED_TRACE(what);
    if (!StopWhileWriting(job, tmp, Path("out.odt"), stop)) {
      ADD_FAILURE() << "the run ended before its folder was seen";
      continue;
    }
    EXPECT_EQ(StagingFolders(tmp), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(Path("out.odt")));
  }
  ASSERT_TRUE(StopWhileWriting(job, tmp, Path("out.odt"), [](QProcess& p) { p.kill(); }));
  std::vector<std::string> left = StagingFolders(tmp);
  ASSERT_EQ(left.size(), 1u);

  // Beside it: a living run's (locked), a new one, a link, folders of other names (the
  // window's own temporary folders are "Quintar-XXXXXX").
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const char* name : {"Quintar-cli-Living", "Quintar-cli-Recent", "Quintar-cli-other", "Quintar-Window"})
    fs::create_directory(tmp + "/" + name);
  fs::create_directory(Path("elsewhere"));
  fs::create_directory_symlink(Path("elsewhere"), tmp + "/Quintar-cli-LinkTo");
  for (const char* name : {"Quintar-cli-Living", "Quintar-cli-other", "Quintar-Window"}) fs::last_write_time(tmp + "/" + name, old);
  fs::last_write_time(tmp + "/" + left[0], old);
  const int living = ::open((tmp + "/Quintar-cli-Living").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(living, 0);
  ASSERT_EQ(::flock(living, LOCK_EX), 0);
  const Outcome r = RunOne(Args({"--compute", job, "--list-tables"}), Scratch(),
                           {{}, {{QStringLiteral("TMPDIR"), QString::fromStdString(tmp)}}});
  ::close(living);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(StagingFolders(tmp), (std::vector<std::string>{"Quintar-cli-LinkTo", "Quintar-cli-Living",
                                                          "Quintar-cli-Recent", "Quintar-cli-other"}));
  EXPECT_TRUE(fs::exists(tmp + "/Quintar-Window"));
  EXPECT_TRUE(fs::exists(Path("elsewhere")));
  EXPECT_EQ(Bytes(job), before);
}

}  // namespace

namespace {

// ---- a cell of megabytes -----------------------------------------------------------

// A job whose point name or field-book cell is megabytes long is refused at once with
// a short message naming line and point; it never reaches a grid or an export.
TEST_F(CommandLineJobs, OverlongCellRefusesTheJobInAShortMessage) {
  const std::string huge(2 << 20, 'N');
  const struct {
    const char* what;
    std::string job;
    const char* table;
    std::string errHas;
  } cases[] = {
      {"a point name", EditJob(Example("network.qvt"), [&](std::string& t) { t.replace(t.find("\nN1,"), 3, "\n" + huge); }),
       "平差成果表", "行的一项长达2097152个字节（“NNNN"},
      {"a field-book cell", EditJob(Example("field-books.qvt"), [&](std::string& t) { t.replace(t.find(",D1,"), 4, "," + huge + ","); }),
       "DX", "点“1.512”的一项长达2097152个字节（“NNNN"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string job = Write("long" + std::to_string(++n) + ".qvt", c.job);
    const Outcome r = RunOne(Args({"--compute", job, "--table", c.table, "--format", "txt", "--output", "-"}), Scratch());
    EXPECT_EQ(r.status, 1) << r.err.substr(0, 2000);
    EXPECT_TRUE(Has(r.err, c.errHas)) << r.err.substr(0, 2000);
    EXPECT_TRUE(Has(r.err, "一项最多1024个字节")) << r.err.substr(0, 2000);
    EXPECT_LT(r.err.size(), 1000u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Bytes(job), c.job);
  }
}

// ---- ranges ---------------------------------------------------------------------------

// The line of `key` set to `value`.
void SetKey(std::string& text, const std::string& key, const std::string& value) {
  const std::size_t at = text.find("\n" + key + ":");
  ASSERT_NE(at, std::string::npos) << key;
  const std::size_t end = text.find_first_of("\r\n", at + 1);
  text.replace(at + 1, end - at - 1, key + ":" + value);
}

// A figure at an end of its range computes as in the window; one beyond refuses the
// job (a setting the reader would replace) or the computation (a cell), naming the
// field and the range, and writes nothing.
TEST_F(CommandLineJobs, FiguresAtTheirRangeEndsComputeAndBeyondAreRefused) {
  const std::string xRow = "K1,3375600.000,";
  auto x = [&](const char* v) {
    return EditJob(Example("survey-tools.qvt"), [&](std::string& t) { t.replace(t.find(xRow), xRow.size(), "K1," + std::string(v) + ","); });
  };
  auto with = [](const char* example, std::vector<std::pair<std::string, std::string>> keys) {
    return EditJob(Example(example), [&](std::string& t) {
      for (const auto& [k, v] : keys) SetKey(t, k, v);
    });
  };
  const struct {
    const char* what;
    std::string job;
    const char* table;
    int status;
    const char* errHas;  // "" nothing said
  } cases[] = {
      {"smallest side error", with("closed-traverse.qvt", {{"测距A值", "0.001000"}, {"测距B值", "0.000000"}}), "平差成果表", 0, ""},
      {"largest limits", with("closed-traverse.qvt", {{"测角中误差", "1000.000000"}, {"高程闭合差限差", "1000.000000"}}),
       "平差成果表", 0, ""},
      {"side error above", with("closed-traverse.qvt", {{"测距A值", "1000.5"}}), "平差成果表", 1,
       "计算方案中的“测距A值”超出范围（1000.5），应介于 0 和 1000 之间，已改用5。"},
      {"angle error below", with("closed-traverse.qvt", {{"测角中误差", "0.0001"}}), "平差成果表", 1,
       "计算方案中的“测角中误差”超出范围（0.0001），应介于 0.001 和 1000 之间，已改用5。"},
      {"EDM constants at their ends", with("field-books.qvt", {{"测距加常数", "-1.000000"}, {"测距乘常数", "0.001000000"}}),
       "WYZHL", 0, ""},
      {"EDM constant of 1e13 mm", with("field-books.qvt", {{"测距加常数", "10000000000.000000"}}), "WYZHL", 1,
       "导线记录中的“测距加常数”超出范围（10000000000.000000），应介于 -1 和 1 之间，已改用0。"},
      {"staff constant at its end", with("field-books.qvt", {{"基辅差", "1000000.000000"}}), "WYZHL", 0, ""},
      {"staff constant of 1e10", with("field-books.qvt", {{"基辅差", "10000000000.000000"}}), "WYZHL", 1,
       "水准记录中的“基辅差”超出范围（10000000000.000000），应介于 -1000000 和 1000000 之间，已改用301550。"},
      {"tool X at its end", x("100000000"), "平面坐标正算", 0, ""},
      {"tool X beyond", x("100000000.5"), "平面坐标正算", 1,
       "第1行的起点X数值过大（100000000.5），应介于 -100000000 和 100000000 之间，无法计算。"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string job = Write("range" + std::to_string(++n) + ".qvt", c.job);
    const std::string out = Path("range" + std::to_string(n) + ".csv");
    const Outcome r = RunOne(Args({"--compute", job, "--table", c.table, "--format", "csv", "--output", out}), Scratch());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (*c.errHas) {
      EXPECT_TRUE(Has(r.err, c.errHas)) << r.err;
    } else {
      EXPECT_FALSE(Has(r.err, "超出范围") || Has(r.err, "数值过大")) << r.err;
    }
    EXPECT_EQ(fs::exists(out), c.status == 0) << r.err;
    if (c.status == 0) {
      EXPECT_GT(fs::file_size(out), 100u);
    }
    EXPECT_EQ(Bytes(job), c.job);
  }
}

}  // namespace
