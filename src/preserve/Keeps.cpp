// The preservation test of a Decomposition, which the engine decides. It
// is defined here, beside the engine, so that the problem's lists need not
// know how they are judged.

#include "preserve/PreservationEngine.h"
#include "problem/Decomposition.h"

namespace depkeep {

bool Decomposition::keeps(const Dependencies& dependencies) const {
  return PreservationEngine(*this, dependencies).preservesAll();
}

bool Decomposition::keeps(const Dependencies& dependencies, int index) const {
  dependencies.get(index);  // an index out of range fails before any work
  return PreservationEngine(*this, dependencies).preserves(index);
}

}  // namespace depkeep
