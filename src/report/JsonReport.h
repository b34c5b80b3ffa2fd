#ifndef DEPKEEP_REPORT_JSON_REPORT_H_
#define DEPKEEP_REPORT_JSON_REPORT_H_

#include <ostream>

#include "analysis/Analysis.h"
#include "problem/Problem.h"
#include "problem/ProblemWarnings.h"

namespace depkeep {

// Writes `analysis` of `problem` as one JSON document, streamed (it can run
// to a hundred megabytes): {"preserved": ..., "dependencies": [...]}, one
// entry per dependency in file order, with file line numbers. Names are
// JSON strings: valid UTF-8 as it stands, anything else read as ISO 8859-2.
// The last key, "warnings", lists `warnings` as {"line": L, "text": ...}.
void write_json(const Problem& problem, const Analysis& analysis, std::ostream& out,
                const std::vector<ProblemWarning>& warnings = {});

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_JSON_REPORT_H_
