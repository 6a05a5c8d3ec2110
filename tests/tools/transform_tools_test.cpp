// Four- and seven-parameter estimation against a QR least-squares fit of the same
// model (Eigen) on synthetic common points from chosen parameters, and the two
// transformation tools with their refusals.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <random>

#include "drawing/recording_feed.h"
#include "platform/fake_ports.h"
#include "platform/number.h"
#include "survey/angle.h"
#include "tests/tools/tools_test_util.h"
#include "tools/aux_section.h"

using namespace tools;

namespace {

// Seconds of arc in one radian (180 × 3600 / π), used to turn the fitted rotations from radians
// into the arc seconds the estimate reports.
constexpr double kSec = 206264.806247096;
// Points reach the estimator as text with six decimals, and the reference fit parses the same
// strings back, so both fits see identical rounded observations.
std::string N(double v) { return platform::FormatFixed(v, 6); }

TEST(FourParameters, MatchALeastSquaresFitWithAndWithoutNoise) {
  platform::FakeMessagePort messages;
  const double X0 = 1234.5, Y0 = -2345.25, theta = 0.0123, k = 1.000035;
  for (double noise : {0.0, 0.01}) {
    // The generator is reseeded on each pass, so both passes draw the same deviates; a zero spread
    // is never handed to the distribution, which needs a positive one.
    std::mt19937 rng(7);
    std::normal_distribution<double> e(0, noise > 0 ? noise : 1);
    std::vector<std::string> pts;
    // Two observation rows per point; the unknowns are a = k·cosθ, b = k·sinθ, X0 and Y0, which
    // makes the four-parameter model linear.
    Eigen::MatrixXd A(2 * 6, 4);
    Eigen::VectorXd l(2 * 6);
    for (int i = 0; i < 6; ++i) {
      // The y pattern (i·7) % 5 runs 0, 2, 4, 1, 3, 0, giving y = 500000, 501800, 503600, 500900,
      // 502700, 500000, so the six points are not collinear.
      const double x = 3400000 + 1500 * i, y = 500000 + 900 * ((i * 7) % 5);
      double X = k * std::cos(theta) * x - k * std::sin(theta) * y + X0;
      double Y = k * std::sin(theta) * x + k * std::cos(theta) * y + Y0;
      if (noise > 0) {
        X += noise * e(rng);
        Y += noise * e(rng);
      }
      pts.push_back(N(x) + "," + N(y) + "," + N(X) + "," + N(Y));
      // The row for X is a·x − b·y + X0 and the row for Y is b·x + a·y + Y0, with columns ordered
      // (a, b, X0, Y0).
      A.row(2 * i) << x, -y, 1, 0;
      A.row(2 * i + 1) << y, x, 0, 1;
      l(2 * i) = platform::ParseDouble(N(X));
      l(2 * i + 1) = platform::ParseDouble(N(Y));
    }
    // The estimate fills p as X0, Y0, rotation in d.mmss, and scale factor; the angle goes through
    // DmsToRadians before use.
    double p[4] = {};
    ASSERT_TRUE(EstimateFourParameters(pts, p));
    // The fit in the centred frame: compare through transformed points, which is
    // what the estimate is for.
    const Eigen::Vector4d u = A.colPivHouseholderQr().solve(l);
    const double a = p[3] * std::cos(survey::DmsToRadians(p[2])), b = p[3] * std::sin(survey::DmsToRadians(p[2]));
    // Two check points 7 km apart must agree with the reference transform to 0.1 mm.
    for (double x : {3400000.0, 3407000.0}) {
      const double y = 502000;
      EXPECT_NEAR(a * x - b * y + p[0], u(0) * x - u(1) * y + u(2), 1e-4) << noise;
      EXPECT_NEAR(b * x + a * y + p[1], u(1) * x + u(0) * y + u(3), 1e-4) << noise;
    }
    // Without noise the chosen parameters come back. X0 gets only 1 mm because an angle error of
    // 1e-10 rad over x ≈ 3.4e6 m already moves it by about 0.3 mm.
    if (noise == 0) {
      EXPECT_NEAR(survey::DmsToRadians(p[2]), theta, 1e-10);
      EXPECT_NEAR(p[3], k, 1e-10);
      EXPECT_NEAR(p[0], X0, 1e-3);
    }
  }
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(FourParameters, TextbookCasesAndRefusals) {
  platform::FakeMessagePort messages;
  double p[4] = {9, 9, 9, 9};
  // With a = 0 and b = 1, X = −y and Y = x: (1,0) goes to (0,1) and (0,1) goes to (−1,0), which is
  // a pure quarter turn with unit scale.
  ASSERT_TRUE(EstimateFourParameters({"1,0,0,1", "0,1,-1,0"}, p));  // turned 90° about the origin
  EXPECT_NEAR(survey::DmsToRadians(p[2]), M_PI / 2, 1e-12);
  EXPECT_NEAR(p[3], 1, 1e-12);
  EXPECT_NEAR(p[0], 0, 1e-12);
  // Identical source and target points give zero rotation exactly, not just an angle near a full
  // turn.
  ASSERT_TRUE(EstimateFourParameters({"10,20,10,20", "30,5,30,5"}, p));
  EXPECT_NEAR(p[2], 0, 1e-12);
  EXPECT_NEAR(p[3], 1, 1e-12);
  struct Case {
    std::vector<std::string> pts;
    const char* message;
  };
  // Each refusal reports one message: no points, a single point, or two source points at the same
  // place (5,5) with nothing to fix the rotation.
  const Case cases[] = {{{}, "“项目设置”中四参数公共点坐标尚未设置。"},
                        {{"1,2,3,4"}, "“项目设置”中四参数公共点至少两个。"},
                        {{"5,5,1,1", "5,5,2,2"}, "四参数公共点转换前的坐标重合，无法解算转换参数。"}};
  for (const Case& c : cases) {
    // q is prefilled so the test can show that a refusal writes nothing into the output.
    double q[4] = {1, 2, 3, 4};
    messages.events.clear();
    EXPECT_FALSE(EstimateFourParameters(c.pts, q));
    EXPECT_EQ(messages.Messages(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(q[0], 1);  // unchanged
    EXPECT_EQ(q[3], 4);
  }
}

TEST(SevenParameters, MatchALeastSquaresFitOnGeocentricPoints) {
  platform::FakeMessagePort messages;
  // Shifts are in metres, the scale difference is in ppm, and the three rotations are in arc
  // seconds, which is the order and units of p.
  const double truth[7] = {-45.2, 110.7, 85.3, 3.2, 0.8, -1.4, 2.1};  // m, ppm, "
  for (double noise : {0.0, 0.02}) {
    std::mt19937 rng(3);
    std::normal_distribution<double> e(0, 1);
    const int n = 8;
    std::vector<std::string> pts;
    Eigen::MatrixXd A(3 * n, 7);
    Eigen::VectorXd l(3 * n);
    // m is the scale factor and wx, wy, wz are the rotations in radians; the model below is linear
    // in them, so the reference fit is exact without noise.
    const double m = 1 + truth[3] / 1e6, wx = truth[4] / kSec, wy = truth[5] / kSec, wz = truth[6] / kSec;
    for (int i = 0; i < n; ++i) {
      const double x = -2200000 + 3000.0 * i, y = 5000000 + 2000.0 * ((i * 3) % 7), z = 3200000 + 2500.0 * ((i * 5) % 4);
      // Small-angle rotation: X = m·x + wz·y − wy·z + dX. Y and Z follow by cycling the axes with
      // the signs shown.
      double X = m * x + wz * y - wy * z + truth[0], Y = m * y - wz * x + wx * z + truth[1],
             Z = m * z + wy * x - wx * y + truth[2];
      if (noise > 0) {
        X += noise * e(rng);
        Y += noise * e(rng);
        Z += noise * e(rng);
      }
      pts.push_back(N(x) + "," + N(y) + "," + N(z) + "," + N(X) + "," + N(Y) + "," + N(Z));
      const double Xr = platform::ParseDouble(N(X)), Yr = platform::ParseDouble(N(Y)), Zr = platform::ParseDouble(N(Z));
      // Columns are (dX, dY, dZ, m−1, wx, wy, wz). For the X row: dX + x·(m−1) − z·wy + y·wz,
      // which matches X − x.
      A.row(3 * i) << 1, 0, 0, x, 0, -z, y;
      A.row(3 * i + 1) << 0, 1, 0, y, z, 0, -x;
      A.row(3 * i + 2) << 0, 0, 1, z, -y, x, 0;
      // Subtracting the source coordinate makes the fourth unknown the scale difference, so
      // u(3)·1e6 is directly in ppm.
      l(3 * i) = Xr - x;
      l(3 * i + 1) = Yr - y;
      l(3 * i + 2) = Zr - z;
    }
    double p[7] = {};
    ASSERT_TRUE(EstimateSevenParameters(pts, p));
    const Eigen::VectorXd u = A.colPivHouseholderQr().solve(l);
    EXPECT_NEAR(p[3], u(3) * 1e6, 1e-4) << noise;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[4 + i], u(4 + i) * kSec, 1e-4) << noise << " w" << i;
    // Shifts get a looser 2 mm because a tiny rotation or scale error over geocentric coordinates
    // of several thousand kilometres moves them far more than it moves the others.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], u(i), 2e-3) << noise << " shift " << i;
    if (noise == 0) {
      // Coordinates typed to the micrometre, levered by 6000 km over a 20 km net.
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], truth[i], 2e-3) << i;
      for (int i = 3; i < 7; ++i) EXPECT_NEAR(p[i], truth[i], 1e-4) << i;
    }
  }
  EXPECT_TRUE(messages.Messages().empty());
}

TEST(SevenParameters, OnePointShiftsAndDegenerateSetsAreRefused) {
  platform::FakeMessagePort messages;
  double p[7] = {};
  // A single point yields only a translation: 11.5 − 1 = 10.5, 22 − 2 = 20, 33 − 3 = 30, with zero
  // scale difference.
  ASSERT_TRUE(EstimateSevenParameters({"1,2,3,11.5,22,33"}, p));
  EXPECT_EQ(p[0], 10.5);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 30);
  EXPECT_EQ(p[3], 0);
  // Refused sets: three copies of one source point, and three collinear source points (0,0,0),
  // (1,2,3), (2,4,6). Each refusal gives one message and leaves q untouched.
  const std::vector<std::string> bad[] = {{"1,1,1,2,2,2", "1,1,1,3,3,3", "1,1,1,4,4,4"},
                                          {"0,0,0,1,1,1", "1,2,3,2,3,4", "2,4,6,3,5,7"}};
  for (const auto& pts : bad) {
    double q[7] = {7, 7, 7, 7, 7, 7, 7};
    messages.events.clear();
    EXPECT_FALSE(EstimateSevenParameters(pts, q));
    EXPECT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(q[0], 7);
  }
}

