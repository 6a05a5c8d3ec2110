// CSparseLsq's symbolic analysis: the ordered pattern of N, the elimination
// tree, L's pattern, the supernodes and the split of their tree for the threads.
#include "survey/sparse_least_squares.h"

#include <algorithm>
#include <utility>

#include "survey/sparse_ordering.h"

namespace survey {

bool CSparseLsq::PatternUnchanged() const {
  if (!analysedValid_ || static_cast<int>(perm_.size()) != t_) return false;
  std::size_t k = 0;
  auto same = [&](int v) { return k < analysed_.size() && analysed_[k++] == v; };
  for (const std::vector<Row>* rows : {&rows1_, &rows2_}) {
    if (!same(static_cast<int>(rows->size()))) return false;
    for (const Row& r : *rows) {
      if (!same(static_cast<int>(r.idx.size()))) return false;
      for (int v : r.idx)
        if (!same(v)) return false;
    }
  }
  if (!same(static_cast<int>(pairs_.size()))) return false;
  for (const auto& [i, j] : pairs_)
    if (!same(i) || !same(j)) return false;
  return k == analysed_.size();
}

// Ordering, the permuted pattern of N, the elimination tree and the column counts
// of L (Davis, §4.1 and §4.7).
void CSparseLsq::Analyse() {
  analysed_.clear();
  std::vector<const std::vector<int>*> cliques;
  for (const std::vector<Row>* rows : {&rows1_, &rows2_}) {
    analysed_.push_back(static_cast<int>(rows->size()));
    for (const Row& r : *rows) {
      analysed_.push_back(static_cast<int>(r.idx.size()));
      analysed_.insert(analysed_.end(), r.idx.begin(), r.idx.end());
      cliques.push_back(&r.idx);
    }
  }
  std::vector<std::vector<int>> pairCliques;
  pairCliques.reserve(pairs_.size());
  analysed_.push_back(static_cast<int>(pairs_.size()));
  for (const auto& [i, j] : pairs_) {
    analysed_.push_back(i);
    analysed_.push_back(j);
    if (i >= 0 && j < t_) pairCliques.push_back({i, j});
  }
  for (const auto& c : pairCliques) cliques.push_back(&c);
  analysedValid_ = true;

  const std::vector<std::vector<int>> adj = detail::Neighbours(t_, cliques);
  perm_ = ordering_ == Ordering::MinimumDegree ? detail::MinimumDegreeOrder(adj) : detail::CuthillMcKeeOrder(adj);
  iperm_.assign(t_, 0);
  for (int i = 0; i < t_; ++i) iperm_[perm_[i]] = i;

  // Upper triangle by columns of the permuted matrix, rows ascending, so the
  // diagonal comes last in each column.
  ap_.assign(t_ + 1, 0);
  ai_.clear();
  for (int k = 0; k < t_; ++k) {
    ap_[k] = ai_.size();
    for (int w : adj[perm_[k]])
      if (iperm_[w] < k) ai_.push_back(iperm_[w]);
    std::sort(ai_.begin() + static_cast<std::ptrdiff_t>(ap_[k]), ai_.end());
    ai_.push_back(k);
  }
  ap_[t_] = ai_.size();
  ax_.assign(ai_.size(), 0.0);

  parent_.assign(t_, -1);
  std::vector<int> flag(t_), lnz(t_, 0);
  for (int k = 0; k < t_; ++k) {
    flag[k] = k;
    for (std::size_t p = ap_[k]; p + 1 < ap_[k + 1]; ++p)
      for (int i = ai_[p]; flag[i] != k; i = parent_[i]) {
        if (parent_[i] == -1) parent_[i] = k;
        ++lnz[i];
        flag[i] = k;
      }
  }
  lp_.assign(t_ + 1, 0);
  for (int k = 0; k < t_; ++k) lp_[k + 1] = lp_[k] + static_cast<std::size_t>(lnz[k]);
  li_.assign(lp_[t_], 0);
  lx_.assign(lp_[t_], 0.0);
  d_.assign(t_, 0.0);

  // The rows of L: row k holds the columns on the tree paths from the entries of
  // column k of N's upper triangle, so the rows of each column come ascending.
  std::fill(lnz.begin(), lnz.end(), 0);
  for (int k = 0; k < t_; ++k) {
    flag[k] = k;
    for (std::size_t p = ap_[k]; p + 1 < ap_[k + 1]; ++p)
      for (int i = ai_[p]; flag[i] != k; i = parent_[i]) {
        li_[lp_[i] + static_cast<std::size_t>(lnz[i]++)] = k;
        flag[i] = k;
      }
  }
  // Supernodes: runs of columns where each column's rows are the next column and
  // that column's rows.
  superStart_.clear();
  superOf_.assign(t_, 0);
  for (int j = 0; j < t_; ++j) {
    if (j == 0 || !(parent_[j - 1] == j && lp_[j] - lp_[j - 1] == lp_[j + 1] - lp_[j] + 1))
      superStart_.push_back(j);
    superOf_[j] = static_cast<int>(superStart_.size()) - 1;
  }
  superStart_.push_back(t_);
  // N's lower triangle by columns, as positions in the upper one.
  lowerStart_.assign(t_ + 1, 0);
  for (int k = 0; k < t_; ++k)
    for (std::size_t p = ap_[k]; p < ap_[k + 1]; ++p) ++lowerStart_[ai_[p] + 1];
  for (int k = 0; k < t_; ++k) lowerStart_[k + 1] += lowerStart_[k];
  lowerRow_.resize(ai_.size());
  lowerAt_.resize(ai_.size());
  std::vector<std::size_t> next(lowerStart_.begin(), lowerStart_.end() - 1);
  for (int k = 0; k < t_; ++k)
    for (std::size_t p = ap_[k]; p < ap_[k + 1]; ++p) {
      const std::size_t q = next[ai_[p]]++;
      lowerRow_[q] = k;
      lowerAt_[q] = p;
    }
  SplitTree();
}

// Splits the tree of supernodes for the threads: the subtree of the most work is
// split at its root until each holds at most a 64th of all work. The split does
// not depend on the number of threads, nor do the figures (see Factor). Small
// systems are not split.
void CSparseLsq::SplitTree() {
  const int ns = static_cast<int>(superStart_.size()) - 1;
  std::vector<double> work(ns, 0.0);
  std::vector<int> parent(ns, -1), childCount(ns + 1, 0);
  double total = 0;
  for (int s = 0; s < ns; ++s) {
    const int j0 = superStart_[s], j1 = superStart_[s + 1] - 1;
    const double w = j1 - j0 + 1, r = static_cast<double>(lp_[j1 + 1] - lp_[j1]);
    const double own = w * w * (w / 3 + r) + r * r * w;  // the panel and the rows below it
    work[s] += own;
    total += own;
    if (r > 0) {
      parent[s] = superOf_[li_[lp_[j1]]];
      work[parent[s]] += work[s];  // children come first: work becomes the subtree's
      ++childCount[parent[s] + 1];
    }
  }
  for (int s = 0; s < ns; ++s) childCount[s + 1] += childCount[s];
  std::vector<int> children(childCount[ns]), fill(childCount.begin(), childCount.end() - 1);
  for (int s = 0; s < ns; ++s)
    if (parent[s] >= 0) children[fill[parent[s]]++] = s;

  top_.clear();
  subtrees_.clear();
  owner_.assign(ns, -1);
  // Below some ten million operations threads cost more than they save.
  if (total < threadedFrom_) {
    for (int s = 0; s < ns; ++s) top_.push_back(s);
    return;
  }
  std::vector<std::pair<double, int>> heap;
  for (int s = 0; s < ns; ++s)
    if (parent[s] < 0) heap.push_back({work[s], s});
  std::make_heap(heap.begin(), heap.end());
  while (!heap.empty() && heap.front().first > total / 64) {
    std::pop_heap(heap.begin(), heap.end());
    const int s = heap.back().second;
    heap.pop_back();
    top_.push_back(s);
    for (int c = childCount[s]; c < childCount[s + 1]; ++c) {
      heap.push_back({work[children[c]], children[c]});
      std::push_heap(heap.begin(), heap.end());
    }
  }
  std::sort(top_.begin(), top_.end());
  // Largest first, so that the threads end together.
  std::sort(heap.begin(), heap.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [w, root] : heap) {
    std::vector<int> nodes = {root};
    for (std::size_t k = 0; k < nodes.size(); ++k)
      for (int c = childCount[nodes[k]]; c < childCount[nodes[k] + 1]; ++c) nodes.push_back(children[c]);
    std::sort(nodes.begin(), nodes.end());
    for (int n : nodes) owner_[n] = static_cast<int>(subtrees_.size());
    subtrees_.push_back(std::move(nodes));
  }
}

}  // namespace survey
