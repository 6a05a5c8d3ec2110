// CSparseLsq's entries of Q outside the factor's pattern, one at a time: the
// sparse solves up the elimination tree and the products with Z where they meet.
#include "survey/sparse_least_squares.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/progress.h"

namespace survey {

// The first common ancestor of a and b. Parents come after their children, so
// the smaller of the two can never be it and moves up; inside a supernode the
// columns form a chain, passed in one step.
int CSparseLsq::CommonAncestor(int a, int b) const {
  while (a != b && a >= 0 && b >= 0) {
    if (a > b) std::swap(a, b);
    const int last = superStart_[superOf_[a] + 1] - 1;
    a = b <= last ? b : parent_[last];
  }
  return a == b ? a : -1;
}

// The slot of the solve (s, c) in w, never `keep`: the one holding it, or the
// next in turn, emptied (`fresh`: its solve is still to be made).
std::size_t CSparseLsq::SlotFor(EntryWork& w, int s, int c, std::size_t keep, bool& fresh) const {
  std::vector<PathSolve>& paths = w.paths;
  fresh = false;
  for (std::size_t i = 0; i < paths.size(); ++i)
    if (paths[i].start == s && paths[i].stop == c) return i;
  if (w.next == keep) w.next = (w.next + 1) % paths.size();
  const std::size_t slot = w.next;
  w.next = (w.next + 1) % paths.size();
  PathSolve& ps = paths[slot];
  ps.start = s;
  ps.stop = c;
  ps.hasZv = false;
  fresh = true;
  return slot;
}

// L·y = e_s along the path from s up to c, its ancestor, not including c: the
// part of y below c. What that part feeds into c and above, −L(C, A)·y_A, lies on
// c and the rows of column c only (a column's rows above c are rows of c's
// column: the rows of every column pass on to its parent), and is kept there:
// v[0] on c, v[k + 1] on row k of column c.
//
// Up to kLanes solves with the same c at once: their paths join on the way up,
// and from there each column of L is read once for all. Each y has its own lane
// of `work` (zero before and after) and takes the updates of one solve alone.
void CSparseLsq::SolveUpTo(const int* starts, int n, int c, std::vector<double>& work, std::vector<double>& dense,
                           std::vector<double>* const* v) const {
  if (work.size() != static_cast<std::size_t>(t_) * kLanes) work.assign(static_cast<std::size_t>(t_) * kLanes, 0.0);
  const std::size_t stride = static_cast<std::size_t>(n);
  int at[kLanes];
  for (int k = 0; k < n; ++k) {
    at[k] = starts[k];
    work[static_cast<std::size_t>(starts[k]) * stride + k] = 1.0;
  }
  for (;;) {
    int j = t_;
    for (int k = 0; k < n; ++k)
      if (at[k] != c) j = std::min(j, at[k]);
    if (j == t_) break;
    // A run of columns of one supernode: their rows are the columns after them
    // and the supernode's rows, so those are gathered once into a dense vector
    // a solve, each column subtracted from it in one stretch, and put back.
    const int last = superStart_[superOf_[j] + 1] - 1, stop = std::min(last, c - 1);
    if (stop - j + 1 >= kDenseRun) {
      const int* srows = li_.data() + lp_[last];
      const std::size_t r = lp_[last + 1] - lp_[last], span = static_cast<std::size_t>(last - j + 1);
      const std::size_t size = span + r;
      if (dense.size() < size * kLanes) dense.resize(size * kLanes);
      int in[kLanes], ins = 0;
      for (int k = 0; k < n; ++k) {
        if (at[k] < j || at[k] > stop) continue;
        in[ins++] = k;
        double* yk = dense.data() + size * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < span; ++i) yk[i] = work[(static_cast<std::size_t>(j) + i) * stride + k];
        for (std::size_t q = 0; q < r; ++q) yk[span + q] = work[static_cast<std::size_t>(srows[q]) * stride + k];
      }
      for (int jj = j; jj <= stop; ++jj) {
        const std::size_t i = static_cast<std::size_t>(jj - j);
        double y[kLanes];
        double* dst[kLanes];
        int live = 0;
        for (int a = 0; a < ins; ++a) {
          const int k = in[a];
          if (at[k] > jj) continue;
          double* yk = dense.data() + size * static_cast<std::size_t>(k);
          const double yj = yk[i];
          yk[i] = 0.0;
          if (yj == 0.0) continue;
          y[live] = yj;
          dst[live++] = yk + i + 1;
        }
        const double* l = lx_.data() + lp_[jj];
        const std::size_t len = size - i - 1;
        if (live == 1) {
          for (std::size_t p = 0; p < len; ++p) dst[0][p] -= l[p] * y[0];
        } else if (live == 2) {
          for (std::size_t p = 0; p < len; ++p) {
            dst[0][p] -= l[p] * y[0];
            dst[1][p] -= l[p] * y[1];
          }
        } else {
          for (int a = 0; a < live; ++a)
            for (std::size_t p = 0; p < len; ++p) dst[a][p] -= l[p] * y[a];
        }
      }
      for (int a = 0; a < ins; ++a) {
        const int k = in[a];
        const double* yk = dense.data() + size * static_cast<std::size_t>(k);
        for (std::size_t i = 0; i < span; ++i) work[(static_cast<std::size_t>(j) + i) * stride + k] = yk[i];
        for (std::size_t q = 0; q < r; ++q) work[static_cast<std::size_t>(srows[q]) * stride + k] = yk[span + q];
        at[k] = parent_[stop];
      }
      continue;
    }
    double y[kLanes];
    int lane[kLanes], live = 0;
    for (int k = 0; k < n; ++k) {
      if (at[k] != j) continue;
      double& yj = work[static_cast<std::size_t>(j) * stride + k];
      if (yj != 0.0) {
        y[live] = yj;
        lane[live++] = k;
      }
      yj = 0.0;
      at[k] = parent_[j];
    }
    const int* rows = li_.data() + lp_[j];
    const double* l = lx_.data() + lp_[j];
    const std::size_t len = lp_[j + 1] - lp_[j];
    if (live == 1) {
      double* wk = work.data() + lane[0];
      for (std::size_t p = 0; p < len; ++p) wk[static_cast<std::size_t>(rows[p]) * stride] -= l[p] * y[0];
    } else if (live == 2 && lane[1] == lane[0] + 1) {
      // The two solves of one point side by side: one vector operation a row,
      // each lane computed as alone.
      using V2 = double __attribute__((vector_size(16)));
      const V2 yv = {y[0], y[1]};
      double* w0 = work.data() + lane[0];
      for (std::size_t p = 0; p < len; ++p) {
        double* wr = w0 + static_cast<std::size_t>(rows[p]) * stride;
        V2 x;
        std::memcpy(&x, wr, sizeof x);
        const V2 lv = {l[p], l[p]};
        x -= lv * yv;
        std::memcpy(wr, &x, sizeof x);
      }
    } else if (live == 2) {
      double* w0 = work.data() + lane[0];
      double* w1 = work.data() + lane[1];
      for (std::size_t p = 0; p < len; ++p) {
        const std::size_t i = static_cast<std::size_t>(rows[p]) * stride;
        w0[i] -= l[p] * y[0];
        w1[i] -= l[p] * y[1];
      }
    } else {
      for (std::size_t p = 0; p < len; ++p) {
        double* wr = work.data() + static_cast<std::size_t>(rows[p]) * stride;
        for (int a = 0; a < live; ++a) wr[lane[a]] -= l[p] * y[a];
      }
    }
  }
  const std::size_t r = lp_[c + 1] - lp_[c];
  for (int k = 0; k < n; ++k) {
    std::vector<double>& vk = *v[k];
    vk.resize(r + 1);
    double& y = work[static_cast<std::size_t>(c) * stride + k];
    vk[0] = y;
    y = 0.0;
    for (std::size_t q = 0; q < r; ++q) {
      double& yq = work[static_cast<std::size_t>(li_[lp_[c] + q]) * stride + k];
      vk[q + 1] = yq;
      yq = 0.0;
    }
  }
}

