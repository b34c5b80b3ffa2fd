#ifndef DEPKEEP_DESIGN_BCNF_SPLIT_H_
#define DEPKEEP_DESIGN_BCNF_SPLIT_H_

#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"

namespace depkeep {

// A lossless decomposition of `universe` whose schemas (ascending ids) are
// each in BCNF under the dependencies that hold in them, by Tsou and
// Fischer: shrink Z while a pair A, B has A in (Y - AB)+ (dropping B),
// which leaves a schema Y in BCNF; when that shrank, Y - A -> A holds for
// the last such A, so Z splits losslessly into Y and Z - A.
// Stops, returning false and no schemas, once `closure` has done
// `workLimit` work in all.
bool bcnf_split(const NameList& universe, Closure& closure, std::uint64_t workLimit,
                std::vector<NameList>& schemas);

// The dependencies of `list` (indexes, ascending) that `schemas` do not
// preserve: X -> Y is preserved when Y lies in Z, the least set holding X
// with Z + ((Z & R)+ & R) = Z for every schema R. `closure` closes under
// a list equivalent to `list` (or `list` itself). Stops, returning false,
// once the work `closure` has done in all and the walks' own steps (a name
// taken up, a name of Z or of the schema, the fewer, for each schema
// visited, a lookup) pass `workLimit`.
bool lost_dependencies(const std::vector<NameList>& schemas, const Closure& list, Closure& closure,
                       std::uint64_t workLimit, std::vector<int>& lost);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_BCNF_SPLIT_H_
