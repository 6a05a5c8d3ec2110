// The detail survey: worked figures, detail points made up from a chosen truth in
// the three observation modes and both circle senses with index errors, the
// station checks, the drawing sequence and the settings dialog's rules.
#include <gtest/gtest.h>

#include <cmath>

#include "tool_rows.h"
#include "tools/detail_survey.h"

using toolstest::Azimuth;
using toolstest::DmsText;
using toolstest::Num;
using toolstest::ToolTable;

namespace {

// Sets the station and backsight names and plane coordinates that every detail computation needs.
// The station height is set here; the backsight height is left for the tests that draw it.
void SetStation(CAuxView& v, double x, double y, double h, double bx, double by) {
  v.m_strStation = "K1";
  v.m_dStationX = x;
  v.m_dStationY = y;
  v.m_dStationH = h;
  v.m_strBacksight = "K2";
  v.m_dBacksightX = bx;
  v.m_dBacksightY = by;
}

// The station sits at the origin with height 10 and instrument height 1.5, and the backsight lies
// along +X, so a circle reading equals the azimuth. In mode 1, "a,90,100,2,1.2" lands at X 0, Y
// 100 with height 10 + 1.5 + 2 − 1.2 = 12.3. In mode 0 a zenith of 80 gives α = 10°, 100·cos10° =
// 98.4808 and 100·sin10° = 17.3648 in columns 6 and 7, and a height of 27.3648. Mode 2 gives
// 100·cos²10° = 96.9846 and 100·cos10°·sin10° = 17.1010.
TEST(DetailSurvey, WorkedFiguresOfTheThreeModes) {
  struct Case {
    int mode;
    bool clockwise;
    double indexError;
    std::string row;
    // Each pair is a column and its expected text in result row 1. An empty text means the cell
    // must stay blank, as the height cells do when the target height is missing.
    std::vector<std::pair<int, std::string>> cells;
  } cases[] = {
      {1, true, 0, "a,90,100,2,1.2", {{6, "0.0000"}, {7, "100.0000"}, {8, "12.3000"}}},
      {1, true, 0, "a,90,100,2,", {{6, "0.0000"}, {7, "100.0000"}, {8, ""}}},
      {0, true, 0, "a,0,100,90,1.5", {{6, "100.0000"}, {7, "0.0000"}, {8, "100.0000"}, {9, "0.0000"}}},
      {0, true, 0, "a,0,100,80,1.5", {{6, "98.4808"}, {7, "17.3648"}, {10, "27.3648"}}},
      {0, false, 0, "a,0,100,100,1.5", {{6, "98.4808"}, {7, "17.3648"}}},
      {2, true, 0, "a,0,100,80,1.5", {{6, "96.9846"}, {7, "17.1010"}}},
      {2, true, 0, "a,0,100,80,", {{6, "96.9846"}, {7, ""}, {10, ""}}},
      // 30" of index error raise a clockwise angle by 30" and lower a counter-clockwise one.
      {0, true, 30, "a,0,100,90,1.5", {{7, "0.0145"}}},
      {0, false, 30, "a,0,100,90,1.5", {{7, "-0.0145"}}},
  };
  for (const Case& c : cases) {
    ToolTable t;
    SetStation(t.view, 0, 0, 10, 100, 0);
    t.view.m_dInstrumentHeight = 1.5;
    t.view.m_nDetailMode = c.mode;
    t.view.m_bClockwise = c.clockwise;
    // With a zenith reading of 90 and 30" of index error, α becomes ±30". The rise is then
    // 100·tan30" ≈ 0.0145, signed by the circle sense.
    t.view.m_dIndexError = c.indexError;
    t.Compute("SBCLDATA", {c.row});
    // Mode 1 lays out 8 columns and the other modes 10.
    EXPECT_EQ(t.view.GetColCount(), c.mode == 1 ? 8 : 10);
    for (const auto& [col, text] : c.cells) EXPECT_EQ(t.Cell(1, col), text) << c.mode << " " << c.row << " col " << col;
    EXPECT_TRUE(t.view.m_bComputeOk);
  }
}

// Builds observations backwards from known coordinates for every mode, circle sense and index
// error. It then checks that the tool recovers the coordinates within 2e-5. The third point lies
// due +X of the station and the fourth due −Y, so azimuths on the axes are covered.
TEST(DetailSurvey, ChosenPointsInEveryModeAndCircleSense) {
  struct Truth {
    double x, y, h;
  };
  const double sx = 3456789.25, sy = 512345.75, sh = 43.21, inst = 1.48;
  const double bx = 3457512.0, by = 511800.0;
  const Truth points[] = {
      {3456800.0, 512400.0, 45.0}, {3456700.0, 512300.0, 30.5}, {3457000.0, 512345.75, 80.0}, {3456789.25, 512100.0, 43.21},
  };
  const double v = 1.75;
  for (int mode : {0, 1, 2})
    for (bool clockwise : {true, false})
      for (double indexError : {0.0, 25.0, -40.0}) {
        // Index error in arcseconds turned into radians, at 206264.806… arcseconds per radian.
        const double x = indexError / 206264.806247096;
        std::vector<std::string> rows;
        for (const Truth& p : points) {
          // The circle reading is the azimuth to the point minus the azimuth to the backsight.
          // Adding 4π before fmod keeps the difference positive, so beta falls in [0, 2π).
          const double beta = std::fmod(Azimuth(sx, sy, p.x, p.y) - Azimuth(sx, sy, bx, by) + 4 * M_PI, 2 * M_PI);
          const double d = std::hypot(p.x - sx, p.y - sy);
          const double dh = p.h + v - sh - inst;  // instrument axis to target
          const double alpha = std::atan2(dh, d);
          std::string obs;
          if (mode == 1) {
            obs = Num(d) + "," + Num(dh);
          } else {
            // Inverts the reduction. A clockwise circle reads 90° plus index error minus α, and a
            // counter-clockwise one 90° plus index error plus α, matching the signs of the worked
            // cases.
            const double z = clockwise ? M_PI / 2 + x - alpha : M_PI / 2 + x + alpha;
            // Mode 0 observes a slope distance with horizontal s·cosα, and mode 2 a distance with
            // horizontal s·cos²α, so d is divided once or twice.
            const double s = mode == 0 ? d / std::cos(alpha) : d / (std::cos(alpha) * std::cos(alpha));
            obs = Num(s) + "," + DmsText(z);
          }
          // Row text: name, circle reading, the two mode-dependent observations, then the target
          // height v.
          rows.push_back("p," + DmsText(beta) + "," + obs + "," + Num(v));
        }
        ToolTable t;
        SetStation(t.view, sx, sy, sh, bx, by);
        t.view.m_dInstrumentHeight = inst;
        t.view.m_nDetailMode = mode;
        t.view.m_bClockwise = clockwise;
        t.view.m_dIndexError = indexError;
        // Six decimals so the printed results carry enough digits for the 2e-5 tolerance.
        t.view.m_nCoordDecimals = 6;
        t.view.m_nHeightDecimals = 6;
        t.Compute("SBCLDATA", rows);
        ASSERT_EQ(t.Message(), "");
        // Plane X and height sit in columns 6 and 8 in the 8-column layout of mode 1, and in 8 and
        // 10 otherwise; Y follows X.
        const int cx = mode == 1 ? 6 : 8, ch = mode == 1 ? 8 : 10;
        for (int r = 1; r <= 4; ++r) {
          const Truth& p = points[r - 1];
          EXPECT_NEAR(t.Number(r, cx), p.x, 2e-5) << mode << clockwise << indexError << " row " << r;
          EXPECT_NEAR(t.Number(r, cx + 1), p.y, 2e-5) << mode << clockwise << indexError << " row " << r;
          EXPECT_NEAR(t.Number(r, ch), p.h, 2e-5) << mode << clockwise << indexError << " row " << r;
        }
      }
}

// With no station nothing is computed or drawn and the flag stays false. A backsight on the
// station is refused with its own message.
TEST(DetailSurvey, StationChecksAndSkippedRows) {
  ToolTable t;
  t.Compute("SBCLDATA", {"a,90,100,2,1.2"});
  EXPECT_EQ(t.Message(), "请先在“项目设置”中设定测站数据。");
  EXPECT_EQ(t.Cell(1, 6), "");
  EXPECT_FALSE(t.view.m_bComputeOk);
  EXPECT_EQ(t.feed.Count(drawing::FeedOp::AddDetailPoint), 0);

  // A backsight on the station orients nothing.
  SetStation(t.view, 10, 10, 0, 10, 10);
  t.Compute("SBCLDATA", {"a,90,100,2,1.2"});
  EXPECT_EQ(t.Message(), "测站点与后视点坐标相同，无法定向。\n请在“项目设置”中改正测站或后视点坐标。");
  EXPECT_EQ(t.Cell(1, 6), "");
  EXPECT_FALSE(t.view.m_bComputeOk);

  // Missing readings, and plumb sightings, skip the row.
  SetStation(t.view, 0, 0, 0, 100, 0);
  t.view.m_nDetailMode = 0;
  t.Compute("SBCLDATA", {"a,,100,80,1", "b,10,,80,1", "c,10,100,,1", "d,10,100,0,1", "e,10,100,180,1", "f,10,100,80,1"});
  EXPECT_EQ(t.Message(), "");
  // Rows a to e lack a circle reading, a distance or a vertical reading, or sight at zenith 0 or
  // 180. They stay blank with no message; only f yields a point, so one detail point reaches the
  // drawing.
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(t.Cell(r, 8), "") << r;
  EXPECT_NE(t.Cell(6, 8), "");
  EXPECT_EQ(t.feed.Count(drawing::FeedOp::AddDetailPoint), 1);
}

// The drawing lists the station and backsight as control points with their heights, then one
// detail point per row. A point's height text appears only where both the height difference and
// the target height are given: a shows 12.3000, while b and c leave it empty. c, at circle 180 and
// distance 10, lands at X −10.
TEST(DetailSurvey, DrawingOfStationBacksightAndPoints) {
  ToolTable t;
  SetStation(t.view, 0, 0, 10, 100, 0);
  t.view.m_dBacksightH = 11.5;
  t.view.m_dInstrumentHeight = 1.5;
  t.Compute("SBCLDATA", {"a,90,100,2,1.2", "b,0,50,,", "c,180,10,1,"});
  EXPECT_EQ(t.Drawing(),
            "BeginDrawing 0\n"
            "BeginDrawing 1\n"
            "SetLayer 碎部点名 1 0 -1 0\n"
            "SetLayer 碎部点高程 0 0 -1 0\n"
            "AddControlPoint K1 1 0.000 0.000 10.000 -1.000 -1.000 -1.000\n"
            "AddControlPoint K2 1 100.000 0.000 11.500 -1.000 -1.000 -1.000\n"
            "AddDetailPoint 碎部点 a 12.3000 -0.000 100.000 0.200\n"
            "AddDetailPoint 碎部点 b  50.000 0.000 0.200\n"
            "AddDetailPoint 碎部点 c  -10.000 -0.000 0.200\n");
  // Elevations shown, dots only.
  t.view.m_nShowNameOrHeight = 0;
  // Showing elevations swaps which of the two layers is on. Without dots, the third number of each
  // detail point becomes 0.
  t.view.m_bShowDot = false;
  t.Compute("SBCLDATA", {"a,90,100,2,1.2"});
  const auto layers = t.feed.Of(drawing::FeedOp::SetLayer);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].Text(), "SetLayer 碎部点名 0 0 -1 0");
  EXPECT_EQ(layers[1].Text(), "SetLayer 碎部点高程 1 0 -1 0");
  EXPECT_EQ(t.feed.Of(drawing::FeedOp::AddDetailPoint)[0].d[2], 0);
}