// Q(a, b) = (L⁻¹e_a)ᵀ D⁻¹ (L⁻¹e_b), and both solves are nonzero only on their
// paths up the elimination tree. Below c, the first common ancestor, the paths
// part; with C = c and its ancestors, what each solve feeds into C is v_a and v_b
// (SolveUpTo), and Q(a, b) = v_aᵀ·Z(C, C)·v_b. Both lie on c and the rows of
// column c, a clique of the filled graph, so the entries of Z they need are in
// the selected inverse, and the solves stop at c instead of running to the root.
//
// PlanEntry books the two solves in w's slots and picks the side whose product
// Z·v serves: the four cofactors of a leg pair each end's two solves with the
// other's, so one product for each solve on one side serves them all.
CSparseLsq::EntryPlan CSparseLsq::PlanEntry(EntryWork& w, int a, int b) const {
  EntryPlan plan;
  plan.c = CommonAncestor(a, b);
  if (plan.c < 0) return plan;  // separate blocks of N
  const std::size_t sa = SlotFor(w, a, plan.c, w.paths.size(), plan.freshA);
  const std::size_t sb = SlotFor(w, b, plan.c, sa, plan.freshB);
  const bool useA = w.paths[sa].hasZv && !w.paths[sb].hasZv;
  plan.slotA = sa;
  plan.slotB = sb;
  plan.with = useA ? sa : sb;
  plan.other = useA ? sb : sa;
  plan.product = !w.paths[plan.with].hasZv;
  w.paths[plan.with].hasZv = true;
  return plan;
}

