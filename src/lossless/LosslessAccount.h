#ifndef DEPKEEP_LOSSLESS_LOSSLESS_ACCOUNT_H_
#define DEPKEEP_LOSSLESS_LOSSLESS_ACCOUNT_H_

// What the lossless-join test answers, and what proves it.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "problem/NameTable.h"

namespace depkeep {

// One step of the chase: rows `rows[0]` and `rows[1]` (schema indexes, from
// 0) agree on the left side of the dependency at index `dependency` (from
// 0), so their symbols are made equal in `names`, names of its right side.
struct ChaseStep {
  int dependency = 0;
  int rows[2] = {0, 0};
  std::vector<NameId> names;
};

// One row of the final tableau. Every name not listed holds a symbol of the
// row's own; equal numbers in the same column are the same symbol.
struct TableauRow {
  std::vector<NameId> distinguished;                     // ascending ids
  std::vector<std::pair<NameId, std::uint32_t>> shared;  // ascending ids; numbers from 1
};

// Whether joining the schemas gives back the relation and nothing more,
// with its certificate. The tableau has one row a schema and one column a
// name (of the schemas or of the dependencies only); row i is distinguished
// on schema i's names. The join is lossless when the chase makes some row
// distinguished on every name of the schemas.
struct LosslessAccount {
  enum class Certificate {
    kSteps,           // lossless: replaying `steps` makes `row` complete
    kOutside,         // lossy: `outside`, a name a schema
    kTableau,         // lossy: `tableau`, a counterexample in the tableau's form
    kTableauOmitted,  // lossy: the tableau would hold more than kTableauLimit names
    kTwoTuples,       // lossy: two tuples that agree exactly on `agree`
  };
  static constexpr std::size_t kTableauLimit = 10'000'000;

  bool lossless = false;
  Certificate certificate = Certificate::kTableau;
  // kSteps: the complete row and, in chase order, only the steps it needs.
  int row = -1;
  std::vector<ChaseStep> steps;
  // kOutside: for each schema, a name of the schemas outside the closure of
  // its names under all the dependencies, which its row can never reach.
  std::vector<NameId> outside;
  // kTableau: one row a schema; it satisfies every dependency and lacks the
  // row distinguished on every name of the schemas. It is the chase's final
  // tableau.
  std::vector<TableauRow> tableau;
  // kTwoTuples: `agree`, a set closed under the dependencies, and the names
  // of the schemas outside it split in two, `first` and `second`, both
  // non-empty, so that every schema's names outside `agree` lie in one of
  // them (all ids ascending). Tuple 1, distinguished on `agree` and
  // `first`, and tuple 2, on `agree` and `second`, differ everywhere else:
  // they satisfy every dependency, and the join of their projections holds
  // the all-distinguished tuple, which neither is.
  std::vector<NameId> agree, first, second;

  // No part of the answer: the names and dependencies that the closures of
  // the schemas' names looked at, for tests to bound.
  std::uint64_t closureWork = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_LOSSLESS_ACCOUNT_H_
