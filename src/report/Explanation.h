#ifndef DEPKEEP_REPORT_EXPLANATION_H_
#define DEPKEEP_REPORT_EXPLANATION_H_

#include <ostream>

#include "analysis/Analysis.h"
#include "problem/Problem.h"
#include "problem/ProblemWarnings.h"

namespace depkeep {

// Writes `analysis` of `problem` for a person, in the program's language: a
// summary, then every dependency that no single schema holds, with its file
// line, and its derivation or its counterexample. Names are written in
// UTF-8, as write_json() writes them. Any `warnings` come first, one a line.
void write_explanation(const Problem& problem, const Analysis& analysis, std::ostream& out,
                       const std::vector<ProblemWarning>& warnings = {});

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_EXPLANATION_H_