// Switching to mode 2 rebuilds 8 columns into 10 and renames the headings from horizontal distance
// to stadia distance, adding a vertical circle reading column. The stored row text is kept, so
// "1.2" is still there.
TEST(DetailSurvey, ModeChangeKeepsTheFiveInputs) {
  ToolTable t;
  SetStation(t.view, 0, 0, 10, 100, 0);
  t.Load("SBCLDATA", {"a,90,100,2,1.2"});
  EXPECT_EQ(t.view.GetColCount(), 8);
  EXPECT_EQ(t.view.GetColumn(3).header1, "平距");
  t.view.m_nDetailMode = 2;
  t.view.ShowTool("SBCLDATA");
  EXPECT_EQ(t.view.GetColCount(), 10);
  EXPECT_EQ(t.view.GetColumn(3).header1, "视距");
  EXPECT_EQ(t.view.GetColumn(4).header1, "竖盘读数");
  EXPECT_EQ(toolstest::Row(t.view, 1)[4], "1.2");
}

// A distance of 100 with a reading that gives α = 10° reproduces the closed forms of modes 0 and
// 2. Readings that put the sight plumb or past the vertical come back not ok.
TEST(DetailSurvey, SightingReductionClosedForms) {
  // α = 10° from a clockwise reading of 80° or a counter-clockwise one of 100°.
  const double d = M_PI / 180;
  for (bool cw : {true, false}) {
    const auto r0 = tools::ReduceSighting(0, cw, 0, 100, (cw ? 80 : 100) * d);
    ASSERT_TRUE(r0.ok);
    EXPECT_NEAR(r0.horizontal, 100 * std::cos(10 * d), 1e-12);
    EXPECT_NEAR(r0.rise, 100 * std::sin(10 * d), 1e-12);
    const auto r2 = tools::ReduceSighting(2, cw, 0, 100, (cw ? 80 : 100) * d);
    EXPECT_NEAR(r2.horizontal, 100 * std::cos(10 * d) * std::cos(10 * d), 1e-12);
  }
  EXPECT_FALSE(tools::ReduceSighting(0, true, 0, 100, 0).ok);       // α = 90°
  EXPECT_FALSE(tools::ReduceSighting(0, false, 0, 100, 0).ok);      // α = -90°
  EXPECT_FALSE(tools::ReduceSighting(2, true, 0, 100, 200 * d).ok); // beyond the vertical
}

