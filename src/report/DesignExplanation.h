#ifndef DEPKEEP_REPORT_DESIGN_EXPLANATION_H_
#define DEPKEEP_REPORT_DESIGN_EXPLANATION_H_

#include "analysis/Analysis.h"
#include "problem/Problem.h"
#include "report/ProblemText.h"

namespace depkeep {

// Writes the design part of the explanation, in the program's language: for
// each schema and for all the names as one schema, its keys (the first
// kKeysShown and their count), its prime names, its normal form and each
// failed form's witness with its derivation; then the minimal cover, the
// 3NF synthesis, the BCNF decomposition and the repair, as problem-file
// lines ready to paste.
// Names are shown as `text` shows them.
void explain_design(const ProblemText& text, const Analysis& analysis, TextStream& out);

inline constexpr std::size_t kKeysShown = 20;

}  // namespace depkeep

#endif  // DEPKEEP_REPORT_DESIGN_EXPLANATION_H_
