// Long exports tell the window how far they are, and one the user stops writes
// nothing: no new file, the old one byte for byte, no message but the status.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "drawing/export_cad.h"
#include "export_fixture.h"
#include "platform/fake_ports.h"
#include "platform/services.h"
#include "platform/textfile.h"
#include "table/export/export_ports.h"
#include "table/export/text_export.h"
#include "table/table_view.h"

namespace fs = std::filesystem;
using namespace tabletest;

namespace {

class ExportProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillCoordinateTable(v);
    // Long enough that the loops poll many times.
    v.SetRowCount(600);
    for (int r = 4; r <= 600; ++r) {
      v.SetCellText(r, 1, "P" + std::to_string(r));
      v.SetCellText(r, 2, "101.250");
      v.SetCellText(r, 3, std::to_string(3456000 + r) + ".125");
      v.SetCellText(r, 4, std::to_string(512000 + r) + ".500");
    }
  }
  // The file the next export will be given (the CAD form takes it as typed).
  std::string Chosen() const { return services.files.answers.empty() ? std::string() : *services.files.answers.front(); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path())) names.push_back(e.path().filename().string());
    return names;
  }

  platform::FakeMessagePort messages;
  platform::FakeProgressPort progress;
  platform::ScopedMemoryServices services;
  ScriptedExportDialogs dialogs;
  TempDir dir{"exportprogress"};
  CTableView v;
};

struct Kind {
  const char* name;
  const char* file;
  const char* begun;
  std::string stoppedStatus;
  // Runs one export into the chosen file; the status it ends with ("" for none).
  std::function<std::string(CTableView&, ScriptedExportDialogs&, const std::string& path)> run;
};

const Kind kKinds[] = {
    {"text table", "t.txt", "正在输出到文本文件...", "",
     [](CTableView& v, ScriptedExportDialogs& d, const std::string&) {
       d.text = {table::kTextTable, false};
       v.OnCommand(table::ID_EXPORT_TEXT);
       return std::string();
     }},
    {"csv", "t.csv", "正在输出到文本文件...", "",
     [](CTableView& v, ScriptedExportDialogs& d, const std::string&) {
       d.text = {table::kTextCsv, false};
       v.OnCommand(table::ID_EXPORT_TEXT);
       return std::string();
     }},
    {"spreadsheet", "t.xlsx", "正在输出到EXCEL...", table::kExportStopped,
     [](CTableView& v, ScriptedExportDialogs&, const std::string&) {
       const std::string status = table::RunExcelExport(v, true, true).status;
       table::EndExcelSession(v, false);
       return status;
     }},
    {"word", "t.odt", "正在输出到WORD...", table::kExportStopped,
     [](CTableView& v, ScriptedExportDialogs&, const std::string&) {
       const std::string status = table::RunWordExport(v, true, false).status;
       v.EndOfficeExport(false);
       return status;
     }},
    {"cad", "t.dxf", "正在输出到CAD文件...", table::kExportStopped,
     [](CTableView& v, ScriptedExportDialogs&, const std::string& path) {
       drawing::CExportCadForm form([&v](const std::string& p, std::string* e) { return v.ExportToDxf(p, e); });
       form.m_strPath = path;
       form.m_bOpenAfter = false;
       form.OnExportToNewFile();
       return form.m_strStatus;
     }},
};

}  // namespace

TEST_F(ExportProgressTest, ReportsWhileWritingAndAStopWritesNothing) {
  for (const Kind& k : kKinds) {
    SCOPED_TRACE(k.name);
    const std::string path = dir.File(k.file), fresh = dir.File(std::string("new-") + k.file);
    fs::remove(path);
    fs::remove(fresh);

    // Uninterrupted: reports on the way, one piece of cancellable work, the file written.
    progress.Clear();
    services.files.answers = {path};
    k.run(v, dialogs, Chosen());
    EXPECT_EQ(progress.begun, std::vector<std::string>{k.begun});
    EXPECT_EQ(progress.cancellable, std::vector<bool>{true});
    EXPECT_EQ(progress.ended, 1);
    EXPECT_GE(progress.reports.size(), 3u);
    for (std::size_t i = 1; i < progress.reports.size(); ++i) EXPECT_GE(progress.reports[i], progress.reports[i - 1]);
    const std::optional<std::string> before = platform::ReadFileBytes(path);
    ASSERT_TRUE(before);
    messages.Clear();  // the CAD form says it is done

    // Stopped over the old file, at once and half way: it stays as it was.
    const int stops[] = {1, static_cast<int>(progress.reports.size() / 2)};
    for (int stop : stops) {
      SCOPED_TRACE("stopped at report " + std::to_string(stop));
      progress.Clear();
      progress.stopAtReport = stop;
      v.SetCellText(1, 1, "CHANGED");
      services.files.answers = {path};
      const std::string status = k.run(v, dialogs, Chosen());
      EXPECT_EQ(platform::ReadFileBytes(path), before);
      EXPECT_EQ(progress.ended, 1);
      // The office dialogs show a status; the text export just ends.
      EXPECT_EQ(status, k.stoppedStatus);
    }

    // Stopped into a new file: there is none, nor a temporary one beside it.
    progress.Clear();
    progress.stopAtReport = 1;
    services.files.answers = {fresh};
    k.run(v, dialogs, Chosen());
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(Files(), std::vector<std::string>{k.file});
    EXPECT_TRUE(messages.Messages().empty()) << messages.Messages()[0];
    EXPECT_TRUE(services.desktop.opened.empty());
    fs::remove(path);
    v.SetCellText(1, 1, "A");
  }
}
