#ifndef DEPKEEP_DESIGN_COVER_H_
#define DEPKEEP_DESIGN_COVER_H_

#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"

namespace depkeep {

class Dependencies;

// A minimal cover of `dependencies`, whose closures `closure` computes (all
// of them switched on): each right side one name; no left name and no
// dependency can be dropped; equivalent to the list. In the list's order:
// by dependency, then by right name as written, duplicates and trivial
// ones (A -> A) left out.
std::vector<CoverDependency> minimal_cover(const Dependencies& dependencies, Closure& closure);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_COVER_H_
