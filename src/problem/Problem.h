#ifndef DEPKEEP_PROBLEM_H_
#define DEPKEEP_PROBLEM_H_

#include <cstddef>
#include <memory>
#include <string>

#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

// A problem file's two sections, read from its text; both share one name
// table.
struct Problem {
  std::unique_ptr<Decomposition> decomposition;
  std::unique_ptr<Dependencies> dependencies;
};

// Below this many names written in a problem's schemas and dependencies
// (a name each time it is written), its parts are decided one after the
// other: threads would cost more than they save. Lines count less than
// their names: two dependencies may write a hundred thousand names.
inline constexpr std::size_t kWorthSideThreads = 4096;
inline bool worth_side_threads(const Decomposition& decomposition,
                               const Dependencies& dependencies) {
  return decomposition.namesWritten() + dependencies.namesWritten() >= kWorthSideThreads;
}

// How large a dependency section must be to be read on a thread of its own.
inline constexpr std::size_t kReadInParallelFrom = std::size_t{1} << 20;

// Reads the decomposition section, then the dependency section, of `text`.
// Throws AdbException as the readers do (the first section's failure
// first). A dependency section of `parallelFrom` bytes or more is read on a
// second thread while the decomposition is read; the result is the same.
Problem read_problem(const std::string& text, std::size_t parallelFrom = kReadInParallelFrom);

inline bool worth_side_threads(const Problem& problem) {
  return worth_side_threads(*problem.decomposition, *problem.dependencies);
}

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_H_
