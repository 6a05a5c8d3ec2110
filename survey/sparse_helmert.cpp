// CSparseLsq's Helmert variance-component step.
#include "survey/sparse_least_squares.h"

namespace survey {

// Each row adds p_k times the full quadratic form over all ordered pairs (a, b), so the
// off-diagonal pairs are counted twice; this costs one Q lookup per pair, the square of the row's
// length.
double CSparseLsq::TraceGroup(const std::vector<Row>& rows, const std::vector<double>& p) {
  // tr(N_g·Q) = Σ_k p_k·a_kᵀ·Q·a_k; every pair of one row lies inside the pattern.
  double tr = 0.0;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const Row& r = rows[k];
    double s = 0.0;
    for (std::size_t a = 0; a < r.idx.size(); ++a)
      for (std::size_t b = 0; b < r.idx.size(); ++b) s += r.coef[a] * r.coef[b] * Q(r.idx[a], r.idx[b]);
    tr += p[k] * s;
  }
  return tr;
}

double CSparseLsq::HelmertStep() {
  // With either group empty there is nothing to split: the result is 0 and the weights and last
  // factors are left as they are.
  if (rows1_.empty() || rows2_.empty()) return 0.0;
  // A group's redundancy is its row count less its trace; for example, 10 rows with a trace of 4
  // give r1 = 6.
  const double r1 = static_cast<double>(rows1_.size()) - TraceGroup(rows1_, p1_);
  const double r2 = static_cast<double>(rows2_.size()) - TraceGroup(rows2_, p2_);
  double s1 = 0, s2 = 0;
  const double step = HelmertFactors(pvv1_, r1, pvv2_, r2, s1, s2);
  // A negative result leaves the weights and last factors unchanged.
  if (step < 0) return step;
  s1_ = s1;
  s2_ = s2;
  // The next Solve uses the weights rescaled by this step's factors.
  for (double& p : p1_) p /= s1;
  for (double& p : p2_) p /= s2;
  return step;
}

}  // namespace survey
