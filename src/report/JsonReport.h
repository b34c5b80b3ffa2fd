#ifndef DEPKEEP_REPORT_JSON_REPORT_H_
#define DEPKEEP_REPORT_JSON_REPORT_H_

#include <ostream>

#include "analysis/Analysis.h"
#include "problem/Problem.h"

namespace depkeep {

// Writes `analysis` of `problem` as one JSON document, streamed (it can run
// to a hundred megabytes): {"preserved": ..., "dependencies": [...]}, one
// entry per dependency in file order, with file line numbers. Names are
// JSON strings: valid UTF-8 as it stands, anything else read as ISO 8859-2.
void write_json(const Problem& problem, const Analysis& analysis, std::ostream& out);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_JSON_REPORT_H_
