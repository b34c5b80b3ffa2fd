/*
 * Builds a problem from its text, and writes the report: the text again, then the verdict.
 */
#include "Problem.h"

#include "FileTools.h"
#include "MemoryInput.h"

namespace depkeep {

Problem read_problem(const std::string& text) {
  auto names = std::make_shared<NameTable>();
  MemoryInput in(text);
  Problem problem;
  problem.decomposition = std::make_unique<Decomposition>(&in, names);
  // Must come second, as it reads on where the decomposition stopped. After two schemas and the
  // empty line, numbering starts at 4.
  problem.dependencies =
      std::make_unique<Dependencies>(&in, names, problem.decomposition->linesRead() + 1);
  return problem;
}

void write_report(const std::string& text, const Problem& problem, std::ostream& out) {
  copy_lines(text, out);
  const bool preserved = problem.decomposition->keeps(*problem.dependencies);
  out << '\n' << (preserved ? kPreservedVerdict : kNotPreservedVerdict);
}

}  // namespace depkeep
