#ifndef DEPKEEP_LOSSLESS_TWO_TUPLES_H_
#define DEPKEEP_LOSSLESS_TWO_TUPLES_H_

#include <vector>

#include "lossless/LosslessAccount.h"

namespace depkeep {

class Decomposition;

// The two-tuple counterexample on a closed set X (`inX`, by name id): two
// tuples that agree exactly on X satisfy every dependency. Schemas linked
// by a shared name outside X form groups; when two groups have names
// outside X, tuple 1 distinguished on X and the first such group's names,
// and tuple 2 on X and every other name of the schemas, refute the join.
// Sets `account` to that certificate and returns true, or returns false
// when the schemas hold together outside X. Costs one pass over the
// schemas and the names.
bool two_tuples_on(const Decomposition& decomposition, const std::vector<char>& inX,
                   LosslessAccount& account);

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_TWO_TUPLES_H_
