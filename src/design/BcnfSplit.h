#ifndef DEPKEEP_DESIGN_BCNF_SPLIT_H_
#define DEPKEEP_DESIGN_BCNF_SPLIT_H_

#include <vector>

#include "design/Closure.h"
#include "design/DesignAccount.h"
#include "design/WorkLimit.h"

namespace depkeep {

// A lossless decomposition of `universe` whose schemas (ascending ids) are
// each in BCNF under the dependencies that hold in them, by Tsou and
// Fischer: shrink Z while a pair A, B has A in (Y - AB)+ (dropping B),
// which leaves a schema Y in BCNF; when that shrank, Y - A -> A holds for
// the last such A, so Z splits losslessly into Y and Z - A.
// Stops, returning false and no schemas, once `closure` has done more work
// in all than `limit` allows (which may be lowered meanwhile).
bool bcnf_split(const NameList& universe, Closure& closure, WorkLimit& limit,
                std::vector<NameList>& schemas);

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_BCNF_SPLIT_H_
