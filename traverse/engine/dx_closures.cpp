// The closures of a computed traverse against the limits of its scheme, and the
// notes a finished computation leaves for the user.
//
// Limits: fβ允 = coefficient·√n seconds (n the angles of the figure, a closed
// loop's connection angle not counted); the relative closure 1/K (or 1/T) against
// 1/limit; Wh允 = coefficient·√S mm with S in stations or km (metres are turned
// into km). The approximate and the rigorous adjustment complete either way: a
// closure over its limit is reported, it does not stop anything.
#include <algorithm>
#include <cmath>

#include "traverse/engine/dx_steps.h"

using traverse::CTraverseJob;

namespace {

// −1, 0 or 1 as |value| compares with the limit once both are rounded as printed.
int CompareAsPrinted(double value, double limit, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double a = std::round(std::fabs(value) * scale), b = std::round(limit * scale);
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

double CTraverseJob::AngularClosureLimit() const {
  const int n = std::max(0, m_nAngleCount - (IsClosedTraverse() ? 1 : 0));
  return m_dAzClosureCoef * std::sqrt(static_cast<double>(n));
}

double CTraverseJob::HeightClosureLimit() const {
  const double s = std::max(m_dSumWeight, 0.0);
  // Stations and km are the units of the coefficient; a length in metres is not.
  const bool metres = m_nLevelWeight != 1 && m_nDistUnit != 1;
  return std::sqrt(metres ? s / 1000.0 : s) * m_dHeightClosureCoef;
}

std::vector<CTraverseJob::CClosureCheck> CTraverseJob::ClosureChecks() const {
  std::vector<CClosureCheck> out;
  if (!m_bComputed || (m_nTraverseType != 0 && m_nTraverseType != 1)) return out;
  if (m_bPlane) {
    if (m_nTraverseType == 0) {
      CClosureCheck c;
      c.kind = CClosureCheck::kAngular;
      c.value = m_dFBeta;
      c.limit = AngularClosureLimit();
      c.relation = CompareAsPrinted(c.value, c.limit, 2);
      out.push_back(c);
    }
    CClosureCheck c;
    c.kind = CClosureCheck::kRelative;
    const int den = RelativeClosureBeforeAngleCorrection() ? m_nRelClosureT : m_nRelClosureK;
    c.value = den;
    c.limit = m_nRelClosureLimit;
    // A larger denominator is the smaller closure.
    c.relation = den > m_nRelClosureLimit ? -1 : den == m_nRelClosureLimit ? 0 : 1;
    out.push_back(c);
  }
  if (m_bHeight) {
    CClosureCheck c;
    c.kind = CClosureCheck::kHeight;
    c.value = m_dWh;
    c.limit = HeightClosureLimit();
    c.relation = CompareAsPrinted(c.value, c.limit, 2);
    out.push_back(c);
  }
  return out;
}

std::vector<std::string> CTraverseJob::ComputationNotes() const {
  std::vector<std::string> notes;
  using detail::Format;
  for (const CClosureCheck& c : ClosureChecks()) {
    if (!c.Over()) continue;
    switch (c.kind) {
      case CClosureCheck::kAngular:
        notes.push_back(Format("方位角闭合差%s″超限（限差%s″）", survey::FormatNumber(c.value, 2),
                               survey::FormatNumber(c.limit, 2)));
        break;
      case CClosureCheck::kRelative:
        notes.push_back(Format("导线全长相对闭合差1/%s超限（限差1/%d）", RelClosureText(static_cast<int>(c.value)),
                               static_cast<int>(c.limit)));
        break;
      default:
        notes.push_back(Format("高程闭合差%smm超限（限差%smm）", survey::FormatNumber(c.value, 2),
                               survey::FormatNumber(c.limit, 2)));
        break;
    }
  }
  if (std::string gross = ObservationTestNote(); !gross.empty()) notes.push_back(std::move(gross));
  return notes;
}
