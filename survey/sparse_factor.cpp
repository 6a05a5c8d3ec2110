// CSparseLsq's numeric factor N = L·D·Lᵀ by supernodes.
#include "survey/sparse_least_squares.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>

#include "platform/progress.h"
#include "survey/parallel_for.h"

namespace survey {

struct CSparseLsq::FactorWork {
  std::vector<int> rel;
  // The panel of a supernode (its rows by its columns) and the update of one
  // column, both dense; the columns of a descendant scaled by its pivots.
  std::vector<double> F, lt, col, diag0;
  // Links into the lists of supernodes above the subtree: (the supernode being
  // factored when it was made, the list, the supernode linked).
  std::vector<std::array<int, 3>> later;
};

// Assembles N and factors it left-looking by supernodes (Davis, §4.8; Ng & Peyton
// 1993): each run of columns is gathered dense with the updates of the runs below
// it and factored as one panel. A pivot that is not clearly positive relative to
// its diagonal means a datum defect or an unobserved unknown.
//
// The subtrees of SplitTree share nothing below their roots and are factored on
// separate threads, then the supernodes above them in order on one. A link into a
// list above a subtree is made there just before the first supernode above that
// follows the one that made it, so every list, and with it the order of the
// updates and every figure, is that of one thread going through in order.
bool CSparseLsq::Factor() {
  std::fill(ax_.begin(), ax_.end(), 0.0);
  auto slot = [&](int a, int b) -> double& {  // a <= b, permuted
    const auto first = ai_.begin() + static_cast<std::ptrdiff_t>(ap_[b]);
    const auto last = ai_.begin() + static_cast<std::ptrdiff_t>(ap_[b + 1]);
    return ax_[static_cast<std::size_t>(std::lower_bound(first, last, a) - ai_.begin())];
  };
  auto assemble = [&](const std::vector<Row>& rows, const std::vector<double>& p) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
      platform::ProgressStep(0, 0);
      const Row& row = rows[r];
      for (std::size_t a = 0; a < row.idx.size(); ++a) {
        const int ia = iperm_[row.idx[a]];
        const double pa = p[r] * row.coef[a];
        for (std::size_t b = a; b < row.idx.size(); ++b) {
          const int ib = iperm_[row.idx[b]];
          slot(std::min(ia, ib), std::max(ia, ib)) += pa * row.coef[b];
        }
      }
    }
  };
  assemble(rows1_, p1_);
  assemble(rows2_, p2_);

  const int ns = static_cast<int>(superStart_.size()) - 1;
  head_.assign(ns, -1);
  link_.assign(ns, -1);
  done_.assign(ns, 0);
  const int threads = std::min(detail::HardwareThreads(), static_cast<int>(subtrees_.size()));
  std::vector<FactorWork> works(static_cast<std::size_t>(std::max(threads, 1)));
  std::atomic<bool> failed{false};
  // Progress is told by the calling thread only (the helpers have no long work).
  const std::size_t trees = subtrees_.size();
  {
    platform::CProgressWindow part(0.0, 0.7);
    detail::ParallelForOnThreads(static_cast<int>(trees), threads, 1, [&](int tree, int thread) {
      FactorWork& w = works[static_cast<std::size_t>(thread)];
      const std::vector<int>& nodes = subtrees_[static_cast<std::size_t>(tree)];
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (thread == 0) platform::ProgressStep(static_cast<std::size_t>(tree) * nodes.size() + k, trees * nodes.size());
        if (failed || !FactorSupernode(nodes[k], w)) {
          failed = true;
          return;
        }
      }
    });
  }
  if (failed) return false;
  std::vector<std::array<int, 3>> later;
  for (FactorWork& w : works) later.insert(later.end(), w.later.begin(), w.later.end());
  std::stable_sort(later.begin(), later.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
  std::size_t next = 0;
  platform::CProgressWindow part(0.7, 1.0);
  for (std::size_t k = 0; k < top_.size(); ++k) {
    const int s = top_[k];
    platform::ProgressStep(k, top_.size());
    for (; next < later.size() && later[next][0] < s; ++next) {
      link_[later[next][2]] = head_[later[next][1]];
      head_[later[next][1]] = later[next][2];
    }
    if (!FactorSupernode(s, works[0])) return false;
  }
  return true;
}

