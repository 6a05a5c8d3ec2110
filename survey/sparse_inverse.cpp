// CSparseLsq's selected inverse Z = N⁻¹ on the pattern of L.
//
// Takahashi: Z = D⁻¹L⁻¹ + (I − Lᵀ)Z, so column j of Z below the diagonal is
// −Z(S, S)·L(S, j) over the rows S of L's column j, and Z(S, S) lies inside the
// pattern (the rows of a column are a clique of the filled graph). Supernodes are
// taken from the last: the block Z(R, R) of the rows R below a supernode is
// gathered once and multiplied densely with all its columns of L, and the
// supernode is finished column by column from its last.
#include "survey/sparse_least_squares.h"

#include <algorithm>
#include <atomic>

#include "platform/progress.h"
#include "survey/parallel_for.h"

namespace survey {

// Threads for the product G of one supernode above the subtrees: all of them
// where it is large enough to pay for starting them.
int CSparseLsq::DenseThreads(int s) const {
  const double w = superStart_[s + 1] - superStart_[s];
  const double r = static_cast<double>(lp_[superStart_[s + 1]] - lp_[superStart_[s + 1] - 1]);
  return w * r * r >= threadedFrom_ ? std::min(detail::HardwareThreads(), static_cast<int>(w)) : 1;
}

struct CSparseLsq::InverseWork {
  std::vector<double> zrr, lr, g, zr, zjj;
};

// The subtrees of SplitTree need only what lies above them: that is done first on
// one thread, then the subtrees on separate threads.
void CSparseLsq::SelectedInverse() {
  zx_.assign(lx_.size(), 0.0);
  zd_.assign(t_, 0.0);
  const int threads = std::min(detail::HardwareThreads(), static_cast<int>(subtrees_.size()));
  std::vector<InverseWork> works(static_cast<std::size_t>(std::max(threads, 1)));
  {
    // Above the subtrees a supernode needs its ancestors alone: taken from the
    // root down, each waits for its parent, and branches that share nothing go
    // on side by side.
    platform::CProgressWindow part(0.0, 0.3);
    const int count = static_cast<int>(top_.size());
    std::vector<std::atomic<bool>> done(top_.size());
    std::vector<int> parentAt(top_.size(), -1);  // index in top_ of the parent supernode
    for (int k = 0; k < count; ++k) {
      const int last = superStart_[top_[k] + 1] - 1;
      if (lp_[last + 1] == lp_[last]) continue;
      const int parent = superOf_[li_[lp_[last]]];
      parentAt[k] = static_cast<int>(std::lower_bound(top_.begin(), top_.end(), parent) - top_.begin());
    }
    detail::ParallelForOnThreads(count, threads, 1, [&](int i, int thread) {
      const int k = count - 1 - i;
      if (thread == 0) platform::ProgressStep(static_cast<std::size_t>(i), top_.size());
      if (parentAt[k] >= 0) done[static_cast<std::size_t>(parentAt[k])].wait(false, std::memory_order_acquire);
      InvertSupernode(top_[k], works[static_cast<std::size_t>(thread)], DenseThreads(top_[k]));
      done[static_cast<std::size_t>(k)].store(true, std::memory_order_release);
      done[static_cast<std::size_t>(k)].notify_all();
    });
  }
  platform::CProgressWindow part(0.3, 1.0);
  const std::size_t trees = subtrees_.size();
  detail::ParallelForOnThreads(static_cast<int>(trees), threads, 1, [&](int tree, int thread) {
    const std::vector<int>& nodes = subtrees_[static_cast<std::size_t>(tree)];
    for (std::size_t k = nodes.size(); k-- > 0;) {
      if (thread == 0) platform::ProgressStep(static_cast<std::size_t>(tree) * nodes.size() + nodes.size() - k, trees * nodes.size());
      InvertSupernode(nodes[k], works[static_cast<std::size_t>(thread)], 1);
    }
  });
  haveInverse_ = true;
}

// The columns of supernode s of Z, all above it done.
void CSparseLsq::InvertSupernode(int s, InverseWork& work, int threads) {
  std::vector<double>&zrr = work.zrr, &lr = work.lr, &g = work.g, &zr = work.zr, &zjj = work.zjj;
  const int j0 = superStart_[s], w = superStart_[s + 1] - j0, j1 = j0 + w - 1;
  const std::size_t r = lp_[j1 + 1] - lp_[j1];
  const int* rows = li_.data() + lp_[j1];

  // Z(R, R), lower triangle, column by column from column R[p] of Z.
  zrr.resize(r * r);  // only the lower triangle is written and read
  for (std::size_t p = 0; p < r; ++p) {
    const int k = rows[p];
    zrr[p * r + p] = zd_[k];
    const std::size_t rest = r - p - 1;
    if (rest == 0) continue;
    auto it = li_.begin() + static_cast<std::ptrdiff_t>(lp_[k]);
    const auto end = li_.begin() + static_cast<std::ptrdiff_t>(lp_[k + 1]);
    const bool search = rest * 16 < static_cast<std::size_t>(end - it);
    for (std::size_t q = p + 1; q < r; ++q) {
      if (search)
        it = std::lower_bound(it, end, rows[q]);
      else
        while (*it < rows[q]) ++it;
      zrr[p * r + q] = zx_[static_cast<std::size_t>(it - li_.begin())];
    }
  }
  // L(R, J) and G = Z(R, R)·L(R, J).
  lr.resize(r * w);
  for (int c = 0; c < w; ++c) {
    const double* l = lx_.data() + lp_[j0 + c] + (w - 1 - c);
    std::copy(l, l + r, lr.begin() + static_cast<std::ptrdiff_t>(r * c));
  }
  g.assign(r * w, 0.0);
  detail::ParallelFor(w, threads, 1, [&](int c) {
    platform::ProgressStep(0, 0);  // the calling thread's columns keep the window alive
    const double* l = lr.data() + r * c;
    double* gc = g.data() + r * c;
    for (std::size_t p = 0; p < r; ++p) {
      const double* z = zrr.data() + p * r;  // Z(R[q], R[p]) for q >= p
      double acc = z[p] * l[p];
      const double lp = l[p];
      for (std::size_t q = p + 1; q < r; ++q) {
        acc += z[q] * l[q];
        gc[q] += z[q] * lp;
      }
      gc[p] += acc;
    }
  });
  // The supernode's columns from the last: Z(R, j) and Z(J, j) from what is done.
  // Each entry of Z(J, j) is a sum taken in one order, one long chain of additions:
  // four of them are run side by side, so the processor need not wait on each.
  zr.resize(r * w);
  zjj.resize(static_cast<std::size_t>(w) * w);
  for (int c = w - 1; c >= 0; --c) {
    platform::ProgressStep(0, 0);
    const int j = j0 + c, nJ = w - 1 - c;
    const double* lJ = lx_.data() + lp_[j];
    const double* lR = lr.data() + r * c;
    double* zrc = zr.data() + r * c;
    for (std::size_t p = 0; p < r; ++p) zrc[p] = -g[r * c + p];
    for (int i = 0; i < nJ; ++i) {
      const double* zro = zr.data() + r * (c + 1 + i);
      for (std::size_t p = 0; p < r; ++p) zrc[p] -= lJ[i] * zro[p];
    }
    auto store = [&](int i, double z) {
      const int m = c + 1 + i;
      zjj[static_cast<std::size_t>(m) * w + c] = zjj[static_cast<std::size_t>(c) * w + m] = z;
      zx_[lp_[j] + i] = z;
    };
    int i = 0;
    for (; i + 4 <= nJ; i += 4) {
      const double* zj[4];
      const double* zm[4];
      for (int u = 0; u < 4; ++u) {
        zj[u] = zjj.data() + static_cast<std::size_t>(c + 1 + i + u) * w + (c + 1);
        zm[u] = zr.data() + r * static_cast<std::size_t>(c + 1 + i + u);
      }
      double z0 = 0.0, z1 = 0.0, z2 = 0.0, z3 = 0.0;
      for (int i2 = 0; i2 < nJ; ++i2) {
        const double l = lJ[i2];
        z0 -= zj[0][i2] * l;
        z1 -= zj[1][i2] * l;
        z2 -= zj[2][i2] * l;
        z3 -= zj[3][i2] * l;
      }
      for (std::size_t p = 0; p < r; ++p) {
        const double l = lR[p];
        z0 -= zm[0][p] * l;
        z1 -= zm[1][p] * l;
        z2 -= zm[2][p] * l;
        z3 -= zm[3][p] * l;
      }
      store(i, z0);
      store(i + 1, z1);
      store(i + 2, z2);
      store(i + 3, z3);
    }
    for (; i < nJ; ++i) {
      const int m = c + 1 + i;
      double z = 0.0;
      for (int i2 = 0; i2 < nJ; ++i2) z -= zjj[static_cast<std::size_t>(m) * w + (c + 1 + i2)] * lJ[i2];
      const double* zrm = zr.data() + r * m;
      for (std::size_t p = 0; p < r; ++p) z -= zrm[p] * lR[p];
      store(i, z);
    }
    double diag = 1.0 / d_[j];
    for (int k = 0; k < nJ; ++k) diag -= lJ[k] * zx_[lp_[j] + k];
    for (std::size_t p = 0; p < r; ++p) {
      zx_[lp_[j] + nJ + p] = zrc[p];
      diag -= lR[p] * zrc[p];
    }
    zd_[j] = diag;
    zjj[static_cast<std::size_t>(c) * w + c] = diag;
  }
}
bool CSparseLsq::HaveInverse() {
  if (!factored_) return false;
  if (!haveInverse_) {
    // Pairs named after the factor may lie outside its pattern: refactor once.
    if (!PatternUnchanged()) {
      Analyse();
      if (!Factor()) return false;
    }
    SelectedInverse();
    for (PathSolve& c : entry_.paths) c.start = c.stop = -1;
  }
  return true;
}

const double* CSparseLsq::PatternEntry(int a, int b) const {
  const auto first = li_.begin() + static_cast<std::ptrdiff_t>(lp_[a]);
  const auto last = li_.begin() + static_cast<std::ptrdiff_t>(lp_[a + 1]);
  const auto it = std::lower_bound(first, last, b);
  return it != last && *it == b ? &zx_[static_cast<std::size_t>(it - li_.begin())] : nullptr;
}

}  // namespace survey