// The fixture connects the view's ports and drawing feed before ResetToDefaults, and each test
// then fills stores and parameters itself.
struct TransformFixture : ::testing::Test {
  TransformFixture() {
    view.OnInitialUpdate();
    view.SetViewPorts(&ports);
    view.SetDrawingFeed(&feed);
    view.ResetToDefaults();
  }
  platform::FakeMessagePort messages;
  toolstest::FakeToolPorts ports;
  drawing::RecordingFeed feed;
  CAuxView view;
};

TEST_F(TransformFixture, FourParameterToolComputesDrawsAndRemarks) {
  // X0 = 100, Y0 = 200, 90°, k = 1. The point (1,0) becomes (0 + 100, 1 + 200) = (100, 201), and
  // (0,2) becomes (−2 + 100, 0 + 200) = (98, 200).
  view.m_dFourParams = {100, 200, 90, 1};
  view.m_stores[kStoreZbzhh4csh] = {"A,1,0", ",0,2"};
  view.ShowTool(ToolCode::ZBZHH4CSH);
  view.OnCompute();
  EXPECT_EQ(view.GetCellText(1, 4), "100.0000");
  EXPECT_EQ(view.GetCellText(1, 5), "201.0000");
  EXPECT_EQ(view.GetCellText(2, 4), "98.0000");
  // One control point is drawn per row, including the row without a name.
  EXPECT_EQ(feed.Count(drawing::FeedOp::AddControlPoint), 2);
  EXPECT_EQ(view.GetSignatureText(1), "坐标平移 X0 = 100.000000m     Y0 = 200.000000m");
  EXPECT_EQ(view.GetSignatureText(2), "旋转角度 = 90 00 00.0000      尺度 = 1.0000000000");
  // A rotation of −0.0001 in d.mmss is minus one second; the remark keeps the minus sign even
  // though the degrees are zero.
  view.m_dFourParams = {0, 0, -0.0001, 1};
  view.OnCompute();
  EXPECT_EQ(view.GetSignatureText(2).substr(0, std::string("旋转角度 = -0 00 01.0000").size()), "旋转角度 = -0 00 01.0000");
  // k = -1 turns the points by 180° about the origin: (1, 0) -> (-1, 0) and
  // (0, 2) -> (0, -2); a mirror would keep one of them.
  view.m_dFourParams = {0, 0, 0, -1};
  view.OnCompute();
  EXPECT_EQ(view.GetCellText(1, 4), "-1.0000");
  EXPECT_EQ(view.GetCellText(1, 5), "0.0000");
  EXPECT_EQ(view.GetCellText(2, 4), "0.0000");
  EXPECT_EQ(view.GetCellText(2, 5), "-2.0000");
  // Usable parameters never open the settings dialog.
  EXPECT_EQ(ports.settingsDialogs, 0);
}

