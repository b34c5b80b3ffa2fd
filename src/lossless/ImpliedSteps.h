#ifndef DEPKEEP_LOSSLESS_IMPLIED_STEPS_H_
#define DEPKEEP_LOSSLESS_IMPLIED_STEPS_H_

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "lossless/DependencyIndex.h"
#include "lossless/LosslessAccount.h"
#include "lossless/SchemaClosure.h"

namespace depkeep {

class Decomposition;

// The chase makes a column of a name that the empty set implies one
// symbol in every row; the distinguished one for a name of the schemas.
// A row that holds every other name is then complete, but the pairwise
// growth, which sees the other rows as they start, can miss it: a name
// given by X Y -> Z needs a row that holds Z to agree on X and Y. These
// are the steps for one row alone: each name it lacks comes from its
// canonical row (one that holds it, or for a name of no schema the row
// itself) by the dependency that implied it, once both rows have the
// names of its left side, which the empty set implied earlier.
class ImpliedSteps {
 public:
  // Every argument must outlive this object.
  ImpliedSteps(const Decomposition& decomposition, const DependencyIndex& dependencies,
               const SchemaClosure& closure);

  // The steps that give `row` every name of the schemas that the empty
  // set implies, each after those it stands on; false when they would
  // cost more than `budget` (a step or a cell looked at each), which it
  // subtracts.
  bool complete(int row, std::int64_t& budget, std::vector<ChaseStep>& steps);

 private:
  static std::uint64_t cell(std::uint32_t row, NameId name) {
    return (static_cast<std::uint64_t>(row) << 32) | name;
  }
  // Whether the row's cell of `name` already holds the canonical symbol,
  // the row's own names first marked so.
  bool holds(std::uint32_t row, NameId name);

  const Decomposition& decomposition_;
  const DependencyIndex& dependencies_;
  const SchemaClosure& closure_;
  std::vector<std::uint32_t> holder_;  // by name: the first row that holds it
  std::uint32_t target_ = 0;
  std::unordered_set<std::uint64_t> given_;     // cells with the canonical symbol
  std::unordered_set<std::uint32_t> involved_;  // rows whose own names are in given_
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_IMPLIED_STEPS_H_
