#ifndef DEPKEEP_DESIGN_LOST_DEPENDENCIES_H_
#define DEPKEEP_DESIGN_LOST_DEPENDENCIES_H_

#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"
#include "design/WorkLimit.h"

namespace depkeep {

// The dependencies of `list` (indexes, ascending) that `schemas` do not
// preserve: X -> Y is preserved when Y lies in Z, the least set holding X
// with Z + ((Z & R)+ & R) = Z for every schema R. `closure` closes under
// a list equivalent to `list` (or `list` itself). Stops, returning false,
// once the work `closure` has done in all and the walks' own steps (a name
// taken up, a name of Z or of the schema, the fewer, for each schema
// visited, a lookup) pass what `limit` allows (which may be lowered
// meanwhile).
bool lost_dependencies(const std::vector<NameList>& schemas, const Closure& list, Closure& closure,
                       WorkLimit& limit, std::vector<int>& lost);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_LOST_DEPENDENCIES_H_