// The settings dialog and the tool refuse the same scales: a factor near 1 is
// meant, not the ppm.
TEST_F(TransformFixture, FourParameterScaleRuleIsSharedByDialogAndTool) {
  struct Case {
    double k;
    bool usable;
  };
  // From these cases, scales from 0.1 to 10 in size are usable, negatives included; 0.05, 0, just
  // over 10, NaN and infinity are refused.
  const Case cases[] = {{1, true},       {0.1, true},    {-1, true},     {10, true},      {-10, true},
                        {0.05, false},   {0, false},     {10.001, false}, {50, false},    {-50, false},
                        {1e6, false},    {NAN, false},   {INFINITY, false}};
  view.m_stores[kStoreZbzhh4csh] = {"A,1,0"};
  view.ShowTool(ToolCode::ZBZHH4CSH);
  for (const Case& c : cases) {
    tools::CAuxSetForm form;
    form.page = tools::kPageFourParams;
    form.fourParams = {0, 0, 0, c.k};
    EXPECT_EQ(form.Validate().empty(), c.usable) << c.k;
    view.m_dFourParams = {0, 0, 0, c.k};
    ports.settingsDialogs = 0;
    view.OnCompute();
    // A refused scale opens the dialog exactly once and leaves the result cell empty.
    EXPECT_EQ(ports.settingsDialogs, c.usable ? 0 : 1) << c.k;
    EXPECT_EQ(view.GetCellText(1, 4).empty(), !c.usable) << c.k;
  }
}

