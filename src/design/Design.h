#ifndef DEPKEEP_DESIGN_DESIGN_H_
#define DEPKEEP_DESIGN_DESIGN_H_

#include <future>
#include <vector>

#include "design/DesignAccount.h"

namespace depkeep {

class Decomposition;
class Dependencies;

// What the other deciders found, which the repair builds on.
struct DesignFacts {
  std::vector<int> lostDependencies;  // indexes, from 0, ascending
  bool lossless = false;
};

// Judges every schema of `decomposition` and the universe, finds a minimal
// cover of `dependencies` (which share the decomposition's name table), the
// 3NF synthesis and a BCNF decomposition from it, and the repair of the
// decomposition given `facts` about it.
DesignAccount design_account(const Decomposition& decomposition, const Dependencies& dependencies,
                             const DesignFacts& facts, const DesignLimits& limits = {});

// The same, waiting for `facts` only when the repair needs them, so that
// the other deciders may find them meanwhile on another thread. The
// account is the same as with the facts given at once.
DesignAccount design_account(const Decomposition& decomposition, const Dependencies& dependencies,
                             std::shared_future<DesignFacts> facts,
                             const DesignLimits& limits = {});

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_DESIGN_H_
