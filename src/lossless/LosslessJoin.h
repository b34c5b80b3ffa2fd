#ifndef DEPKEEP_LOSSLESS_JOIN_H_
#define DEPKEEP_LOSSLESS_JOIN_H_

#include <cstddef>

#include "lossless/LosslessAccount.h"

namespace depkeep {

class Decomposition;
class Dependencies;

// The shortcuts to an answer that decide_lossless() may take. Tests turn
// them off, or force them on small problems, to check every path.
struct LosslessShortcuts {
  // A quick pairwise growth of rows tries to prove the join lossless first.
  bool pairwiseFirst = true;
  // A tableau of more cells (schemas x names) is refuted without a chase
  // where a two-tuple counterexample (kTwoTuples) is found first.
  std::size_t chasedCells = 250'000;
  // The first pairwise growth's budget; below 0, some tens of times the
  // problem's size. Before a chase, it gets another of the tableau's cells
  // times 16.
  std::int64_t pairwiseBudget = -1;
};

// Decides whether the join of `decomposition`'s schemas is lossless under
// `dependencies`, which must share one name table. The outside certificate
// is given whenever one exists. A problem without schemas is lossy, with an
// empty tableau; schemas without names join losslessly, by row 0.
LosslessAccount decide_lossless(const Decomposition& decomposition,
                                const Dependencies& dependencies,
                                const LosslessShortcuts& shortcuts = {});

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_JOIN_H_
