#ifndef DEPKEEP_PROBLEM_H_
#define DEPKEEP_PROBLEM_H_

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "Decomposition.h"
#include "Dependencies.h"

namespace depkeep {

// The verdicts in ISO 8859-2 bytes, whatever the locale or source encoding.
inline constexpr const char* kPreservedVerdict = "f\xFCgg\xF5s\xE9g\xF5rz\xF5";
inline constexpr const char* kNotPreservedVerdict = "nem f\xFCgg\xF5s\xE9g\xF5rz\xF5";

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

// Writes the report on `problem`, read from `text`: each line of `text`
// with a line end, an empty line, another line end, and the verdict
// (without a line end).
void write_report(const std::string& text, const Problem& problem, std::ostream& out);
// The same, with the verdict already decided.
void write_report(const std::string& text, const Problem& problem, bool preserved,
                  std::ostream& out);

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_H_
