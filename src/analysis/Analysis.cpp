#include "analysis/Analysis.h"

#include <algorithm>

#include "design/Design.h"
#include "lossless/LosslessJoin.h"
#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"

namespace depkeep {

Analysis analyze(const Problem& problem, const DesignLimits& limits) {
  Analysis analysis = analyze_before_design(problem);
  add_design(problem, analysis, limits);
  return analysis;
}

Analysis analyze_before_design(const Problem& problem) {
  Analysis analysis;
  analysis.dependencies =
      PreservationEngine(*problem.decomposition, *problem.dependencies).accountForAll();
  for (const DependencyAccount& account : analysis.dependencies)
    analysis.preserved = analysis.preserved && account.preserved;
  analysis.lossless = decide_lossless(*problem.decomposition, *problem.dependencies);
  return analysis;
}

void add_design(const Problem& problem, Analysis& analysis, const DesignLimits& limits) {
  DesignFacts facts;
  facts.lossless = analysis.lossless.lossless;
  for (std::size_t i = 0; i < analysis.dependencies.size(); ++i)
    if (!analysis.dependencies[i].preserved) facts.lostDependencies.push_back(static_cast<int>(i));
  analysis.design = design_account(*problem.decomposition, *problem.dependencies, facts, limits);
}

std::vector<ProofStep> derivation(const Problem& problem, const DependencyAccount& account,
                                  int index) {
  if (account.heldBy < 0) return account.steps;
  const IdSpan left = problem.dependencies->leftIds(index);
  ProofStep step{ProofStep::Kind::kSchema, account.heldBy, {}};
  for (NameId a : problem.dependencies->rightIds(index))
    if (std::find(left.begin(), left.end(), a) == left.end()) step.adds.push_back(a);
  return {step};
}

}  // namespace depkeep
