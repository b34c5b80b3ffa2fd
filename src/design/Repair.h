#ifndef DEPKEEP_DESIGN_REPAIR_H_
#define DEPKEEP_DESIGN_REPAIR_H_

#include <cstdint>
#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"

namespace depkeep {

class Decomposition;
class Dependencies;

// The schemas to add to `decomposition` so that it preserves every
// dependency and joins losslessly: for each lost dependency (indexes,
// ascending) its left and right names, unless a schema added before
// holds them; then `universeKey` when the join may not be lossless (it
// was not, or the added schemas bring new names) and no schema, given or
// added, reaches every name of them all (a preserving decomposition with
// such a schema joins losslessly). Sets `closure`'s scope. Stops,
// returning false and no schemas, once it has done `workLimit` work in all
// (closures, and schemas compared).
bool repair(const Decomposition& decomposition, const Dependencies& dependencies,
            const std::vector<int>& lost, bool lossless, const NameList& universeKey,
            Closure& closure, std::uint64_t workLimit, std::vector<NameList>& added);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_REPAIR_H_