// Factors supernode s, all below it done.
bool CSparseLsq::FactorSupernode(int s, FactorWork& work) {
  std::vector<int>& rel = work.rel;
  if (rel.size() != static_cast<std::size_t>(t_)) rel.assign(t_, 0);
  std::vector<double>&F = work.F, &lt = work.lt, &col = work.col, &diag0 = work.diag0;
  // Puts supernode k on the list of `to`, or keeps the link for later when `to`
  // lies above the subtree of s.
  auto linkTo = [&](int to, int k) {
    if (owner_[s] >= 0 && owner_[to] != owner_[s]) {
      work.later.push_back({s, to, k});
    } else {
      link_[k] = head_[to];
      head_[to] = k;
    }
  };
  const int j0 = superStart_[s], w = superStart_[s + 1] - j0, j1 = j0 + w - 1;
  const int r = static_cast<int>(lp_[j1 + 1] - lp_[j1]), m = w + r;
  const int* rows = li_.data() + lp_[j1];
  for (int c = 0; c < w; ++c) rel[j0 + c] = c;
  for (int q = 0; q < r; ++q) rel[rows[q]] = w + q;
  F.assign(static_cast<std::size_t>(m) * w, 0.0);
  auto f = [&](int i, int c) -> double& { return F[static_cast<std::size_t>(c) * m + i]; };
  diag0.resize(w);
  for (int c = 0; c < w; ++c) {
    for (std::size_t e = lowerStart_[j0 + c]; e < lowerStart_[j0 + c + 1]; ++e)
      f(rel[lowerRow_[e]], c) += ax_[lowerAt_[e]];
    diag0[c] = f(c, c);
  }
  // Left-looking: each supernode whose rows reach into this one subtracts
  // L(tail, K)·D_K·L(head, K)ᵀ, its rows from here on against those inside.
  for (int K = head_[s]; K != -1;) {
    platform::ProgressStep(0, 0);  // a root supernode takes long
    const int nextK = link_[K];
    const int k0 = superStart_[K], wk = superStart_[K + 1] - k0, k1 = k0 + wk - 1;
    const int rk = static_cast<int>(lp_[k1 + 1] - lp_[k1]);
    const int* krows = li_.data() + lp_[k1];
    const int o = done_[K], nt = rk - o;
    int nj = 0;
    while (nj < nt && krows[o + nj] <= j1) ++nj;
    lt.resize(static_cast<std::size_t>(nt) * wk);
    for (int c = 0; c < wk; ++c) {
      const double* l = lx_.data() + lp_[k0 + c] + (wk - 1 - c) + o;
      std::copy(l, l + nt, lt.begin() + static_cast<std::ptrdiff_t>(c) * nt);
    }
    col.resize(nt);
    for (int b = 0; b < nj; ++b) {
      std::fill(col.begin() + b, col.end(), 0.0);
      for (int c = 0; c < wk; ++c) {
        const double* l = lt.data() + static_cast<std::size_t>(c) * nt;
        const double g = l[b] * d_[k0 + c];
        for (int a = b; a < nt; ++a) col[a] += l[a] * g;
      }
      const int target = krows[o + b] - j0;
      for (int a = b; a < nt; ++a) f(rel[krows[o + a]], target) -= col[a];
    }
    done_[K] = o + nj;
    if (o + nj < rk) linkTo(superOf_[krows[o + nj]], K);
    K = nextK;
  }
  // The panel: its own LDLᵀ, then the rows below.
  for (int c = 0; c < w; ++c) {
    platform::ProgressStep(0, 0);
    const double d = f(c, c);
    if (!std::isfinite(d) || !(diag0[c] > 0.0) || d <= 1e-12 * diag0[c]) return false;
    d_[j0 + c] = d;
    double* fc = &f(0, c);
    for (int i = c + 1; i < m; ++i) fc[i] /= d;
    for (int c2 = c + 1; c2 < w; ++c2) {
      const double g = fc[c2] * d;
      double* fc2 = &f(0, c2);
      for (int i = c2; i < m; ++i) fc2[i] -= fc[i] * g;
    }
    std::copy(fc + c + 1, fc + m, lx_.begin() + static_cast<std::ptrdiff_t>(lp_[j0 + c]));
  }
  if (r > 0) linkTo(superOf_[rows[0]], s);
  return true;
}

}  // namespace survey
