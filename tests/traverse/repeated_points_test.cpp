// A closed traverse passes its start (GP02) and its orientation point (D1) twice:
// the sample job lists them again in its last two rows. Each is one point, so it is
// labelled once in every diagram, on the screen and in the DXF, and listed once in
// the control-point table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/draw_view.h"
#include "drawing/dxf_writer.h"
#include "drawing/recording_canvas.h"
#include "platform/fake_ports.h"
#include "tests/shell.h"
#include "tests/traverse/example_job.h"
#include "traverse/view/dx_view.h"
#include "traverse/view/dx_view_diagrams.h"

namespace {

namespace fs = std::filesystem;

using test::HaveEzdxf;
using test::Shell;

// How often each text is drawn.
std::map<std::string, int> Tally(const std::vector<std::string>& texts) {
  std::map<std::string, int> n;
  for (const std::string& t : texts) ++n[t];
  return n;
}

class RepeatedPointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string here = __FILE__;
    ASSERT_TRUE(traversetest::LoadTraverseJob(job, here.substr(0, here.rfind("/tests/")) + "/examples/closed-traverse.qvt"));
    ASSERT_EQ(job.Compute(), 1);
    // The job really repeats them: rows 2 and 8 are GP02, rows 3 and 9 D1.
    ASSERT_EQ(job.m_arrUnit.size(), 9u);
    ASSERT_EQ(job.m_arrUnit[7].name, "GP02");
    ASSERT_EQ(job.m_arrUnit[8].name, "D1");
    dir = fs::temp_directory_path() / ("quintar-repeat-" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  platform::FakeMessagePort messages;
  CDxView job;
  fs::path dir;
};

TEST_F(RepeatedPointsTest, EachPointLabelledOnceOnScreenAndInTheDxf) {
  struct Case {
    const char* diagram;
    void (*draw)(CDxView&, drawing::IDrawFeed&);
    std::vector<std::string> names;  // every label the diagram has
  };
  const std::vector<std::string> points = {"GP01", "GP02", "D1", "D2", "D3", "D4", "D5"};
  // The error-search diagram draws A (GP01), B (GP02) and, as the traverse ends where
  // it began, B again as its end point Z: one label. The recomputed points ("D1'",
  // "D1\"", ...) lie apart and keep their own.
  const std::vector<std::string> search = {"GP01", "GP02", "D1", "D2'", "D2\""};
  const Case cases[] = {
      {"导线图", traverse::DrawTraverseDiagram, points},
      {"展点图", traverse::DrawPointPlot, points},
      {"平面查错图形", traverse::DrawErrorSearchDiagram, search},
  };
  const bool dxf = HaveEzdxf();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diagram);
    drawing::CDrawView view;
    c.draw(job, view);
    ASSERT_EQ(view.m_strMessage, "");

    drawing::RecordingCanvas screen;
    view.OnDraw(screen);
    const std::map<std::string, int> shown = Tally(screen.Texts());
    for (const std::string& name : c.names) {
      const auto it = shown.find(name);
      EXPECT_EQ(it == shown.end() ? 0 : it->second, 1) << name << " on the screen";
    }

    if (!dxf) continue;
    const std::string path = (dir / "drawing.dxf").string();
    std::string error;
    ASSERT_TRUE(drawing::WriteDxf(view, path, &error)) << error;
    const std::string here = __FILE__;
    const std::string script = here.substr(0, here.rfind("/tests/")) + "/tests/drawing/dxf_audit.py";
    std::istringstream audit(Shell("/usr/bin/python3 " + script + " '" + path + "' 2>&1"));
    std::vector<std::string> texts;
    std::string line;
    bool clean = false;
    while (std::getline(audit, line)) {
      if (line == "audit 0") clean = true;
      if (line.rfind("text ", 0) != 0) continue;
      // "text <layer> <height> <text>"
      std::istringstream f(line.substr(5));
      std::string layer, height, text;
      f >> layer >> height;
      std::getline(f >> std::ws, text);
      texts.push_back(text);
    }
    EXPECT_TRUE(clean);
    const std::map<std::string, int> written = Tally(texts);
    for (const std::string& name : c.names) {
      const auto it = written.find(name);
      EXPECT_EQ(it == written.end() ? 0 : it->second, 1) << name << " in the DXF";
    }
  }
}

TEST_F(RepeatedPointsTest, ControlPointTableListsEachPointOnce) {
  job.ShowTable("KZD");
  ASSERT_EQ(job.GetTitle(), "控制点成果表");
  std::vector<std::string> names;
  for (int r = 1; r <= job.GetRowCount(); ++r) names.push_back(job.CellText(r, 1));
  EXPECT_EQ(names, (std::vector<std::string>{"GP01", "GP02", "D1", "D2", "D3", "D4", "D5"}));
  // The one GP02 row is the known point with its typed coordinates.
  EXPECT_EQ(job.CellText(2, 2), "3381307.205");
  EXPECT_EQ(job.CellText(2, 3), "512660.318");
}

TEST_F(RepeatedPointsTest, ARemarkTypedOnTheRepeatIsKept) {
  // The remark typed on the closing GP02 row stays with the one GP02 row.
  job.m_arrUnit[7].remark = "闭合点";
  ASSERT_EQ(job.Compute(), 1);
  job.ShowTable("KZD");
  ASSERT_EQ(job.GetRowCount(), 7);
  EXPECT_EQ(job.CellText(2, 1), "GP02");
  EXPECT_EQ(job.CellText(2, 5), "闭合点");
}

}  // namespace
