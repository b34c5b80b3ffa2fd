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
SchemaDesign judge(SchemaScope& schema, const Dependencies& dependencies, bool universe,
                   const DesignLimits& limits) {
  Closure& closure = schema.closure();
  std::vector<LocalDependency> hints;
  // The schema is closed when no dependency inside leads out of it; then
  // the dependencies inside imply all that hold in it.
  bool closed = true;
  const std::vector<int> within =
      universe ? std::vector<int>() : closure.dependenciesWithin(schema.names());
  const int count = universe ? dependencies.count() : static_cast<int>(within.size());
  for (int i = 0; i < count; ++i) {
    const int d = universe ? i : within[static_cast<std::size_t>(i)];
    LocalDependency hint{LocalSet(schema.size()), LocalSet(schema.size())};
    for (NameId a : dependencies.leftIds(d)) hint.left.add(schema.local(a));
    for (NameId a : dependencies.rightIds(d)) {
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
  Closure closure(dependencies, nameCount);
  std::vector<std::uint32_t> localOf(nameCount, 0);

  for (int j = 0; j < decomposition.count(); ++j) {
    const IdSpan ids = decomposition.ids(j);
    SchemaScope schema(closure, localOf, ids.begin(), ids.end());
    account.schemas.push_back(judge(schema, dependencies, false, limits));
  }

  account.universe.resize(nameCount);
  for (std::size_t a = 0; a < nameCount; ++a) account.universe[a] = static_cast<NameId>(a);
  SchemaScope universe(closure, localOf, account.universe.data(),
                       account.universe.data() + nameCount);
  account.universeDesign = judge(universe, dependencies, true, limits);
  NameList universeKey;
  if (!account.universeDesign.keys.empty()) {
    universeKey = account.universeDesign.keys.front();
  } else {
    universeKey = universe.ids(reduce_to_key(universe, LocalSet::full(nameCount)));
  }

  account.cover = minimal_cover(dependencies, closure);
  closure.setScope(account.universe);
  account.synthesis = synthesize(account.cover, universeKey, closure);
  closure.setScope(account.universe);
  account.repair = repair(decomposition, dependencies, facts.lostDependencies, facts.lossless,
                          universeKey, closure);
  account.bcnf = bcnf_split(account.universe, closure);
  account.bcnfLost = lost_dependencies(account.bcnf, closure);
  return account;
}

}  // namespace depkeep