TEST_F(TransformFixture, UnusableParametersOpenTheDialogOnce) {
  struct Case {
    const char* code;
    int page;
    const char* message;
  };
  // The four-parameter tool opens settings page 15 and the seven-parameter tool opens page 16,
  // each with its own message.
  const Case cases[] = {
      {ToolCode::ZBZHH4CSH, 15, "未在项目设置中正确输入平面坐标转换参数。\n也可以项目设置中由公共点解算。"},
      {ToolCode::ZBZHH7CSH, 16, "未在项目设置中正确输入坐标转换参数。\n也可以项目设置中由公共点解算。"}};
  for (const Case& c : cases) {
    view.m_dFourParams = {0, 0, 0, 0.05};
    view.m_dSevenParams = {};
    view.m_stores[FindTool(c.code)->store] = {"A,1,2,3"};
    view.ShowTool(c.code);
    ports.settingsDialogs = 0;
    messages.events.clear();
    // The dialog's OK leaves the parameters as they were: the nested computation
    // refuses again but does not open the dialog a second time.
    view.OnCompute();
    EXPECT_EQ(ports.settingsDialogs, 1) << c.code;
    EXPECT_EQ(ports.lastPage, c.page);
    // The message comes twice: once from the first computation and once from the nested one run
    // after the dialog's OK.
    EXPECT_EQ(messages.Messages(), (std::vector<std::string>{c.message, c.message}));
    EXPECT_FALSE(view.m_bComputeOk);
    EXPECT_EQ(view.GetCellText(1, 5), "");
  }
  // A Z shift of 0.001 m makes the seven-parameter set usable: (1,2,3) becomes Z = 3.0010, and
  // this tool draws no control points.
  view.m_dSevenParams = {0, 0, 0.001, 0, 0, 0, 0};
  view.OnCompute();
  EXPECT_EQ(view.GetCellText(1, 7), "3.0010");
  EXPECT_EQ(feed.Count(drawing::FeedOp::AddControlPoint), 0);
}

TEST(SettingsForm, PagesEnableAndOkChecks) {
  CAuxSetForm f;
  f.page = kPageHeighting;
  for (int id : {1035, 1037, 1034, 1300, 1096, 1203}) EXPECT_FALSE(f.Enabled(id)) << id;
  EXPECT_TRUE(f.Enabled(1040));
  EXPECT_TRUE(f.Enabled(1039));
  f.page = kPageGauss;
  // With system 0 the ellipsoid figure edit 1300 is enabled; with system 3 edit 1301 is disabled.
  f.coordSystem = 0;
  EXPECT_TRUE(f.Enabled(1300));
  f.coordSystem = 3;
  EXPECT_FALSE(f.Enabled(1301));
  EXPECT_EQ(f.Meridian1Caption(), "中央子午线经度(DMS)");
  f.page = kPageZoneChange;
  EXPECT_EQ(f.Meridian1Caption(), "换带前：中央子午线经度(DMS)");
  f.page = kPageFourParams;
  struct Case {
    double k;
    bool ok;
  };
  for (const Case c : {Case{0, false}, Case{0.05, false}, Case{-1, true}, Case{1.00002, true}, Case{NAN, false}}) {
    f.fourParams[3] = c.k;
    EXPECT_EQ(f.Validate().empty(), c.ok) << c.k;
  }
  f.fourParams[3] = 1;
  // An implausible semi-major axis of 100 m is refused even when the page is the four-parameter
  // one.
  f.ellipsoidA = 100;
  EXPECT_FALSE(f.Validate().empty());
}