// CheckOk returns the message to show, or an empty one when it accepts. A station name is required
// while a backsight may be empty, and neither may hold a comma, line feed or carriage return.
TEST(DetailSurveyForm, OkRulesAndNumbers) {
  struct Case {
    std::string station, backsight, message;
  } cases[] = {
      {"K1", "K2", ""},
      {"", "K2", tools::kDetailStationRequired},
      {"K,1", "K2", tools::kDetailNameCharsMessage},
      {"K1", "K\n2", tools::kDetailNameCharsMessage},
      {"K1", "K2\r", tools::kDetailNameCharsMessage},
      {"K1", "", ""},
  };
  for (const Case& c : cases) {
    tools::DetailSurveySettings s;
    s.station = c.station;
    s.backsight = c.backsight;
    EXPECT_EQ(tools::CSbClSetForm(s).CheckOk(), c.message) << c.station << "/" << c.backsight;
  }
  // The station's figures in the ranges a job file keeps them in.
  struct Figure {
    // Each case changes one field of settings that otherwise only carry a station. Bounds are
    // inclusive, so X = 1e8 passes while −1e8 − 1 is refused; instrument height is held to ±1e6
    // and index error to ±3600.
    void (*set)(tools::DetailSurveySettings&);
    const char* message;
  } figures[] = {
      {[](tools::DetailSurveySettings& s) { s.stationX = 1e8; }, ""},
      {[](tools::DetailSurveySettings& s) { s.stationX = 1e308; }, "请输入一个介于 -100000000 和 100000000 之间的数。"},
      {[](tools::DetailSurveySettings& s) { s.backsightY = -1e8 - 1; }, "请输入一个介于 -100000000 和 100000000 之间的数。"},
      {[](tools::DetailSurveySettings& s) { s.instrumentHeight = 1e7; }, "请输入一个介于 -1000000 和 1000000 之间的数。"},
      {[](tools::DetailSurveySettings& s) { s.indexError = 3601; }, "请输入一个介于 -3600 和 3600 之间的数。"},
  };
  for (const Figure& f : figures) {
    tools::DetailSurveySettings s;
    s.station = "K1";
    f.set(s);
    EXPECT_EQ(tools::CSbClSetForm(s).CheckOk(), f.message);
  }
  // ParseNumber takes surrounding spaces, a sign, and a dot before or after the digits. It refuses
  // empty text, a bare sign, a decimal comma, two dots, trailing letters and exponent form.
  struct Number {
    std::string text;
    bool ok;
    double value;
  } numbers[] = {
      {"12.5", true, 12.5}, {" -3 ", true, -3}, {"+.5", true, 0.5}, {"7.", true, 7},
      {"", false, 0}, {"-", false, 0}, {"1,5", false, 0}, {"1.2.3", false, 0}, {"12a", false, 0},
      {"1e5", false, 0},
  };
  for (const Number& n : numbers) {
    // v starts at −99, so a parse reported as ok must overwrite it.
    double v = -99;
    EXPECT_EQ(tools::CSbClSetForm::ParseNumber(n.text, &v), n.ok) << n.text;
    if (n.ok) {
      EXPECT_DOUBLE_EQ(v, n.value) << n.text;
    }
  }
}

}  // namespace

