#ifndef DEPKEEP_REPORT_JSON_REPORT_H_
#define DEPKEEP_REPORT_JSON_REPORT_H_

#include <ostream>
#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "problem/Problem.h"
#include "problem/ProblemWarnings.h"

namespace depkeep {

// Writes `analysis` of `problem` as one JSON document, streamed (it can run
// to a hundred megabytes): {"format": 5, "preserved": ..., "dependencies":
// [...]}, one entry per dependency in file order, with file line numbers. A
// lost dependency's closure is a list of names, or {"of": LINE, "adds":
// [...]}, perhaps with "drops": [...]: the closure of the earlier lost
// dependency on LINE without the dropped names, and the added ones. Names
// are JSON strings, distinct names distinct strings: valid UTF-8 as it
// stands; any other name read as ISO 8859-2, unless that reading is the
// bytes of another name, when each byte outside a valid UTF-8 sequence is
// the escape \uDCXX (XX the byte). The last key, "warnings", lists
// `warnings` as {"line": L, "text": ...}.
void write_json(const Problem& problem, const Analysis& analysis, std::ostream& out,
                const std::vector<ProblemWarning>& warnings = {});

// The warnings as the JSON array that --json writes under "warnings".
std::string warnings_json(const std::vector<ProblemWarning>& warnings);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_JSON_REPORT_H_
