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

}  // namespace depkeep

#endif  // DEPKEEP_BASE_STRONG_COMPONENTS_H_
