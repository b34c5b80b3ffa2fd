#include "design/Design.h"

#include <algorithm>

#include "design/BcnfSplit.h"
#include "design/Closure.h"
#include "design/Cover.h"
#include "design/Keys.h"
#include "design/NormalForms.h"
#include "design/Repair.h"
#include "design/SchemaScope.h"
#include "design/Synthesis.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

namespace {

// Keys and forms of one schema (or the universe), whose scope is set.
// The hints are the cover's dependencies with the left side inside.
SchemaDesign judge(SchemaScope& schema, bool universe, const DesignLimits& limits) {
  Closure& closure = schema.closure();
  std::vector<LocalDependency> hints;
  // The schema is closed when no dependency inside leads out of it; then
  // the dependencies inside imply all that hold in it.
  bool closed = true;
  std::vector<int> within;
  if (universe) {
    within.resize(closure.count());
    for (std::size_t d = 0; d < within.size(); ++d) within[d] = static_cast<int>(d);
  } else {
    within = closure.dependenciesWithin(schema.names());
  }
  // Each hint holds two bitsets of the schema's size: past this many bits
  // (a large universe, say) they would cost memory quadratic in the input,
  // so the schema is left undecided, as a spent budget leaves it.
  constexpr std::uint64_t kHintBits = std::uint64_t{1} << 28;
  if (std::uint64_t{2} * within.size() * schema.size() > kHintBits) {
    SchemaDesign design;
    design.keysComplete = false;
    design.budgetSpent = true;
    return design;
  }
  for (int d : within) {
    LocalDependency hint{LocalSet(schema.size()), LocalSet(schema.size())};
    for (NameId a : closure.leftIds(static_cast<std::size_t>(d))) hint.left.add(schema.local(a));
    for (NameId a : closure.rightIds(static_cast<std::size_t>(d))) {
      if (closure.inScope(a)) {
        hint.right.add(schema.local(a));
      } else {
        closed = false;
      }
    }
    hints.push_back(std::move(hint));
  }
  Budget budget(closure, limits.budget);
  const KeySearch keys = find_keys(schema, hints, closed, limits.maxKeys, budget);
  SchemaDesign design;
  judge_forms(schema, keys, hints, closed, budget, design);
  design.budgetSpent = keys.budgetSpent || budget.spent();
  return design;
}

}  // namespace

DesignAccount design_account(const Decomposition& decomposition, const Dependencies& dependencies,
                             const DesignFacts& facts, const DesignLimits& limits) {
  DesignAccount account;
  const std::size_t nameCount = decomposition.table()->size();
  Closure original(dependencies, nameCount);
  account.coverDone = minimal_cover(dependencies, original, limits.totalBudget, account.cover);
  // Everything else closes under the cover when there is one: equivalent,
  // and smaller.
  Closure cover(nameCount);
  for (const CoverDependency& dependency : account.cover)
    cover.add(dependency.left.data(), dependency.left.data() + dependency.left.size(),
              &dependency.right, &dependency.right + 1);
  cover.ready();
  Closure& closure = account.coverDone ? cover : original;
  auto spent = [&] { return original.work() + cover.work() > limits.totalBudget; };
  std::vector<std::uint32_t> localOf(nameCount, 0);
  auto cut = [] {
    SchemaDesign design;
    design.keysComplete = false;
    design.budgetSpent = true;
    return design;
  };

  for (int j = 0; j < decomposition.count(); ++j) {
    if (spent()) {
      account.schemas.push_back(cut());
      continue;
    }
    const IdSpan ids = decomposition.ids(j);
    SchemaScope schema(closure, original, localOf, ids.begin(), ids.end());
    account.schemas.push_back(judge(schema, false, limits));
  }

  account.universe.resize(nameCount);
  for (std::size_t a = 0; a < nameCount; ++a) account.universe[a] = static_cast<NameId>(a);
  SchemaScope universe(closure, original, localOf, account.universe.data(),
                       account.universe.data() + nameCount);
  account.universeDesign = spent() ? cut() : judge(universe, true, limits);
  NameList universeKey;
  if (!account.universeDesign.keys.empty()) {
    universeKey = account.universeDesign.keys.front();
  } else if (!spent()) {
    universeKey = universe.ids(reduce_to_key(universe, LocalSet::full(nameCount)));
  }
  closure.setScope(account.universe);
  account.synthesisDone = account.coverDone && !spent();
  if (account.synthesisDone) account.synthesis = synthesize(account.cover, universeKey, closure);
  account.repairDone = !spent();
  if (account.repairDone)
    account.repair = repair(decomposition, dependencies, facts.lostDependencies, facts.lossless,
                            universeKey, closure);
  const std::uint64_t other = &closure == &cover ? original.work() : cover.work();
  account.bcnfDone =
      !spent() &&
      bcnf_split(account.universe, closure,
                 limits.totalBudget - std::min(limits.totalBudget, other), account.bcnf);
  if (account.bcnfDone) account.bcnfLost = lost_dependencies(account.bcnf, original, closure);
  account.complete = account.coverDone && account.synthesisDone && account.repairDone &&
                     account.bcnfDone && !spent();
  return account;
}

}  // namespace depkeep
