// The command-line mode on jobs that would have stopped the window at a dialog, on
// every table of every example job, and on jobs and disks that make it fail: the real
// program as a user starts it (no display), each run under a time limit, its exit
// status, its message and the job's bytes afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/cli/cli_run.h"
#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/textfile.h"
#include "table/ui/modal.h"
#include "tools/tool_codes.h"

namespace {

namespace fs = std::filesystem;

// One home for the programs started: an empty profile.
const QTemporaryDir& Home() {
  static QTemporaryDir home;
  return home;
}

QApplication& App() {
  static int argc = 1;
  static char name[] = "app_cli_jobs_test";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    const QByteArray h = Home().path().toUtf8();
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    return new QApplication(argc, argv);
  }();
  return *app;
}

std::string Bytes(const std::string& path) {
  auto b = platform::ReadFileBytes(path, std::size_t(64) << 20);
  return b ? *b : std::string();
}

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

struct Outcome {
  int status = -1;  // -2 crashed, -3 still running at the time limit
  std::string out, err;
};

constexpr int kTimeLimitMs = 60000;

// Runs the program once per argument list, a few at a time, each with nothing that
// could reach a display and killed at the time limit. Output goes to files, so a
// run that writes much never waits for the test to read it.
std::vector<Outcome> RunAll(const std::vector<QStringList>& runs, const QString& scratch) {
  App();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(QString::fromLatin1(v));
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
      l.p->start(QString::fromUtf8(QUINTAR_PROGRAM), runs[next]);
      l.since.start();
      live.push_back(std::move(l));
      ++next;
    }
    live.front().p->waitForFinished(20);
    for (auto it = live.begin(); it != live.end();) {
      Outcome& o = out[it->i];
      if (it->p->state() == QProcess::NotRunning) {
        o.status = it->p->exitStatus() == QProcess::NormalExit ? it->p->exitCode() : -2;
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

Outcome RunOne(const QStringList& args, const QString& scratch) { return RunAll({args}, scratch).front(); }

QStringList Args(std::initializer_list<std::string> a) {
  QStringList l;
  for (const auto& s : a) l << QString::fromStdString(s);
  return l;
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

// Every table of every example job, one run each, and all of them at once: each run
// ends in time with 0 or 1, no window was opened, and the job is as it was.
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
    std::vector<std::string> names = tables;
    for (std::size_t at = 0, nl; (nl = listed.out.find('\n', at)) != std::string::npos; at = nl + 1)
      names.push_back(listed.out.substr(at, listed.out.find('\t', at) - at));
    for (const std::string& t : names) {
      const std::string out = t == "all" ? Path(name + "-all") : "-";
      runs.push_back(Args({"--compute", job, "--table", t, "--format", "csv", "--output", out}));
      what.push_back(name + " " + t);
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
  }
  for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(Bytes(jobs[i]), before[i]) << jobs[i];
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
