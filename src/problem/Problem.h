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

// How large a dependency section must be to be read on a thread of its own.
inline constexpr std::size_t kReadInParallelFrom = std::size_t{1} << 20;

// Reads the decomposition section, then the dependency section, of `text`.
// Throws AdbException as the readers do (the first section's failure
// first). A dependency section of `parallelFrom` bytes or more is read on a
// second thread while the decomposition is read; the result is the same.
Problem read_problem(const std::string& text, std::size_t parallelFrom = kReadInParallelFrom);

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_H_
