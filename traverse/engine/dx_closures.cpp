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

#include "platform/number.h"
#include "survey/format.h"
#include "traverse/engine/dx_steps.h"

using traverse::CTraverseJob;

namespace {

// −1, 0 or 1 as |value| compares with the limit as both are printed, so that the
// verdict never contradicts the figures beside it.
int CompareAsPrinted(double value, double limit, int decimals) {
  const double a = platform::ParseDouble(survey::FormatNumber(std::fabs(value), decimals));
  const double b = platform::ParseDouble(survey::FormatNumber(limit, decimals));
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
  // A closure printed with two decimals beside its limit.
  auto printed = [&out](int kind, double value, double limit) {
    out.push_back({kind, value, limit, CompareAsPrinted(value, limit, 2)});
  };
  if (m_bPlane) {
    if (m_nTraverseType == 0) printed(CClosureCheck::kAngular, m_dFBeta, AngularClosureLimit());
    const int den = RelativeClosureBeforeAngleCorrection() ? m_nRelClosureT : m_nRelClosureK;
    // A larger denominator is the smaller closure.
    out.push_back({CClosureCheck::kRelative, static_cast<double>(den), static_cast<double>(m_nRelClosureLimit),
                   den > m_nRelClosureLimit ? -1 : den == m_nRelClosureLimit ? 0 : 1});
  }
  if (m_bHeight) printed(CClosureCheck::kHeight, m_dWh, HeightClosureLimit());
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
