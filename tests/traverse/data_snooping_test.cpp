// Testing the observations of the rigorous adjustments: redundancy numbers,
// cofactors of the residuals, standardised residuals and minimal detectable biases
// against an independent dense computation in Eigen (reference_lsq.h for the plane,
// a dense levelling solve here); planted blunders found as the largest |w| and named
// in the message pane; the global test; the observation test table.
#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/fake_ports.h"
#include "platform/gbk.h"
#include "platform/number.h"
#include "platform/textfile.h"
#include "survey/format.h"
#include "table/export/text_export.h"
#include "survey/statistics.h"
#include "tests/temp_folder.h"
#include "tests/traverse/reference_lsq.h"
#include "tests/traverse/synthetic.h"
#include "tests/traverse/synthetic2.h"
#include "traverse/codes.h"
#include "traverse/view/cus_table.h"
#include "traverse/view/dx_view.h"

namespace {

using ObsTest = traverse::CTraverseJob::CObsTest;

struct Job {
  CDxView view;
  platform::FakeMessagePort port;
  int ok = 0;
};

void RunJob(Job& job, int type, const std::vector<std::vector<std::string>>& rows, bool helmert = false,
            const ref::Weights& w = {}) {
  job.view.ResetScheme();
  job.view.m_nTraverseType = type;
  job.view.m_bRigorous = 1;
  job.view.m_bHelmert = helmert;
  job.view.m_dAngleRms = w.angleSec;
  job.view.m_dDistA = w.a;
  job.view.m_dDistB = w.b;
  job.view.SetInputRows(rows);
  job.ok = job.view.Compute();
}

synth2::Network Line(const std::vector<synth::Pt>& pts, const std::vector<int>& line, const std::vector<int>& known) {
  synth2::Network net;
  for (const synth::Pt& p : pts) {
    synth2::Point q;
    q.name = p.name;
    q.x = p.x;
    q.y = p.y;
    q.h = p.h;
    net.points.push_back(q);
  }
  for (int k : known) net.points[k].known = true;
  // Points off the line are no unknowns of it.
  for (std::size_t k = 0; k < pts.size(); ++k)
    if (std::find(line.begin(), line.end(), static_cast<int>(k)) == line.end()) net.points[k].known = true;
  net.lines.push_back(line);
  return net;
}

// Sides and height differences as the rows type them (7 decimals), so that the
// reference adjusts what the program reads.
std::vector<synth2::Obs> AsTyped(std::vector<synth2::Obs> obs) {
  for (auto& o : obs)
    if (o.kind != synth2::Obs::Angle) o.value = platform::ParseDouble(platform::FormatFixed(o.value, 7));
  return obs;
}

// One case of the dense comparison: the network, its observations and rows as typed.
struct TypedNet {
  synth2::Network net;
  std::vector<synth2::Obs> obs;
  std::vector<std::vector<std::string>> rows;
};

// The network observed with the given noise (″, mm) and seed, and its rows.
TypedNet Observed(synth2::Network net, double angleSec, double sideMm, unsigned seed) {
  TypedNet s;
  s.net = std::move(net);
  s.obs = AsTyped(synth2::Observe(s.net, angleSec, sideMm, 0.0, seed));
  s.rows = synth2::Rows(s.net, s.obs);
  return s;
}

TypedNet Connecting() {
  return Observed(Line(synth::SampleConnecting(), {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 6, 7}), 3.0, 4.0, 21);
}

// A B Q1..Q5 B Q1: the closing leg B → Q1 is the first one, not typed again, and
// the closing B and Q1 are linked by name.
TypedNet Closed() {
  TypedNet s;
  s.net = Line(synth::SampleClosed(), {0, 1, 2, 3, 4, 5, 6, 1, 2}, {0, 1});
  s.obs = AsTyped(synth2::Observe(s.net, 3.0, 4.0, 0.0, 22));
  s.obs.pop_back();  // the side B → Q1 at the end
  s.rows = synth2::Rows(s.net, s.obs);
  for (std::size_t r = s.rows.size() - 2; r < s.rows.size(); ++r) s.rows[r][5] = s.rows[r][6] = "";
  return s;
}

TypedNet NoOrientation() { return Observed(Line(synth::SampleConnecting(), {1, 2, 3, 4, 5, 6}, {1, 6}), 3.0, 4.0, 23); }

// A 4 × 4 grid with a spur: S hangs on one angle and one side, which nothing checks.
TypedNet NetworkWithSpur() {
  synth2::Network net = synth2::Grid(4, 4, 5);
  synth2::Point spur;
  spur.name = "S";
  spur.x = net.points[5].x + 140.0;
  spur.y = net.points[5].y - 210.0;
  net.points.push_back(spur);
  net.lines.push_back({4, 5, static_cast<int>(net.points.size()) - 1});
  return Observed(std::move(net), 3.0, 4.0, 24);
}

TypedNet HelmertGrid() { return Observed(synth2::Grid(5, 5, 3), 4.0, 9.0, 17); }

}  // namespace