double CSparseLsq::SolveEntry(EntryWork& w, int a, int b) const {
  platform::ProgressStep(0, 0);  // two solves up a long path each
  const EntryPlan plan = PlanEntry(w, a, b);
  if (plan.c < 0) return 0.0;
  std::vector<PathSolve>& paths = w.paths;
  for (auto [fresh, s, slot] : {std::tuple{plan.freshA, a, plan.slotA}, {plan.freshB, b, plan.slotB}})
    if (fresh) {
      std::vector<double>* v = &paths[slot].v;
      SolveUpTo(&s, 1, plan.c, w.work, w.dense, &v);
    }
  PathSolve& with = paths[plan.with];
  if (plan.product) {
    const std::vector<double>* v = &with.v;
    std::vector<double>* zv = &with.zv;
    CliqueProduct(plan.c, &v, &zv, 1);
  }
  return Dot(paths[plan.other].v, with.zv);
}

double CSparseLsq::Dot(const std::vector<double>& v, const std::vector<double>& zv) {
  double q = 0.0;
  for (std::size_t k = 0; k < v.size(); ++k) q += v[k] * zv[k];
  return q;
}

// zv = Z(S, S)·v on the clique S of c: c, then the rows of column c, for up to
// kLanes vectors v at once. Each column of Z there holds every later row of S:
// often those alone (a column of c's own supernode, or of one with the same
// rows), in order, else among others, and is found once for all vectors.
void CSparseLsq::CliqueProduct(int c, const std::vector<double>* const* v, std::vector<double>* const* zv,
                               int count) const {
  const std::size_t n = v[0]->size();
  const int* rows = li_.data() + lp_[c];
  const double* vs[kLanes];
  double* zs[kLanes];
  for (int m = 0; m < count; ++m) {
    zv[m]->assign(n, 0.0);
    vs[m] = v[m]->data();
    zs[m] = zv[m]->data();
  }
  const int s = superOf_[c];
  if (!blockOf_.empty() && blockOf_[s] >= 0) {
    // Z of c's supernode and its rows, dense: the clique is its trailing part.
    const std::vector<double>& block = blocks_[static_cast<std::size_t>(blockOf_[s])];
    const std::size_t off = static_cast<std::size_t>(c - superStart_[s]), m = off + n;
    for (std::size_t p = 0; p < n; ++p) {
      const double* z = block.data() + (off + p) * m + off;
      double vp[kLanes], acc[kLanes];
      for (int q = 0; q < count; ++q) {
        vp[q] = vs[q][p];
        acc[q] = z[p] * vp[q];
      }
      if (count == 1) {
        for (std::size_t k = p + 1; k < n; ++k) {
          acc[0] += z[k] * vs[0][k];
          zs[0][k] += z[k] * vp[0];
        }
      } else if (count == 2) {
        for (std::size_t k = p + 1; k < n; ++k) {
          acc[0] += z[k] * vs[0][k];
          zs[0][k] += z[k] * vp[0];
          acc[1] += z[k] * vs[1][k];
          zs[1][k] += z[k] * vp[1];
        }
      } else {
        for (std::size_t k = p + 1; k < n; ++k)
          for (int q = 0; q < count; ++q) {
            acc[q] += z[k] * vs[q][k];
            zs[q][k] += z[k] * vp[q];
          }
      }
      for (int q = 0; q < count; ++q) zs[q][p] += acc[q];
    }
    return;
  }
  for (std::size_t p = 0; p < n; ++p) {
    const int x = p == 0 ? c : rows[p - 1];
    double vp[kLanes], acc[kLanes];
    for (int m = 0; m < count; ++m) {
      vp[m] = vs[m][p];
      acc[m] = zd_[x] * vp[m];
    }
    if (lp_[x + 1] - lp_[x] == n - 1 - p) {
      const double* z = zx_.data() + lp_[x] - (p + 1);
      if (count == 1) {
        const double* v0 = vs[0];
        double* z0 = zs[0];
        for (std::size_t k = p + 1; k < n; ++k) {
          acc[0] += z[k] * v0[k];
          z0[k] += z[k] * vp[0];
        }
      } else {
        for (std::size_t k = p + 1; k < n; ++k)
          for (int m = 0; m < count; ++m) {
            acc[m] += z[k] * vs[m][k];
            zs[m][k] += z[k] * vp[m];
          }
      }
    } else {
      // Column x holds the rest of its supernode's columns, in order, then the
      // supernode's rows: a row inside is found by its number, one below by
      // search among those rows alone.
      const int last = superStart_[superOf_[x] + 1] - 1;
      auto it = li_.begin() + static_cast<std::ptrdiff_t>(lp_[x] + static_cast<std::size_t>(last - x));
      const auto end = li_.begin() + static_cast<std::ptrdiff_t>(lp_[x + 1]);
      const std::size_t inside = static_cast<std::size_t>(
          std::upper_bound(rows + p, rows + (n - 1), last) - (rows + p));
      const bool search = (n - p - inside) * 16 < static_cast<std::size_t>(end - it);
      for (std::size_t k = p + 1; k < n; ++k) {
        std::size_t at = 0;
        if (k - p <= inside) {
          at = lp_[x] + static_cast<std::size_t>(rows[k - 1] - x - 1);
        } else {
          if (search)
            it = std::lower_bound(it, end, rows[k - 1]);
          else
            while (*it < rows[k - 1]) ++it;
          at = static_cast<std::size_t>(it - li_.begin());
        }
        const double z = zx_[at];
        for (int m = 0; m < count; ++m) {
          acc[m] += z * vs[m][k];
          zs[m][k] += z * vp[m];
        }
      }
    }
    for (int m = 0; m < count; ++m) zs[m][p] += acc[m];
  }
}

}  // namespace survey
