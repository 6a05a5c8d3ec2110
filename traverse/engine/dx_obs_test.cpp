// Statistical testing of the rigorous adjustments (Baarda's data snooping):
// for every observation its redundancy number r = q_vv / q_ll, the standardised
// residual w = v / (σ_prior·√q_vv), the minimal detectable bias σ_l·δ0 / √r; and the
// global test of σ̂0² / σ_prior² against the χ²(f)/f bounds at 95 %.
//
// q_vv = q_ll − a·Q_xx·aᵀ needs only the cofactors between the unknowns one
// observation touches, which lie on the normal matrix's pattern: the sparse solver
// has them in its selected inverse, so the test costs one pass over the rows.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gbk.h"
#include "platform/number.h"
#include "survey/statistics.h"
#include "traverse/engine/dx_steps.h"

using traverse::CTraverseJob;

using traverse::detail::Format;

namespace traverse::detail {

CTraverseJob::CObsTest TestObservation(int kind, int row, double observed, double v, double qll, double aqa,
                                       double sigmaPrior) {
  CTraverseJob::CObsTest t;
  t.kind = kind;
  t.row = row;
  t.observed = observed;
  t.v = v;
  t.qll = qll;
  // Rounding can leave a fully determined observation a hair below zero.
  t.qvv = std::max(qll - aqa, 0.0);
  t.r = qll > 0 ? std::min(t.qvv / qll, 1.0) : 0.0;
  if (t.r < survey::kUncheckedRedundancy) {
    t.mark = CTraverseJob::CObsTest::kUnchecked;
    return t;
  }
  if (!(sigmaPrior > 0)) return t;
  t.hasW = true;
  t.w = v / (sigmaPrior * std::sqrt(t.qvv));
  t.mdb = sigmaPrior * std::sqrt(qll) * survey::kSnoopingDelta0 / std::sqrt(t.r);
  if (std::fabs(t.w) > survey::kSnoopingCritical) t.mark = CTraverseJob::CObsTest::kGross;
  return t;
}

CTraverseJob::CGlobalTest GlobalTest(int n, int u, double sigma0, double sigmaPrior) {
  CTraverseJob::CGlobalTest g;
  g.f = n - u;
  g.sigma0Prior = sigmaPrior;
  g.sigma0 = sigma0;
  if (g.f <= 0 || !(sigmaPrior > 0) || sigma0 < 0) return g;
  g.ratio = (sigma0 / sigmaPrior) * (sigma0 / sigmaPrior);
  g.lower = survey::ChiSquareQuantile(0.025, g.f) / g.f;
  g.upper = survey::ChiSquareQuantile(0.975, g.f) / g.f;
  if (!std::isfinite(g.lower) || !std::isfinite(g.upper)) return g;
  g.passed = g.ratio >= g.lower && g.ratio <= g.upper ? 1 : 0;
  return g;
}

}  // namespace traverse::detail

double CTraverseJob::HeightSigmaPerKm() const {
  if (m_nLevelWeight == 1 || m_nDistUnit == 1) return 1.0;
  // Weights per metre: 1/L for levelling, 1/L² for trigonometric heighting.
  return m_nHeightRouteType == 1 ? 1000.0 : std::sqrt(1000.0);
}

double CTraverseJob::HeightPriorSigma() const {
  const double perKm = m_dHeightClosureCoef / 2.0;
  if (!(perKm > 0)) return 0.0;
  return perKm / HeightSigmaPerKm();
}

void CTraverseJob::TestHeightObservations() {
  m_arrHeightTest.clear();
  m_heightTest = CGlobalTest();
  if (!m_wchHeight) return;
  survey::CLsqSolver& lsq = *m_wchHeight;
  const double prior = HeightPriorSigma();
  const int n = static_cast<int>(m_arrUnit.size());
  m_arrHeightTest.reserve(static_cast<std::size_t>(m_nDhCount));
  // The rows of FormHeightEquations, in its order.
  for (int i = 0, r = 0; i + 1 < n && r < m_nDhCount; ++i) {
    const CUnit& u = m_arrUnit[i];
    if (u.dhText.empty()) continue;
    const CUnit& w = m_arrUnit[i + 1];
    const int a = u.knownHeight ? -1 : u.heightIndex, b = w.knownHeight ? -1 : w.heightIndex;
    double aqa = 0;
    if (a >= 0) aqa += lsq.Q(a, a);
    if (b >= 0) aqa += lsq.Q(b, b);
    if (a >= 0 && b >= 0) aqa -= 2 * lsq.Q(a, b);
    const double p = lsq.Weight(1, r);
    if (p > 0)
      m_arrHeightTest.push_back(
          detail::TestObservation(CObsTest::kHeightDiff, i, platform::ParseDouble(u.dhText), lsq.Residual(1, r), 1.0 / p, aqa, prior));
    ++r;
  }
  m_heightTest = detail::GlobalTest(m_nDhCount, static_cast<int>(m_arrUnknownHd.size()), m_dSigma0Height, prior);
}

std::string CTraverseJob::ObservationTestNote() const {
  const CObsTest* worst = nullptr;
  for (const auto* list : {&m_arrPlaneTest, &m_arrHeightTest})
    for (const CObsTest& t : *list)
      if (t.mark == CObsTest::kGross && (!worst || std::fabs(t.w) > std::fabs(worst->w))) worst = &t;
  if (!worst) return std::string();
  // Observations in series (the sections of a loop, the two height differences of
  // a point between two known ones) share one residual pattern and so one |w|:
  // naming only the first would point at a section that may well be sound.
  const std::string shown = survey::FormatNumber(std::fabs(worst->w), 2);
  std::vector<const CObsTest*> tied;
  for (const auto* list : {&m_arrPlaneTest, &m_arrHeightTest})
    for (const CObsTest& t : *list)
      if (t.hasW && survey::FormatNumber(std::fabs(t.w), 2) == shown) tied.push_back(&t);
  // A point name is shortened as a quoted text is: the note is one line.
  auto name = [&](int r) {
    return r >= 0 && r < static_cast<int>(m_arrUnit.size()) ? platform::Shortened(m_arrUnit[r].name) : std::string();
  };
  auto what = [&](const CObsTest& t) {
    const int i = t.row;
    if (t.kind == CObsTest::kAngle) return name(i) + " 角度(" + name(i - 1) + "→" + name(i + 1) + ")";
    return name(i) + "→" + name(i + 1) + (t.kind == CObsTest::kSide ? " 边长" : " 高差");
  };
  const std::string limit = survey::FormatNumber(survey::kSnoopingCritical, 2);
  if (tied.size() <= 1) return Format("%s的标准化残差为%s（>%s），可能含有粗差。", what(*worst), shown, limit);
  std::string names;
  for (const CObsTest* t : tied) names += (names.empty() ? "" : "、") + what(*t);
  return Format("%s的标准化残差同为%s（>%s），其中可能含有粗差；检验无法区分这%d个观测值，粗差可能在其中任何一个。", names,
                shown, limit, static_cast<int>(tied.size()));
}