TEST(DataSnoopingTest, PlaneFiguresMatchDenseReference) {
  struct Case {
    const char* name;
    int type;
    std::function<TypedNet()> make;
    bool helmert;
    ref::Weights w;
    double tol;  // relative; Helmert stops at factors within 1e-4 of 1
    int unchecked;  // observations with r < 0.001
  };
  // Unchecked: the angle that orients a closed loop on its one known direction; the
  // middle angle of a no-orientation traverse with one redundant observation
  // (r = 0.0003); the angle and side that fix a spur point.
  const Case cases[] = {
      {"connecting", 0, Connecting, false, {}, 1e-6, 0},
      {"closed", 0, Closed, false, {}, 1e-6, 1},
      {"no orientation", 1, NoOrientation, false, {}, 1e-6, 1},
      {"network with a spur", 3, NetworkWithSpur, false, {}, 1e-6, 2},
      {"network, Helmert", 3, HelmertGrid, true, {1.5, 5.0, 5.0}, 2e-3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TypedNet s = c.make();
    Job job;
    RunJob(job, c.type, s.rows, c.helmert, c.w);
    ASSERT_EQ(job.ok, 1) << (job.port.Messages().empty() ? "" : job.port.Messages()[0]);
    const ref::Result r = ref::Adjust(s.net, s.obs, c.w, c.helmert);
    std::vector<const synth2::Obs*> plane;
    for (const auto& o : s.obs)
      if (o.kind != synth2::Obs::Dh) plane.push_back(&o);
    const auto& tests = job.view.m_arrPlaneTest;
    ASSERT_EQ(tests.size(), plane.size());
    int unchecked = 0;
    for (std::size_t i = 0; i < plane.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "observation " << i);
      const bool angle = plane[i]->kind == synth2::Obs::Angle;
      const ObsTest& t = tests[i];
      ASSERT_EQ(t.kind, angle ? ObsTest::kAngle : ObsTest::kSide);
      EXPECT_EQ(job.view.m_arrUnit[t.row].name, s.net.points[angle ? plane[i]->at : plane[i]->from].name);
      const double unit = angle ? synth2::kRho : 1000.0;  // seconds or mm
      const double qll = unit * unit / r.p[i];
      EXPECT_NEAR(t.qll, qll, c.tol * qll);
      EXPECT_NEAR(t.qvv, qll * r.red[i], c.tol * qll);
      EXPECT_NEAR(t.r, r.red[i], c.tol);
      EXPECT_NEAR(t.v, r.v[i] * unit, c.tol * std::sqrt(qll));
      if (r.red[i] < survey::kUncheckedRedundancy) {
        ++unchecked;
        EXPECT_FALSE(t.hasW);
        EXPECT_EQ(t.mark, ObsTest::kUnchecked);
        continue;
      }
      ASSERT_TRUE(t.hasW);
      const double w = r.v[i] * std::sqrt(r.p[i] / r.red[i]);
      EXPECT_NEAR(t.w, w, 10 * c.tol * (1 + std::fabs(w)));
      const double mdb = survey::kSnoopingDelta0 / std::sqrt(r.p[i] * r.red[i]) * unit;
      EXPECT_NEAR(t.mdb, mdb, 10 * c.tol * mdb);
      EXPECT_EQ(t.mark, std::fabs(w) > 3.29 ? ObsTest::kGross : ObsTest::kNone);
    }
    EXPECT_EQ(unchecked, c.unchecked);
    // The redundancy numbers add up to the degrees of freedom.
    const auto& g = job.view.m_planeTest;
    EXPECT_EQ(g.f, static_cast<int>(plane.size()) - static_cast<int>(r.coords.size()));
    double sum = 0;
    for (const ObsTest& t : tests) sum += t.r;
    EXPECT_NEAR(sum, g.f, 1e-6 * g.f + c.tol * static_cast<double>(tests.size()));
    EXPECT_NEAR(g.ratio, r.sigma0 * r.sigma0, 10 * c.tol * r.sigma0 * r.sigma0);
  }
}

