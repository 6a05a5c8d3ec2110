// CSparseLsq's system: its rows, weights and named pairs, the solution from the
// factor, [pvv], σ0 and the residuals.
#include "survey/sparse_least_squares.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/ports.h"
#include "survey/sym_matrix.h"

namespace survey {

// Negative counts become zero.
void CSparseLsq::Init(int t, int m1, int m2) {
  t_ = std::max(t, 0);
  // The rows keep their storage for the next pass of a Gauss-Newton loop.
  for (auto [rows, m] : {std::pair{&rows1_, m1}, {&rows2_, m2}}) {
    rows->resize(static_cast<std::size_t>(std::max(m, 0)));
    for (Row& r : *rows) {
      r.idx.clear();
      r.coef.clear();
    }
  }
  // resize keeps the weights of rows that survive from the last pass, and new rows start at 0; the
  // misclosures and x are cleared.
  p1_.resize(rows1_.size(), 0.0);
  p2_.resize(rows2_.size(), 0.0);
  l1_.assign(rows1_.size(), 0.0);
  l2_.assign(rows2_.size(), 0.0);
  x_.assign(t_, 0.0);
  pvv1_ = pvv2_ = sigma0_ = 0.0;
  badRow_ = false;
  factored_ = haveInverse_ = false;
}

// Unknowns at or above t_ mark the whole system bad, and Solve then fails. An unknown named twice
// has its coefficients summed: idx {3, 3} with coef {1, 2} stores unknown 3 with coefficient 3.
bool CSparseLsq::AddToRow(int group, int row, const int* idx, const double* coef, int count) {
  std::vector<Row>* rows = group == 1 ? &rows1_ : group == 2 ? &rows2_ : nullptr;
  bool valid = rows && row >= 0 && row < static_cast<int>(rows->size()) && count >= 0;
  for (int k = 0; valid && k < count; ++k)
    if (idx[k] >= t_) valid = false;
  assert(valid && "error-equation row or unknown out of range");
  if (!valid) {
    badRow_ = true;
    return false;
  }
  Row& r = (*rows)[row];
  for (int k = 0; k < count; ++k) {
    if (idx[k] < 0) continue;  // a known point
    auto it = std::find(r.idx.begin(), r.idx.end(), idx[k]);
    if (it != r.idx.end()) {
      r.coef[static_cast<std::size_t>(it - r.idx.begin())] += coef[k];
    } else {
      r.idx.push_back(idx[k]);
      r.coef.push_back(coef[k]);
    }
  }
  return true;
}

// Each pair is stored as (min, max), and diagonal pairs and duplicates are dropped: (5, 2), (2, 5)
// and (3, 3) leave only (2, 5).
void CSparseLsq::NeedCofactors(const std::vector<std::pair<int, int>>& pairs) {
  pairs_.clear();
  for (const auto& [i, j] : pairs)
    if (i != j) pairs_.push_back({std::min(i, j), std::max(i, j)});
  std::sort(pairs_.begin(), pairs_.end());
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
  haveInverse_ = false;
}
// The result is the largest |x| component; on a bad row or a failed factor it is -1e10, with σ0
// set to -1.
double CSparseLsq::Solve() {
  factored_ = haveInverse_ = false;
  x_.assign(t_, 0.0);
  if (badRow_) {
    platform::Messages().ShowMessage(height_ ? kHeightSystemFailedMessage : kPlaneSystemFailedMessage);
    sigma0_ = -1.0;
    return -1e10;
  }
  // The symbolic analysis is redone only when the rows' pattern has changed since it was made.
  if (!PatternUnchanged()) Analyse();
  if (!Factor()) {
    platform::Messages().ShowMessage(kSingularNormalMessage);
    platform::Messages().ShowMessage(height_ ? kHeightSystemFailedMessage : kPlaneSystemFailedMessage);
    sigma0_ = -1.0;
    return -1e10;
  }
  factored_ = true;
  // N·y = −u with N = L·D·Lᵀ, in the permuted numbering.
  std::vector<double> y(t_, 0.0);
  // Each row adds −p·a·l to its unknowns, placed at their permuted positions.
  auto rhs = [&](const std::vector<Row>& rows, const std::vector<double>& p, const std::vector<double>& l) {
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t a = 0; a < rows[r].idx.size(); ++a)
        y[iperm_[rows[r].idx[a]]] -= p[r] * rows[r].coef[a] * l[r];
  };
  rhs(rows1_, p1_, l1_);
  rhs(rows2_, p2_, l2_);
  // Forward substitution by columns with the unit-diagonal L, then division by D, then back
  // substitution with Lᵀ.
  for (int j = 0; j < t_; ++j)
    for (std::size_t p = lp_[j]; p < lp_[j + 1]; ++p) y[li_[p]] -= lx_[p] * y[j];
  for (int j = 0; j < t_; ++j) y[j] /= d_[j];
  for (int j = t_ - 1; j >= 0; --j)
    for (std::size_t p = lp_[j]; p < lp_[j + 1]; ++p) y[j] -= lx_[p] * y[li_[p]];
  double maxAbs = 0.0;
  for (int i = 0; i < t_; ++i) {
    // The solution is mapped back to the original numbering through perm_[new] = old.
    x_[perm_[i]] = y[i];
    maxAbs = std::max(maxAbs, std::fabs(y[i]));
  }
  // [pvv] from the residuals themselves: never negative, even for exact data.
  auto pvv = [&](const std::vector<Row>& rows, const std::vector<double>& p, int group) {
    double s = 0.0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const double v = Residual(group, static_cast<int>(r));
      s += p[r] * v * v;
    }
    return s;
  };
  pvv1_ = pvv(rows1_, p1_, 1);
  pvv2_ = pvv(rows2_, p2_, 2);
  // The degrees of freedom are the total rows less the unknowns.
  sigma0_ = UnitWeightRms(pvv1_ + pvv2_, static_cast<int>(rows1_.size() + rows2_.size()) - t_);
  return maxAbs;
}

// v = l + a·x. An unknown group or a row out of range gives 0.
double CSparseLsq::Residual(int group, int row) const {
  const std::vector<Row>* rows = group == 1 ? &rows1_ : group == 2 ? &rows2_ : nullptr;
  if (!rows || row < 0 || row >= static_cast<int>(rows->size())) return 0.0;
  const Row& r = (*rows)[row];
  double v = group == 1 ? l1_[row] : l2_[row];
  for (std::size_t a = 0; a < r.idx.size(); ++a) v += r.coef[a] * x_[r.idx[a]];
  return v;
}

}  // namespace survey
