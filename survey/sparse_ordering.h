#pragma once
// The orderings of the sparse normal equations (CSparseLsq::Analyse): the graph of
// N and the permutations that keep its factor sparse.
#include <vector>

namespace survey::detail {

// Neighbours of every unknown in the graph of N: unknowns that share a row (or a
// named cofactor pair). Lists are sorted and hold no unknown itself.
std::vector<std::vector<int>> Neighbours(int t, const std::vector<const std::vector<int>*>& cliques);

// perm[new] = old by approximate minimum degree.
std::vector<int> MinimumDegreeOrder(const std::vector<std::vector<int>>& adj);

// perm[new] = old by reverse Cuthill–McKee; each connected component starts from a
// pseudo-peripheral node of least degree.
std::vector<int> CuthillMcKeeOrder(const std::vector<std::vector<int>>& adj);

}  // namespace survey::detail