namespace {

// Opening the tool without a station brings the settings dialog once. After a cancel the table
// keeps one empty row, and computing loaded rows still gives the station message. With a station
// set, loading brings no further dialog.
TEST(DetailSurvey, OpeningWithoutStationAsksForItFirst) {
  ToolTable t;
  t.ports.answer = false;  // the user cancels
  t.Load("SBCLDATA", {});
  EXPECT_EQ(t.ports.detailDialogs, 1);
  EXPECT_EQ(t.view.GetRowCount(), 1);  // the table is still usable
  t.messages.Clear();
  t.view.OnCompute();
  t.Load("SBCLDATA", {"a,90,100,2,1.2"});
  t.messages.Clear();
  t.view.OnCompute();
  EXPECT_EQ(t.Message(), "请先在“项目设置”中设定测站数据。");
  // With a station the tool opens straight away.
  SetStation(t.view, 0, 0, 0, 100, 0);
  const int before = t.ports.detailDialogs;
  t.Load("SBCLDATA", {"a,90,100,2,1.2"});
  EXPECT_EQ(t.ports.detailDialogs, before);
}

}  // namespace

namespace {

// A job with rows but no station: the station typed into the dialog that opening
// the tool brings computes the rows, and what is flagged and drawn is what is shown.
TEST(DetailSurvey, StationGivenOnOpeningComputesTheRowsShown) {
  ToolTable t;
  // The fake dialog fills in the station as a user would. With no instrument height given, row a's
  // height works out to 10 + 2 − 1.2 = 10.8.
  t.ports.editDetail = [](tools::DetailSurveySettings& s) {
    s.station = "K1";
    s.stationH = 10;
    s.backsight = "K2";
    s.backsightX = 100;
  };
  // Earlier feed calls are cleared so the count below covers only this load.
  t.feed.calls.clear();
  t.Load("SBCLDATA", {"a,90,100,2,1.2", "b,0,50,1,1.2"});
  EXPECT_EQ(t.ports.detailDialogs, 1);
  ASSERT_GE(t.view.GetRowCount(), 2);
  EXPECT_EQ(t.Cell(1, 7), "100.0000");
  EXPECT_EQ(t.Cell(1, 8), "10.8000");
  EXPECT_EQ(t.Cell(2, 6), "50.0000");
  EXPECT_TRUE(t.view.m_bComputeOk);
  EXPECT_EQ(t.feed.Count(drawing::FeedOp::AddDetailPoint), 2);
}

}  // namespace
