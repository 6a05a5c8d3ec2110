/*
 * Builds each unknown's neighbours from cliques, the lists of unknowns that share a row, and
 * orders that graph in one of two ways. One is Eigen's minimum degree routine, fed the symmetric
 * pattern directly. The other is a reverse Cuthill–McKee breadth-first ordering, made per
 * connected component from a pseudo-peripheral start. Neighbours gives sorted lists without the
 * vertex itself, and both orderings read only those lists.
 */
#include "survey/sparse_ordering.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>

#include <algorithm>
#include <cstddef>

namespace survey::detail {

// A counting pass fills start with per-vertex offsets and incidence with each vertex's cliques.
// mark[w] == v skips repeats without clearing the array; for example, cliques {0, 1} and {1, 2}
// give adj[1] = {0, 2}.
std::vector<std::vector<int>> Neighbours(int t, const std::vector<const std::vector<int>*>& cliques) {
  std::vector<int> count(t + 1, 0);
  for (const std::vector<int>* c : cliques)
    for (int v : *c) ++count[v + 1];
  std::vector<int> start(count);
  for (int v = 0; v < t; ++v) start[v + 1] += start[v];
  std::vector<int> incidence(start[t]);
  std::vector<int> fill(start.begin(), start.end() - 1);
  for (std::size_t c = 0; c < cliques.size(); ++c)
    for (int v : *cliques[c]) incidence[fill[v]++] = static_cast<int>(c);
  std::vector<std::vector<int>> adj(t);
  std::vector<int> mark(t, -1);
  for (int v = 0; v < t; ++v) {
    mark[v] = v;
    for (int k = start[v]; k < start[v + 1]; ++k)
      for (int w : *cliques[incidence[k]])
        if (mark[w] != v) {
          mark[w] = v;
          adj[v].push_back(w);
        }
    std::sort(adj[v].begin(), adj[v].end());
  }
  return adj;
}

std::vector<int> MinimumDegreeOrder(const std::vector<std::vector<int>>& adj) {
  const int t = static_cast<int>(adj.size());
  std::size_t nnz = 0;
  for (const auto& a : adj) nnz += a.size() + 1;
  Eigen::SparseMatrix<double, Eigen::ColMajor, int> pattern(t, t);
  // Room for the ordering's work beside the pattern, so it need not move it.
  pattern.resizeNonZeros(static_cast<Eigen::Index>(nnz + nnz / 5 + 2 * static_cast<std::size_t>(t)));
  pattern.resizeNonZeros(static_cast<Eigen::Index>(nnz));
  int* outer = pattern.outerIndexPtr();
  int* inner = pattern.innerIndexPtr();
  double* values = pattern.valuePtr();
  std::size_t k = 0;
  for (int v = 0; v < t; ++v) {
    // With the diagonal: the ordering takes a column without one for a dense one.
    outer[v] = static_cast<int>(k);
    bool diagonal = false;
    // adj[v] is sorted, so the diagonal goes in before the first neighbour above v, which keeps
    // the column's rows ascending.
    for (int w : adj[v]) {
      if (!diagonal && w > v) {
        inner[k] = v;
        values[k++] = 1.0;
        diagonal = true;
      }
      inner[k] = w;
      values[k++] = 1.0;
    }
    // When every neighbour is below v, or there are none, the diagonal goes last.
    if (!diagonal) {
      inner[k] = v;
      values[k++] = 1.0;
    }
  }
  outer[t] = static_cast<int>(k);
  // The pattern is symmetric already: the ordering proper, without the A + Aᵀ that
  // AMDOrdering forms first (a transpose and a sum as costly as the ordering).
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> p;
  Eigen::internal::minimum_degree_ordering(pattern, p);
  return std::vector<int>(p.indices().data(), p.indices().data() + t);
}

std::vector<int> CuthillMcKeeOrder(const std::vector<std::vector<int>>& adj) {
  const int t = static_cast<int>(adj.size());
  std::vector<int> level(t, -1);
  // Breadth-first levels from start; the vertices found from each vertex are sorted by ascending
  // degree among themselves.
  auto bfs = [&](int start, std::vector<int>& order) {
    order.clear();
    order.push_back(start);
    level[start] = 0;
    for (std::size_t h = 0; h < order.size(); ++h) {
      const int v = order[h];
      const std::size_t from = order.size();
      for (int w : adj[v])
        if (level[w] < 0) {
          level[w] = level[v] + 1;
          order.push_back(w);
        }
      std::sort(order.begin() + static_cast<std::ptrdiff_t>(from), order.end(),
                [&](int a, int b) { return adj[a].size() < adj[b].size(); });
    }
  };
  std::vector<char> placed(t, 0);
  std::vector<int> result, order;
  result.reserve(t);
  // Each unplaced seed begins a new connected component.
  for (int seed = 0; seed < t; ++seed) {
    if (placed[seed]) continue;
    int start = seed, depth = -1;
    // Up to four passes move the start to a lowest-degree vertex of the deepest level, stopping
    // once the depth no longer grows.
    for (int pass = 0; pass < 4; ++pass) {
      bfs(start, order);
      const int d = level[order.back()];
      int best = order.back();
      for (int v : order)
        if (level[v] == d && adj[v].size() < adj[best].size()) best = v;
      // Levels are reset so the next search sees every vertex as unvisited.
      for (int v : order) level[v] = -1;
      if (d <= depth) break;
      depth = d;
      start = best;
    }
    bfs(start, order);
    for (int v : order) {
      placed[v] = 1;
      result.push_back(v);
    }
  }
  // Reversing the Cuthill–McKee order gives the reverse ordering that is returned.
  std::reverse(result.begin(), result.end());
  return result;
}

}  // namespace survey::detail
