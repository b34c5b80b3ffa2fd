#include "lossless/LosslessJoin.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "lossless/DependencyIndex.h"
#include "lossless/ImpliedSteps.h"
#include "lossless/PairwiseJoin.h"
#include "lossless/SchemaClosure.h"
#include "lossless/SharedNames.h"
#include "lossless/TableauChase.h"
#include "lossless/TwoTuples.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

namespace {

LosslessAccount lossless_by(int row, std::vector<ChaseStep> steps) {
  LosslessAccount account;
  account.lossless = true;
  account.certificate = LosslessAccount::Certificate::kSteps;
  account.row = row;
  account.steps = std::move(steps);
  return account;
}

}  // namespace

// First the outside certificate, which most lossy problems have: a name of
// the schemas on no right side is outside the closure of every schema that
// lacks it, so only the schemas that hold all such names need a closure,
// and the first whose closure holds every name ends the search. Then the
// pairwise growth of such rows, which settles most lossless problems
// quickly, within a budget of some tens of times the problem's size; then the
// chase itself.
LosslessAccount decide_lossless(const Decomposition& decomposition,
                                const Dependencies& dependencies,
                                const LosslessShortcuts& shortcuts) {
  LosslessAccount account;
  const int schemas = decomposition.count();
  if (schemas == 0) return account;
  const std::size_t nameCount = decomposition.table()->size();
  std::vector<char> inSchemas(nameCount, 0);
  std::size_t schemaNames = 0, schemaCells = 0;
  for (int j = 0; j < schemas; ++j) {
    schemaCells += decomposition.ids(j).size();
    for (NameId id : decomposition.ids(j))
      if (!inSchemas[id]) {
        inSchemas[id] = 1;
        ++schemaNames;
      }
  }
  for (int j = 0; j < schemas; ++j)
    if (decomposition.ids(j).size() == schemaNames) return lossless_by(j, {});

  std::vector<char> onRight(nameCount, 0);
  std::size_t dependencyNames = 0;
  for (int d = 0; d < dependencies.count(); ++d) {
    dependencyNames += dependencies.leftIds(d).size() + dependencies.rightIds(d).size();
    for (NameId id : dependencies.rightIds(d)) onRight[id] = 1;
  }
  std::vector<NameId> unreachable;  // names of the schemas on no right side
  for (NameId id = 0; id < nameCount; ++id)
    if (inSchemas[id] && !onRight[id]) unreachable.push_back(id);

  std::vector<NameId> outside(static_cast<std::size_t>(schemas), NameTable::kNoName);
  std::vector<int> inSchemaAt(nameCount, -1);
  for (int j = 0; j < schemas; ++j) {
    for (NameId id : decomposition.ids(j)) inSchemaAt[id] = j;
    for (NameId id : unreachable)
      if (inSchemaAt[id] != j) {
        outside[static_cast<std::size_t>(j)] = id;
        break;
      }
  }

  std::int64_t budget =
      shortcuts.pairwiseBudget >= 0
          ? shortcuts.pairwiseBudget
          : 64 * static_cast<std::int64_t>(nameCount + schemaCells + dependencyNames) + 1000000;
  std::optional<DependencyIndex> index;
  std::optional<SchemaClosure> closure;
  std::optional<PairwiseJoin> pairwise;
  std::vector<ChaseStep> steps;
  bool mayBeComplete = false;  // some row's closure holds every name
  std::vector<int> reaching;   // those rows, as found
  auto withWork = [&](LosslessAccount result) {
    if (closure) result.closureWork = closure->work();
    return result;
  };
  for (int j = 0; j < schemas; ++j) {
    if (outside[static_cast<std::size_t>(j)] != NameTable::kNoName) continue;
    if (!index) {
      index.emplace(dependencies, nameCount);
      closure.emplace(*index, inSchemas, schemaNames);
    }
    // Past the budget only the first such row is needed, to rule out the
    // outside certificate.
    if (mayBeComplete && budget <= 0) break;
    const NameId lacked = closure->firstLacked(decomposition.ids(j), budget);
    if (lacked != NameTable::kNoName) {
      outside[static_cast<std::size_t>(j)] = lacked;
      continue;
    }
    mayBeComplete = true;
    reaching.push_back(j);
    if (budget <= 0 || !shortcuts.pairwiseFirst) break;
    if (!pairwise) pairwise.emplace(decomposition, *index, inSchemas, schemaNames);
    if (pairwise->complete(j, budget, steps)) return withWork(lossless_by(j, std::move(steps)));
  }
  if (!mayBeComplete) {
    account.certificate = LosslessAccount::Certificate::kOutside;
    account.outside = std::move(outside);
    return withWork(std::move(account));
  }

  // Where the chase would fill many cells, a two-tuple counterexample, when
  // one is found, settles the answer without it; a small tableau is
  // chased, so that its final state can be read as it would be by hand.
  // The closed sets tried: the closure of the empty set, which every two
  // rows agree on, and for a few rows that may be complete, the closure of
  // the names they share with other schemas (row j against all the others
  // merged into one row agree on that much).
  const std::size_t cells = static_cast<std::size_t>(schemas) * nameCount;
  const bool largeTableau = cells > shortcuts.chasedCells;
  std::vector<char> inX;
  auto splitsOn = [&](IdSpan seed, std::int64_t& spent) {
    if (closure->coversAll(seed, spent)) return false;  // nothing of the schemas outside
    inX.resize(nameCount);
    for (NameId id = 0; id < nameCount; ++id) inX[id] = closure->reached(id) ? 1 : 0;
    spent -= static_cast<std::int64_t>(nameCount + schemaCells);  // two_tuples_on's pass
    return two_tuples_on(decomposition, inX, account);
  };
  // Row j against all the others merged: the names it shares with those
  // that do not lie inside it.
  std::optional<SharedNames> shared;
  auto sharedSeed = [&](int j, std::int64_t& spent) {
    if (!shared) shared.emplace(decomposition);
    const std::vector<NameId>& names = shared->of(j, spent);
    return IdSpan{names.data(), names.data() + names.size()};
  };
  constexpr std::size_t kSeeds = 8;
  if (largeTableau) {
    if (splitsOn({nullptr, nullptr}, budget)) return withWork(std::move(account));
    for (std::size_t k = 0; k < reaching.size() && k < kSeeds; ++k)
      if (splitsOn(sharedSeed(reaching[k], budget), budget)) return withWork(std::move(account));
  }

  // The chase fills at least every cell, and on a large tableau far more
  // than that: before it, the pairwise growth gets a budget of the cells
  // over again (on random dependencies its visits' closures are long, and
  // it outgrew the first budget at 20,000 dependencies, where the chase
  // took minutes and gigabytes).
  if (!reaching.empty() && shortcuts.pairwiseFirst) {
    std::int64_t chaseBudget = 16 * static_cast<std::int64_t>(cells);
    // A row that holds every name but those the empty set implies is
    // complete by their steps alone, which the pairwise growth may miss
    // (random dependencies beside 2,000 empty left sides over 1,500
    // schemas, whose chase took minutes and gigabytes).
    for (int j = 0; j < schemas; ++j) {
      if (outside[static_cast<std::size_t>(j)] != NameTable::kNoName ||
          !closure->heldWithImplied(decomposition.ids(j)))
        continue;
      if (ImpliedSteps(decomposition, *index, *closure).complete(j, chaseBudget, steps))
        return withWork(lossless_by(j, std::move(steps)));
      break;
    }
    if (!pairwise) pairwise.emplace(decomposition, *index, inSchemas, schemaNames);
    if (pairwise->complete(reaching.front(), chaseBudget, steps))
      return withWork(lossless_by(reaching.front(), std::move(steps)));
  }

  // Before the chase, which meets every dependency in every row, the
  // other rows' shared names are tried too, on a budget of sixteen times
  // the cells, as the growth before: a row whose names outside that
  // closure are all its own splits from the others there. Rows with fewer
  // shared names first, as their closures leave more of their own names
  // outside (random problems over small schemas, whose chase took minutes
  // and gigabytes, split at one of the first few).
  if (largeTableau) {
    std::vector<char> tried(static_cast<std::size_t>(schemas), 0);
    for (std::size_t k = 0; k < reaching.size() && k < kSeeds; ++k)
      tried[static_cast<std::size_t>(reaching[k])] = 1;
    // A row inside another schema shares all its names, and one that holds
    // copies of its names' schemas (a line written twice, or less a name)
    // only what the others hold: counted so, within a budget of a few
    // passes over the schemas, and past it by every other schema holding
    // the name, which counts no fewer.
    if (!shared) shared.emplace(decomposition);
    std::int64_t orderBudget = 16 * static_cast<std::int64_t>(schemaCells + nameCount);
    // A row that shares all its names has none of its own to split off:
    // it comes after those that have some (a copy less a name, inside its
    // line, shares all it holds).
    auto tryOrder = [&](int j) -> std::size_t {
      const IdSpan names = decomposition.ids(j);
      const std::size_t count =
          orderBudget > 0
              ? shared->of(j, orderBudget).size()
              : static_cast<std::size_t>(std::count_if(
                    names.begin(), names.end(), [&](NameId a) { return shared->holders(a) > 1; }));
      return count == names.size() ? nameCount + count : count;
    };
    std::vector<std::pair<std::size_t, int>> bySharedNames;  // (shared names, row)
    for (int j = 0; j < schemas; ++j)
      if (!tried[static_cast<std::size_t>(j)]) bySharedNames.emplace_back(tryOrder(j), j);
    std::sort(bySharedNames.begin(), bySharedNames.end());
    std::int64_t splitBudget = 16 * static_cast<std::int64_t>(cells);
    for (std::size_t k = 0; k < bySharedNames.size() && splitBudget > 0; ++k)
      if (splitsOn(sharedSeed(bySharedNames[k].second, splitBudget), splitBudget))
        return withWork(std::move(account));
  }

  TableauChase chase(decomposition, *index, inSchemas, schemaNames);
  const int row = chase.run();
  if (row >= 0) return withWork(lossless_by(row, chase.stepsTo(row)));
  if (chase.listedNames() > LosslessAccount::kTableauLimit) {
    account.certificate = LosslessAccount::Certificate::kTableauOmitted;
  } else {
    account.tableau = chase.tableau();
  }
  return withWork(std::move(account));
}

}  // namespace depkeep