TEST(DataSnoopingTest, HeightFiguresMatchDenseLevellingSolve) {
  struct Case {
    const char* name;
    double closureCoef;
    int route;    // 0 levelling 1/L, 1 trigonometric 1/L²
    double noise; // mm
  };
  const Case cases[] = {
      {"levelling, 四等", 20.0, 0, 3.0},
      {"levelling, too small a prior", 4.0, 0, 9.0},
      {"trigonometric heighting", 20.0, 1, 8.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    synth2::Network net = synth2::Grid(4, 4, 9, true);
    const std::vector<synth2::Obs> obs = AsTyped(synth2::Observe(net, 0.0, 0.0, c.noise, 31));
    Job job;
    job.view.ResetScheme();
    job.view.m_nTraverseType = 3;
    job.view.m_nHeightRouteType = c.route;
    job.view.m_dHeightClosureCoef = c.closureCoef;
    job.view.SetInputRows(synth2::Rows(net, obs));
    job.ok = job.view.Compute();
    ASSERT_EQ(job.ok, 1) << (job.port.Messages().empty() ? "" : job.port.Messages()[0]);

    // Dense solve in mm: unknown heights, rows −1/+1, weights 1/L or 1/L² (L in m).
    std::map<int, int> unknown;
    for (std::size_t i = 0; i < net.points.size(); ++i)
      if (!net.points[i].knownH) unknown.emplace(static_cast<int>(i), static_cast<int>(unknown.size()));
    std::vector<const synth2::Obs*> dh;
    for (const auto& o : obs)
      if (o.kind == synth2::Obs::Dh) dh.push_back(&o);
    const int m = static_cast<int>(dh.size()), u = static_cast<int>(unknown.size());
    Eigen::MatrixXd A = Eigen::MatrixXd::Zero(m, u);
    Eigen::VectorXd l(m), p(m);
    for (int i = 0; i < m; ++i) {
      const synth2::Obs& o = *dh[i];
      if (unknown.count(o.from)) A(i, unknown[o.from]) = -1;
      if (unknown.count(o.to)) A(i, unknown[o.to]) = 1;
      // Linear: from the true heights the solution is the correction to them.
      auto typed = [&](int k) {
        const synth2::Point& pt = net.points[k];
        return pt.knownH ? platform::ParseDouble(platform::FormatFixed(pt.h, 6)) : pt.h;
      };
      l[i] = (typed(o.to) - typed(o.from) - o.value) * 1000.0;
      const double L = std::stod(platform::FormatFixed(o.weight, 3));
      p[i] = c.route == 1 ? 1.0 / (L * L) : 1.0 / L;
    }
    const Eigen::MatrixXd N = A.transpose() * p.asDiagonal() * A;
    const Eigen::MatrixXd Q = N.inverse();
    const Eigen::VectorXd v = A * (-(Q * (A.transpose() * p.asDiagonal() * l))) + l;
    const int f = m - u;
    const double s0 = std::sqrt(v.dot(p.asDiagonal() * v) / f);
    const double prior = c.closureCoef / 2 / (c.route == 1 ? 1000.0 : std::sqrt(1000.0));

    const auto& tests = job.view.m_arrHeightTest;
    ASSERT_EQ(static_cast<int>(tests.size()), m);
    for (int i = 0; i < m; ++i) {
      SCOPED_TRACE(testing::Message() << "height difference " << i);
      const ObsTest& t = tests[i];
      EXPECT_EQ(t.kind, ObsTest::kHeightDiff);
      EXPECT_EQ(job.view.m_arrUnit[t.row].name, net.points[dh[i]->from].name);
      const double qll = 1.0 / p[i];
      const double qvv = qll - A.row(i).dot(Q * A.row(i).transpose());
      EXPECT_NEAR(t.qvv, qvv, 1e-9 * qll);
      EXPECT_NEAR(t.r, qvv / qll, 1e-9);
      EXPECT_NEAR(t.v, v[i], 1e-6);
      const double w = v[i] / (prior * std::sqrt(qvv));
      ASSERT_TRUE(t.hasW);
      EXPECT_NEAR(t.w, w, 1e-6 * (1 + std::fabs(w)));
      EXPECT_NEAR(t.mdb, prior * std::sqrt(qll) * 4.13 / std::sqrt(qvv / qll), 1e-6 * t.mdb);
    }
    const auto& g = job.view.m_heightTest;
    EXPECT_EQ(g.f, f);
    EXPECT_NEAR(g.sigma0Prior, prior, 1e-12);
    EXPECT_NEAR(g.ratio, s0 * s0 / (prior * prior), 1e-6 * g.ratio);
    EXPECT_NEAR(g.lower, survey::ChiSquareQuantile(0.025, f) / f, 1e-12);
    EXPECT_NEAR(g.upper, survey::ChiSquareQuantile(0.975, f) / f, 1e-12);
    EXPECT_EQ(g.passed, g.ratio >= g.lower && g.ratio <= g.upper ? 1 : 0);
    // 9 mm of noise against a prior of 2 mm per km (1 km legs are 0.3 km here) fails.
    if (c.closureCoef == 4.0) {
      EXPECT_EQ(g.passed, 0);
    }
  }
}

namespace {

// A 6 × 6 grid with exact observations, priors 2″ and 2 mm + 2 ppm; `plant` changes
// the observations before they are typed.
struct PlantedGrid {
  synth2::Network net = synth2::Grid(6, 6, 13);
  std::vector<synth2::Obs> obs = synth2::Observe(net);
  ref::Weights w{2.0, 2.0, 2.0};
  int Id(int r, int c) const { return r * 6 + c; }
  std::size_t Find(synth2::Obs::Kind kind, int at, int from, int to) const {
    for (std::size_t i = 0; i < obs.size(); ++i)
      if (obs[i].kind == kind && obs[i].at == at && obs[i].from == from && obs[i].to == to) return i;
    return obs.size();
  }
};

}  // namespace

TEST(DataSnoopingTest, PlantedBlunderHasTheLargestResidualAndIsNamed) {
  PlantedGrid base;
  const int a = base.Id(2, 2), b = base.Id(2, 3), s = base.Id(3, 3);
  struct Case {
    const char* name;
    synth2::Obs::Kind kind;
    int at, from, to;
    double error;  // m or radians
    const char* what;  // how the note names it
  };
  const Case cases[] = {
      {"side +20 mm", synth2::Obs::Side, a, a, b, 0.020, "G2_2→G2_3 边长"},
      {"angle +20″", synth2::Obs::Angle, s, base.Id(3, 2), base.Id(3, 4), 20.0 / synth2::kRho, "G3_3 角度(G3_2→G3_4)"},
      {"angle −20″ in a column line", synth2::Obs::Angle, s, base.Id(2, 3), base.Id(4, 3), -20.0 / synth2::kRho,
       "G3_3 角度(G2_3→G4_3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantedGrid g;
    const std::size_t k = g.Find(c.kind, c.at, c.from, c.to);
    ASSERT_LT(k, g.obs.size());
    g.obs[k].value += c.error;
    Job job;
    RunJob(job, 3, synth2::Rows(g.net, g.obs), false, g.w);
    ASSERT_EQ(job.ok, 1);
    // The planted observation's position among the plane observations.
    std::size_t planted = 0;
    for (std::size_t i = 0; i < k; ++i) planted += g.obs[i].kind != synth2::Obs::Dh;
    const auto& tests = job.view.m_arrPlaneTest;
    ASSERT_LT(planted, tests.size());
    std::size_t largest = 0;
    for (std::size_t i = 0; i < tests.size(); ++i)
      if (tests[i].hasW && std::fabs(tests[i].w) > std::fabs(tests[largest].w)) largest = i;
    EXPECT_EQ(largest, planted);
    EXPECT_EQ(tests[planted].mark, ObsTest::kGross);
    // Its w from the dense reference, as the note prints it.
    const ref::Result r = ref::Adjust(g.net, g.obs, g.w);
    const double w = std::fabs(r.v[planted]) * std::sqrt(r.p[planted] / r.red[planted]);
    ASSERT_GT(w, 3.29);
    ASSERT_EQ(job.port.notes.size(), 1u);
    EXPECT_EQ(job.port.notes[0],
              std::string(c.what) + "的标准化残差为" + survey::FormatNumber(w, 2) + "（>3.29），可能含有粗差。");
  }
  // Without a blunder nothing is marked and the pane stays quiet.
  Job job;
  RunJob(job, 3, synth2::Rows(base.net, base.obs), false, base.w);
  ASSERT_EQ(job.ok, 1);
  EXPECT_TRUE(job.port.notes.empty());
  for (const ObsTest& t : job.view.m_arrPlaneTest) EXPECT_EQ(t.mark, ObsTest::kNone);
}

TEST(DataSnoopingTest, HeightBlunderIsNamedAndTheNoteIsNoBox) {
  synth2::Network net = synth2::Grid(5, 5, 4, true);
  std::vector<synth2::Obs> obs = synth2::Observe(net);
  for (auto& o : obs)
    if (o.kind == synth2::Obs::Dh && o.from == 12 && o.to == 13) o.value += 0.030;
  Job job;
  job.view.ResetScheme();
  job.view.m_nTraverseType = 3;
  job.view.m_dHeightClosureCoef = 12.0;  // 三等: 6 mm per km
  job.view.SetInputRows(synth2::Rows(net, obs));
  ASSERT_EQ(job.view.Compute(), 1);
  ASSERT_EQ(job.port.notes.size(), 1u);
  EXPECT_EQ(job.port.notes[0].rfind("G2_2→G2_3 高差的标准化残差为", 0), 0u) << job.port.notes[0];
  EXPECT_TRUE(job.port.Texts().empty());
  // The table gives the height prior per km: half the closure coefficient.
  job.view.ShowTable(traverse::kTableObsTest);
  EXPECT_EQ(job.view.GetSignatureText(2).rfind("高程(每公里)：f=" + std::to_string(job.view.m_heightTest.f) +
                                                 "，σ0先验6.00mm，验后",
                                             0),
            0u)
      << job.view.GetSignatureText(2);
}

TEST(DataSnoopingTest, ObservationTestTable) {
  PlantedGrid g;
  const int a = g.Id(2, 2), b = g.Id(2, 3);
  g.obs[g.Find(synth2::Obs::Side, a, a, b)].value += 0.020;
  Job job;
  RunJob(job, 3, synth2::Rows(g.net, g.obs), false, g.w);
  ASSERT_EQ(job.ok, 1);
  CDxView& v = job.view;
  v.ShowTable(traverse::kTableObsTest);
  EXPECT_EQ(v.GetTitle(), "观测值检验表");
  const std::vector<std::string> headers = {"序号", "测站", "照准", "类型", "观测值", "改正数", "多余观测", "标准化",
                                            "可发现最小", "检验"};
  ASSERT_EQ(v.GetColCount(), static_cast<int>(headers.size()));
  for (int c = 1; c <= v.GetColCount(); ++c) EXPECT_EQ(v.GetColumn(c).header1, headers[c - 1]) << c;
  ASSERT_EQ(v.GetRowCount(), static_cast<int>(v.m_arrPlaneTest.size()));
  int gross = 0;
  for (int r = 1; r <= v.GetRowCount(); ++r) {
    const ObsTest& t = v.m_arrPlaneTest[r - 1];
    EXPECT_EQ(v.GetCellText(r, 1), std::to_string(r));
    EXPECT_EQ(v.GetCellText(r, 2), v.m_arrUnit[t.row].name);
    EXPECT_EQ(v.GetCellText(r, 4), t.kind == ObsTest::kAngle ? "角度" : "边长");
    EXPECT_EQ(v.GetCellText(r, 7), survey::FormatNumber(t.r, 3));
    EXPECT_TRUE(v.IsCellLocked(r, 7));
    if (v.GetCellText(r, 10) == "可能粗差") {
      ++gross;
      EXPECT_EQ(v.GetCellText(r, 2), "G2_2");
      EXPECT_EQ(v.GetCellText(r, 3), "G2_3");
      EXPECT_EQ(v.GetCellText(r, 8), survey::FormatNumber(t.w, 2));
    }
  }
  EXPECT_GE(gross, 1);
  // An angle names both targets.
  for (int r = 1; r <= v.GetRowCount(); ++r)
    if (v.GetCellText(r, 4) == "角度") {
      EXPECT_NE(v.GetCellText(r, 3).find('-'), std::string::npos);
      break;
    }
  const auto& gt = v.m_planeTest;
  EXPECT_EQ(v.GetSignatureText(1), "平面：f=" + std::to_string(gt.f) + "，σ0先验1.000，验后" +
                                       survey::FormatNumber(v.m_dSigma0Plane, 3) + "，方差比" +
                                       survey::FormatNumber(gt.ratio, 3) + "，95%界限[" +
                                       survey::FormatNumber(gt.lower, 3) + "," + survey::FormatNumber(gt.upper, 3) +
                                       "]，" + (gt.passed ? "通过" : "未通过"));
  // The table pages and exports like the others: its text export holds the rows.
  const test::TempFolder folder;
  const std::string path = folder.path + "/obs_test_table.txt";
  std::string error;
  ASSERT_TRUE(v.WriteTextFile(path, table::kTextTable, &error)) << error;
  const auto bytes = platform::ReadFileBytes(path);
  ASSERT_TRUE(bytes.has_value());
  const std::string text = platform::GbkToUtf8(*bytes);
  for (const char* s : {"观测值检验表", "多余观测", "可能粗差", "G2_2", "95%界限"})
    EXPECT_NE(text.find(s), std::string::npos) << s;
  // Not a table of points: a custom table takes none of its codes.
  EXPECT_FALSE(traverse::IsKnownCustomCode("DYFL"));
  EXPECT_FALSE(traverse::IsKnownCustomCode("BZHCCLOW"));
  EXPECT_TRUE(traverse::IsKnownCustomCode("MBCH"));
}

TEST(DataSnoopingTest, ApproximateAdjustmentHasNoTests) {
  const std::vector<synth::Pt> pts = synth::SampleConnecting();
  Job job;
  job.view.ResetScheme();
  job.view.m_nTraverseType = 0;
  job.view.m_bRigorous = 0;
  job.view.SetInputRows(synth::ChainRows(synth::Connecting(pts)));
  ASSERT_EQ(job.view.Compute(), 1);
  EXPECT_TRUE(job.view.m_arrPlaneTest.empty());
  EXPECT_TRUE(job.view.m_arrHeightTest.empty());
  job.view.ShowTable(traverse::kTableObsTest);
  EXPECT_EQ(job.view.GetRowCount(), 0);
  EXPECT_EQ(job.view.GetSignatureText(1), "未作严密平差，没有观测值检验。");
}

// Observations in series share one |w|: every section of a levelling loop, the
// sections of a line between two known points, whatever their lengths. Whichever of them holds the
// blunder, the note names them all; 1 km sections, 6 mm per km (三等), so σ of a
// section is 6 mm and w = v / (6·√r).
TEST(DataSnoopingTest, TiedResidualsAreAllNamed) {
  using Rows = std::vector<std::vector<std::string>>;
  auto row = [](const char* name, const char* dh, const char* h, const char* length = "1000") {
    std::vector<std::string> r(9);
    r[0] = name;
    r[3] = dh;
    if (*dh) r[4] = length;
    r[7] = h;
    return r;
  };
  const std::string tail = "，其中可能含有粗差；检验无法区分这";
  const struct Case {
    const char* what;
    Rows rows;
    std::string note;
  } cases[] = {
      // 60 mm round the loop: v = −15 mm on each section, r = 1/4, w = 5.00.
      {"loop, blunder in the second section",
       {row("A", "1.000", "100.000"), row("P1", "2.060", ""), row("P2", "-0.500", ""), row("P3", "-2.500", ""),
        row("A", "", "100.000")},
       "A→P1 高差、P1→P2 高差、P2→P3 高差、P3→A 高差的标准化残差同为5.00（>3.29）" + tail +
           "4个观测值，粗差可能在其中任何一个。"},
      {"loop, blunder in the last section",
       {row("A", "1.000", "100.000"), row("P1", "2.000", ""), row("P2", "-0.500", ""), row("P3", "-2.440", ""),
        row("A", "", "100.000")},
       "A→P1 高差、P1→P2 高差、P2→P3 高差、P3→A 高差的标准化残差同为5.00（>3.29）" + tail +
           "4个观测值，粗差可能在其中任何一个。"},
      // 40 mm between A and B: v = −20 mm on each, r = 1/2, w = 20 / (6·√0.5) = 4.71.
      {"line through one point",
       {row("A", "1.040", "100.000"), row("P", "2.000", ""), row("B", "", "103.000")},
       "A→P 高差、P→B 高差的标准化残差同为4.71（>3.29）" + tail + "2个观测值，粗差可能在其中任何一个。"},
      // Sections of 0.5, 1 and 1.5 km in series: v and its σ both go with the length,
      // so w = 60 / (6·√3) = 5.77 on each.
      {"line of unequal sections",
       {row("A", "1.000", "100.000", "500"), row("P1", "2.060", "", "1000"), row("P2", "-0.500", "", "1500"),
        row("B", "", "102.500")},
       "A→P1 高差、P1→P2 高差、P2→B 高差的标准化残差同为5.77（>3.29）" + tail + "3个观测值，粗差可能在其中任何一个。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Job job;
    job.view.ResetScheme();
    job.view.m_nTraverseType = 3;
    job.view.m_dHeightClosureCoef = 12.0;
    job.view.SetInputRows(c.rows);
    ASSERT_EQ(job.view.Compute(), 1) << (job.port.Messages().empty() ? "" : job.port.Messages()[0]);
    ASSERT_EQ(job.port.notes.size(), 1u);
    EXPECT_EQ(job.port.notes[0], c.note);
  }
}

// Helmert's factors make σ̂0 = 1, so the global test cannot fail: the remark says so
// instead of "通过"; without Helmert the same network gets its verdict.
TEST(DataSnoopingTest, GlobalTestAfterHelmertGivesNoVerdict) {
  const TypedNet s = HelmertGrid();
  for (bool helmert : {true, false}) {
    SCOPED_TRACE(helmert ? "Helmert" : "prior weights");
    Job job;
    RunJob(job, 3, s.rows, helmert, {1.5, 5.0, 5.0});
    ASSERT_EQ(job.ok, 1);
    const auto& g = job.view.m_planeTest;
    EXPECT_EQ(g.helmert, helmert);
    job.view.ShowTable(traverse::kTableObsTest);
    const std::string line = job.view.GetSignatureText(1);
    const std::string head = "平面：f=" + std::to_string(g.f) + "，σ0先验1.000，验后" +
                             survey::FormatNumber(job.view.m_dSigma0Plane, 3);
    if (helmert) {
      EXPECT_EQ(g.passed, -1);
      EXPECT_EQ(line, head + "，Helmert定权使验后σ0等于1，不作整体检验");
    } else {
      ASSERT_GE(g.passed, 0);
      EXPECT_EQ(line.rfind(head + "，方差比", 0), 0u) << line;
      EXPECT_NE(line.find(g.passed ? "]，通过" : "]，未通过"), std::string::npos) << line;
    }
  }
}
