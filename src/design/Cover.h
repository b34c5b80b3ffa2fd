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
// Stops, returning false and an empty cover, once `closure` has done
// `workLimit` work in all, or sooner, once the work of a pass over the
// dependencies so far, spread evenly over the whole pass, shows that it
// would pass `workLimit` (checked at each eighth of the pass), or four
// times `workLimit` (checked at 64, 128, ... dependencies, before the
// first eighth).
struct CoverRun {
  // The pass that drops implied dependencies closes with an engine of its
  // own: `closure` does not count its work, the budget does.
  std::uint64_t ownWork = 0;
  // Measured at 16, 32, 64, ... dependencies, before the first eighth, a
  // pass was bound to need more than eight times the budget: closures on
  // this problem are far too dear for the budget.
  bool hopeless = false;
};
bool minimal_cover(const Dependencies& dependencies, Closure& closure, std::uint64_t workLimit,
                   std::vector<CoverDependency>& cover, CoverRun& run);

// minimal_cover() in two parts, so that the first, which needs no closure,
// can run while the closure is built. The first lists each dependency's
// left side, sorted, with each of its right names not on the left, the
// first of equal ones kept; the second reduces that list, given in
// `cover`, to the minimal cover, as minimal_cover() does, but judges a
// pass hopeless against `budget` (a whole budget that `workLimit` is a
// share of).
// The list holds a copy of a left side for each of its right names: the
// first part gives up, returning false and no candidates, once the copies
// would hold more than `nameLimit` names (X1 ... Xn -> Y1 ... Yn, n^2).
bool cover_candidates(const Dependencies& dependencies, std::uint64_t nameLimit,
                      std::vector<CoverDependency>& candidates);
bool reduce_to_minimal_cover(Closure& closure, std::uint64_t workLimit, std::uint64_t budget,
                             std::vector<CoverDependency>& cover, CoverRun& run);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_COVER_H_
