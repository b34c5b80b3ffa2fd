#ifndef DEPKEEP_DESIGN_SYNTHESIS_H_
#define DEPKEEP_DESIGN_SYNTHESIS_H_

#include <cstdint>
#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"

namespace depkeep {

// Drops every schema that lies inside another (of equal ones, all but the
// first); the others keep their order.
void drop_contained(std::vector<NameList>& schemas, std::size_t nameCount);

// The 3NF synthesis from `cover` into `schemas`: a schema for each left
// side (the left side and its right names, ascending ids), in the order
// the left sides first appear; `universeKey` (a key of the universe,
// ascending) added when no schema holds a key; none inside another.
// `closure`'s scope must be the universe. Finding whether a schema holds a
// key takes closures; false, with `schemas` empty, when they would pass
// `limit` steps of `closure`'s work.
bool synthesize(const std::vector<CoverDependency>& cover, const NameList& universeKey,
                Closure& closure, std::uint64_t limit, std::vector<NameList>& schemas);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_SYNTHESIS_H_
