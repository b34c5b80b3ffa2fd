#ifndef DEPKEEP_ANALYSIS_H_
#define DEPKEEP_ANALYSIS_H_

#include <memory>
#include <vector>

#include "design/DesignAccount.h"
#include "lossless/LosslessAccount.h"
#include "preserve/Proof.h"
#include "problem/NameTable.h"

namespace depkeep {

struct Problem;

// Every dependency of a problem decided, each with its certificate, and
// the lossless join with its own. Names are ids of the problem's one name
// table.
struct Analysis {
  bool preserved = true;                        // every dependency preserved
  std::vector<DependencyAccount> dependencies;  // one per dependency, in file order
  LosslessAccount lossless;
  DesignAccount design;  // keys, normal forms, the cover and designs built from it
};

// Decides every dependency of `problem`, and whether the join is lossless,
// and gives the design account.
Analysis analyze(const Problem& problem, const DesignLimits& limits = {});

// analyze() in two parts, for a caller that shows the certificates before
// the design account is made: the first leaves `design` empty, the second
// fills it in. The two give what analyze() gives.
Analysis analyze_before_design(const Problem& problem);
void add_design(const Problem& problem, Analysis& analysis, const DesignLimits& limits = {});

// The derivation of the dependency at `index`, whose account is `account`,
// with the step of a single holding schema spelled out.
std::vector<ProofStep> derivation(const Problem& problem, const DependencyAccount& account,
                                  int index);

}  // namespace depkeep

#endif  // DEPKEEP_ANALYSIS_H_
