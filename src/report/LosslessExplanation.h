#ifndef DEPKEEP_REPORT_LOSSLESS_EXPLANATION_H_
#define DEPKEEP_REPORT_LOSSLESS_EXPLANATION_H_

#include "lossless/LosslessJoin.h"
#include "problem/Problem.h"
#include "report/ProblemText.h"

namespace depkeep {

// Writes the lossless-join part of the explanation, in the program's
// language: the answer, then the chase steps that make a row complete, or
// for each schema a name its row can never reach, or the final tableau as
// a table (when it is small enough to read), as the counterexample.
// Names are shown as `text` shows them.
void explain_lossless(const Problem& problem, const ProblemText& text,
                      const LosslessAccount& account, TextStream& out);

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_LOSSLESS_EXPLANATION_H_
