// CSparseLsq's cofactors: Q(i, j) and many at once (the legs'), spread over the
// cores.
#include "survey/sparse_least_squares.h"

#include <algorithm>
#include <array>

#include "platform/progress.h"
#include "survey/parallel_for.h"

namespace survey {

double CSparseLsq::Q(int i, int j) {
  if (i < 0 || j < 0 || i >= t_ || j >= t_ || !HaveInverse()) return 0.0;
  int a = iperm_[i], b = iperm_[j];
  if (a == b) return zd_[a];
  if (a > b) std::swap(a, b);
  if (const double* z = PatternEntry(a, b)) return *z;
  return SolveEntry(entry_, a, b);
}

// The entries outside the pattern cost two sparse solves each and depend on
// nothing but the factor and Z: they are spread over the cores in fixed runs of
// pairs, each run starting with no solves kept, so every figure is the same
// whatever the number of threads. A run is planned first, as SolveEntry would
// take its pairs one by one; then the solves with the same c are made together,
// and so are the products, each exactly as alone.
void CSparseLsq::Cofactors(const std::vector<std::pair<int, int>>& pairs, std::vector<double>& out) {
  out.assign(pairs.size(), 0.0);
  if (pairs.empty() || !HaveInverse()) return;
  std::vector<std::pair<int, int>> outside;  // permuted (a, b), a < b
  std::vector<std::size_t> at;
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const auto [i, j] = pairs[k];
    if (i < 0 || j < 0 || i >= t_ || j >= t_) continue;
    int a = iperm_[i], b = iperm_[j];
    if (a > b) std::swap(a, b);
    if (a == b) {
      out[k] = zd_[a];
    } else if (const double* z = PatternEntry(a, b)) {
      out[k] = *z;
    } else {
      outside.push_back({a, b});
      at.push_back(k);
    }
  }
  constexpr int kRun = 16;
  const int runs = static_cast<int>((outside.size() + kRun - 1) / kRun);
  const int threads = outside.size() < 4 * kRun && threadedFrom_ > 0 ? 1 : std::min(detail::HardwareThreads(), runs);
  struct RunWork {
    EntryWork slots;  // the plan's bookkeeping only
    std::vector<std::array<int, 3>> solves;  // (c, s, index), the run's distinct solves
    std::vector<std::vector<double>> v, zv;  // by index
    std::vector<double> work, dense;
  };
  std::vector<RunWork> works(static_cast<std::size_t>(threads));
  GatherCliqueBlocks(outside, threads);
  detail::ParallelForOnThreads(runs, threads, 1, [&](int run, int thread) {
    RunWork& w = works[static_cast<std::size_t>(thread)];
    for (PathSolve& c : w.slots.paths) c.start = c.stop = -1;
    w.slots.next = 0;
    const std::size_t from = static_cast<std::size_t>(run) * kRun;
    const std::size_t to = std::min(outside.size(), from + kRun);
    if (thread == 0) platform::ProgressStep(static_cast<std::size_t>(run), static_cast<std::size_t>(runs));
    // The plan: for each pair c, the solve of each side and which carries Z·v.
    struct Step {
      int c = -1, other = 0, with = 0;
    };
    std::array<Step, kRun> steps;
    w.solves.clear();
    auto index = [&](int s, int c) {
      for (const auto& e : w.solves)
        if (e[0] == c && e[1] == s) return e[2];
      const int k = static_cast<int>(w.solves.size());
      w.solves.push_back({c, s, k});
      return k;
    };
    std::vector<char> product(2 * kRun, 0);
    for (std::size_t k = from; k < to; ++k) {
      const auto [a, b] = outside[k];
      const EntryPlan plan = PlanEntry(w.slots, a, b);
      if (plan.c < 0) continue;
      const PathSolve& with = w.slots.paths[plan.with];
      const PathSolve& other = w.slots.paths[plan.other];
      Step& step = steps[k - from];
      step.c = plan.c;
      step.with = index(with.start, plan.c);
      step.other = index(other.start, plan.c);
      product[static_cast<std::size_t>(step.with)] = 1;
    }
    const std::size_t count = w.solves.size();
    if (w.v.size() < count) {
      w.v.resize(count);
      w.zv.resize(count);
    }
    // Solves, then products, by c.
    std::vector<std::array<int, 3>> byC = w.solves;
    std::sort(byC.begin(), byC.end());
    for (std::size_t g = 0; g < byC.size();) {
      std::size_t e = g;
      int starts[kLanes];
      std::vector<double>* vs[kLanes];
      while (e < byC.size() && byC[e][0] == byC[g][0] && e - g < static_cast<std::size_t>(kLanes)) {
        starts[e - g] = byC[e][1];
        vs[e - g] = &w.v[static_cast<std::size_t>(byC[e][2])];
        ++e;
      }
      SolveUpTo(starts, static_cast<int>(e - g), byC[g][0], w.work, w.dense, vs);
      g = e;
    }
    for (std::size_t g = 0; g < byC.size();) {
      const std::vector<double>* vs[kLanes];
      std::vector<double>* zs[kLanes];
      int n = 0;
      std::size_t e = g;
      for (; e < byC.size() && byC[e][0] == byC[g][0] && n < kLanes; ++e) {
        const auto idx = static_cast<std::size_t>(byC[e][2]);
        if (!product[idx]) continue;
        vs[n] = &w.v[idx];
        zs[n++] = &w.zv[idx];
      }
      if (n > 0) CliqueProduct(byC[g][0], vs, zs, n);
      g = e;
    }
    for (std::size_t k = from; k < to; ++k) {
      const Step& step = steps[k - from];
      if (step.c >= 0)
        out[at[k]] = Dot(w.v[static_cast<std::size_t>(step.other)], w.zv[static_cast<std::size_t>(step.with)]);
    }
  });
  blocks_.clear();
  blockOf_.clear();
}

