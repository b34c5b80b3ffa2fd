#ifndef DEPKEEP_BASE_STRONG_COMPONENTS_H_
#define DEPKEEP_BASE_STRONG_COMPONENTS_H_

#include <cstdint>
#include <vector>

#include "base/IdLists.h"

namespace depkeep {

// The strongly connected components of a graph given as its edges by
// vertex (list v of `edges` holds the vertices that v leads to): fills
// `component` with the component of each vertex, numbered as they
// complete, so that what a component reaches has a smaller number, and
// returns their count. Needs no recursion: a path may run through every
// vertex.
std::size_t strong_components(const IdLists& edges, std::vector<std::uint32_t>& component);

// Ranks `vertexCount` vertices joined by `edgeCount` edges that each lead
// from any one of their tails to all of their heads (a dependency fires on
// any name of its left side, as far as reach goes), so that no vertex
// reaches one ranked above it. `edgesFrom(v)` gives the edges with v
// among their tails, `headsOf(e)` the heads of edge e, both as IdSpans.
// An edge is a vertex of its own between its tails and heads, so the
// graph stays as large as the edges; components complete after all they
// reach, so their numbers are such a rank.
template <typename EdgesFrom, typename HeadsOf>
std::vector<std::uint32_t> rank_by_reach(std::size_t vertexCount, std::size_t edgeCount,
                                         EdgesFrom edgesFrom, HeadsOf headsOf) {
  IdLists graph;
  for (std::size_t v = 0; v < vertexCount; ++v) {
    for (std::uint32_t e : edgesFrom(v)) graph.push(static_cast<std::uint32_t>(vertexCount + e));
    graph.close();
  }
  for (std::size_t e = 0; e < edgeCount; ++e) {
    for (std::uint32_t w : headsOf(e)) graph.push(w);
    graph.close();
  }
  std::vector<std::uint32_t> rank;
  strong_components(graph, rank);
  rank.resize(vertexCount);
  return rank;
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_STRONG_COMPONENTS_H_