// The meridians and the centre latitude are typed as d.mmss: 60 minutes or seconds
// there is a typo or decimal degrees, refused by name where the page shows the field.
TEST(AuxSetForm, DmsSettingsWithSixtyMinutesOrSecondsAreRefused) {
  struct Case {
    int page;
    double meridian1, meridian2, latitude;
    const char* message;
  };
  // 114.75 has 75 minutes and 114.5970 has 70 seconds, so both are refused; 114.5959 is accepted.
  // The message drops trailing zeros, showing 114.597.
  const Case cases[] = {
      {kPageGauss, 114.75, 0, 30, "中央子午线经度（114.75）的分、秒应小于60，可能是输错或输成了十进制度。"},
      {kPageGauss, 114.5970, 0, 30, "中央子午线经度（114.597）的分、秒应小于60，可能是输错或输成了十进制度。"},
      {kPageZoneChange, 114, 117.6, 30, "换带后中央子午线经度（117.6）的分、秒应小于60，可能是输错或输成了十进制度。"},
      {kPageZoneChange, 114.7, 117, 30, "换带前中央子午线经度（114.7）的分、秒应小于60，可能是输错或输成了十进制度。"},
      {kPageGeocentric, 0, 0, 30.75, "测区中心纬度（30.75）的分、秒应小于60，可能是输错或输成了十进制度。"},
      {kPageGauss, 114.5959, 0, 30.3, ""},
      {kPageGauss, 114.30, 117.75, 30, ""},  // the second meridian is not on this page
      {kPageHeighting, 114.75, 0, 30, ""},   // nor is the first
  };
  for (const Case& c : cases) {
    CAuxSetForm f;
    f.page = c.page;
    f.meridian1 = c.meridian1;
    f.meridian2 = c.meridian2;
    f.centreLatitude = c.latitude;
    EXPECT_EQ(f.Validate(), c.message) << c.page << " " << c.meridian1 << " " << c.meridian2 << " " << c.latitude;
  }
}

// A figure beyond the range a job file keeps it in is refused where the page shows
// it, naming the range; a greyed field keeps what the job holds.
TEST(AuxSetForm, FiguresBeyondTheirRangeAreRefusedWithTheRange) {
  struct Case {
    int page;
    void (*set)(CAuxSetForm&);
    const char* message;
  };
  const Case cases[] = {
      {kPageGauss, [](CAuxSetForm& f) { f.projHeight = 1e308; }, "请输入一个介于 -11000 和 9000 之间的数。"},
      {kPageGauss, [](CAuxSetForm& f) { f.projHeight = 9000; }, ""},
      {kPageGauss, [](CAuxSetForm& f) { f.meridian1 = 180.0001; }, "请输入一个介于 -180 和 180 之间的数。"},
      {kPageReduction, [](CAuxSetForm& f) { f.reductionHeight = -11000.5; }, "请输入一个介于 -11000 和 9000 之间的数。"},
      {kPageHeighting, [](CAuxSetForm& f) { f.refraction = 2.5; }, "请输入一个介于 -1 和 2 之间的数。"},
      {kPageFourParams, [](CAuxSetForm& f) { f.fourParams[0] = 1e9; }, "请输入一个介于 -100000000 和 100000000 之间的数。"},
      {kPageSevenParams, [](CAuxSetForm& f) { f.sevenParams[3] = 1e7; }, "请输入一个介于 -1000000 和 1000000 之间的数。"},
      {kPageSevenParams, [](CAuxSetForm& f) { f.sevenParams[6] = -1296000; }, ""},
      {kPageHeighting, [](CAuxSetForm& f) { f.projHeight = 1e308; }, ""},  // not on this page
  };
  for (const Case& c : cases) {
    CAuxSetForm f;
    f.page = c.page;
    // The scale is set to 1 so the four-parameter scale rule does not pre-empt the range message;
    // the range ends are accepted, as −1296000 (−360° in arc seconds) shows.
    f.fourParams[3] = 1;
    c.set(f);
    EXPECT_EQ(f.Validate(), c.message) << c.page << " " << c.message;
  }
}

}  // namespace
