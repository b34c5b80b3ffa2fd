#include "analysis/Analysis.h"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>

#include "base/SideThread.h"
#include "base/SpanLookup.h"
#include "design/Design.h"
#include "lossless/LosslessJoin.h"
#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"

namespace depkeep {

namespace {

// What the design account's repair needs of the other deciders' answers.
DesignFacts facts_of(const Analysis& analysis) {
  DesignFacts facts;
  facts.lossless = analysis.lossless.lossless;
  for (std::size_t i = 0; i < analysis.dependencies.size(); ++i)
    if (!analysis.dependencies[i].preserved) facts.lostDependencies.push_back(static_cast<int>(i));
  return facts;
}

}  // namespace

Analysis analyze(const Problem& problem, const DesignLimits& limits) {
  // The design account needs the other deciders' facts only for its
  // repair, so on a large problem it starts at once, on a second core.
  if (!worth_side_threads(problem)) {
    Analysis analysis = analyze_before_design(problem);
    add_design(problem, analysis, limits);
    return analysis;
  }
  Analysis analysis;
  std::promise<DesignFacts> facts;
  std::shared_future<DesignFacts> found = facts.get_future().share();
  SideThread design([&] {
    analysis.design = design_account(*problem.decomposition, *problem.dependencies, found, limits);
  });
  try {
    Analysis decided = analyze_before_design(problem);
    analysis.preserved = decided.preserved;
    analysis.dependencies = std::move(decided.dependencies);
    analysis.lossless = std::move(decided.lossless);
    facts.set_value(facts_of(analysis));
  } catch (...) {
    // The design account, waiting for the facts, ends with this failure.
    facts.set_exception(std::current_exception());
    throw;
  }
  design.join();
  return analysis;
}

Analysis analyze_before_design(const Problem& problem) {
  Analysis analysis;
  // The lossless join needs nothing of the preservation's answers, so on a
  // large problem it is decided beside them, on a core of its own.
  const auto decideLossless = [&] {
    analysis.lossless = decide_lossless(*problem.decomposition, *problem.dependencies);
  };
  std::optional<SideThread> lossless;
  if (worth_side_threads(problem)) lossless.emplace(decideLossless);
  analysis.dependencies =
      PreservationEngine(*problem.decomposition, *problem.dependencies).accountForAll();
  for (const DependencyAccount& account : analysis.dependencies)
    analysis.preserved = analysis.preserved && account.preserved;
  if (lossless) {
    lossless->join();
  } else {
    decideLossless();
  }
  return analysis;
}

void add_design(const Problem& problem, Analysis& analysis, const DesignLimits& limits) {
  analysis.design =
      design_account(*problem.decomposition, *problem.dependencies, facts_of(analysis), limits);
}

std::vector<ProofStep> derivation(const Problem& problem, const DependencyAccount& account,
                                  int index) {
  if (account.heldBy < 0) return account.steps;
  std::vector<std::uint32_t> sorted;
  const SpanLookup inLeft(problem.dependencies->leftIds(index), sorted);
  ProofStep step{ProofStep::Kind::kSchema, account.heldBy, {}};
  for (NameId a : problem.dependencies->rightIds(index))
    if (!inLeft.has(a)) step.adds.push_back(a);
  return {step};
}

}  // namespace depkeep
