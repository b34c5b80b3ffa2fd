#include "analysis/Analysis.h"

#include <algorithm>
#include <exception>
#include <future>

#include "base/SideThread.h"
#include "design/Design.h"
#include "lossless/LosslessJoin.h"
#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"

namespace depkeep {

namespace {

// The preservation account and the lossless join, with what the design
// account's repair needs of them.
DesignFacts decide_dependencies_and_join(const Problem& problem, Analysis& analysis) {
  analysis.dependencies =
      PreservationEngine(*problem.decomposition, *problem.dependencies).accountForAll();
  DesignFacts facts;
  for (std::size_t i = 0; i < analysis.dependencies.size(); ++i) {
    if (analysis.dependencies[i].preserved) continue;
    analysis.preserved = false;
    facts.lostDependencies.push_back(static_cast<int>(i));
  }
  analysis.lossless = decide_lossless(*problem.decomposition, *problem.dependencies);
  facts.lossless = analysis.lossless.lossless;
  return facts;
}

}  // namespace

Analysis analyze(const Problem& problem, const DesignLimits& limits) {
  Analysis analysis;
  // The design account needs the other deciders' facts only for its
  // repair, so on a large problem it starts at once, on a second core.
  constexpr int kWorthAThread = 2048;
  if (problem.dependencies->count() < kWorthAThread) {
    const DesignFacts facts = decide_dependencies_and_join(problem, analysis);
    analysis.design = design_account(*problem.decomposition, *problem.dependencies, facts, limits);
    return analysis;
  }
  std::promise<DesignFacts> facts;
  std::shared_future<DesignFacts> found = facts.get_future().share();
  SideThread design([&] {
    analysis.design = design_account(*problem.decomposition, *problem.dependencies, found, limits);
  });
  try {
    facts.set_value(decide_dependencies_and_join(problem, analysis));
  } catch (...) {
    // The design account, waiting for the facts, ends with this failure.
    facts.set_exception(std::current_exception());
    throw;
  }
  design.join();
  return analysis;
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