// The products Z·v of many pairs meet in few large supernodes (the separators
// high in the tree): there Z of the supernode and its rows is gathered once,
// dense, for all of them, instead of being looked up in L's pattern for each.
// Up to kBlockMemory bytes, the supernodes with the most work first.
void CSparseLsq::GatherCliqueBlocks(const std::vector<std::pair<int, int>>& outside, int threads) {
  const int ns = static_cast<int>(superStart_.size()) - 1;
  std::vector<double> uses(ns, 0.0);
  for (const auto& [a, b] : outside)
    if (const int c = CommonAncestor(a, b); c >= 0) uses[superOf_[c]] += 1;
  auto size = [&](int s) {
    const int last = superStart_[s + 1] - 1;
    return static_cast<std::size_t>(superStart_[s + 1] - superStart_[s]) + (lp_[last + 1] - lp_[last]);
  };
  // Small systems run as large ones where the tests ask for it (SetThreadedFrom(0)).
  const bool all = threadedFrom_ <= 0;
  std::vector<int> chosen;
  for (int s = 0; s < ns; ++s)
    if (uses[s] >= (all ? 1 : 4) && size(s) >= (all ? 1u : 64u)) chosen.push_back(s);
  std::sort(chosen.begin(), chosen.end(), [&](int a, int b) {
    const double wa = uses[a] * static_cast<double>(size(a)) * size(a), wb = uses[b] * static_cast<double>(size(b)) * size(b);
    return wa != wb ? wa > wb : a < b;
  });
  std::size_t bytes = 0, keep = 0;
  for (; keep < chosen.size(); ++keep) {
    const std::size_t m = size(chosen[keep]);
    if (bytes + m * m * sizeof(double) > kBlockMemory) break;
    bytes += m * m * sizeof(double);
  }
  chosen.resize(keep);
  blockOf_.assign(ns, -1);
  blocks_.assign(chosen.size(), {});
  for (std::size_t k = 0; k < chosen.size(); ++k) blockOf_[chosen[k]] = static_cast<int>(k);
  detail::ParallelFor(static_cast<int>(chosen.size()), threads, 1, [&](int k) {
    const int s = chosen[static_cast<std::size_t>(k)];
    const int j0 = superStart_[s], w = superStart_[s + 1] - j0, last = j0 + w - 1;
    const std::size_t m = size(s);
    const int* rows = li_.data() + lp_[last];
    std::vector<double>& block = blocks_[static_cast<std::size_t>(k)];
    block.assign(m * m, 0.0);  // the lower triangle by columns is filled and read
    for (std::size_t t = 0; t < m; ++t) {
      const int x = t < static_cast<std::size_t>(w) ? j0 + static_cast<int>(t) : rows[t - static_cast<std::size_t>(w)];
      double* col = block.data() + t * m;
      col[t] = zd_[x];
      if (t < static_cast<std::size_t>(w)) {
        // A column of the supernode holds exactly the rest, in order.
        std::copy(zx_.begin() + static_cast<std::ptrdiff_t>(lp_[x]),
                  zx_.begin() + static_cast<std::ptrdiff_t>(lp_[x] + (m - t - 1)), col + t + 1);
        continue;
      }
      auto it = li_.begin() + static_cast<std::ptrdiff_t>(lp_[x]);
      const auto end = li_.begin() + static_cast<std::ptrdiff_t>(lp_[x + 1]);
      for (std::size_t u = t + 1; u < m; ++u) {
        it = std::lower_bound(it, end, rows[u - static_cast<std::size_t>(w)]);
        col[u] = zx_[static_cast<std::size_t>(it - li_.begin())];
      }
    }
  });
}

}  // namespace survey
