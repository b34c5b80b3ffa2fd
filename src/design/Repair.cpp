#include "design/Repair.h"

#include <algorithm>

#include "design/SchemaScope.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

namespace {

// The schemas of the lost dependencies, each unless one before it holds
// it. A schema that holds another holds its rarest name, so only the
// schemas with that name are compared. False once `budget` is spent.
bool lost_schemas(const Dependencies& dependencies, const std::vector<int>& lost,
                  std::size_t nameCount, Budget& budget, std::vector<NameList>& added) {
  std::vector<std::vector<std::uint32_t>> withName(nameCount);
  for (int d : lost) {
    NameList schema;
    for (NameId a : dependencies.leftIds(d)) schema.push_back(a);
    for (NameId a : dependencies.rightIds(d)) schema.push_back(a);
    std::sort(schema.begin(), schema.end());
    schema.erase(std::unique(schema.begin(), schema.end()), schema.end());
    const NameId rarest = *std::min_element(schema.begin(), schema.end(), [&](NameId a, NameId b) {
      return withName[a].size() < withName[b].size();
    });
    budget.spend(schema.size());
    const bool held =
        std::any_of(withName[rarest].begin(), withName[rarest].end(), [&](std::uint32_t other) {
          budget.spend(added[other].size());
          return std::includes(added[other].begin(), added[other].end(), schema.begin(),
                               schema.end());
        });
    if (budget.spent()) return false;
    if (held) continue;
    for (NameId a : schema) withName[a].push_back(static_cast<std::uint32_t>(added.size()));
    added.push_back(std::move(schema));
  }
  return true;
}

}  // namespace

bool repair(const Decomposition& decomposition, const Dependencies& dependencies,
            const std::vector<int>& lost, bool lossless, const NameList& universeKey,
            Closure& closure, std::uint64_t workLimit, std::vector<NameList>& added) {
  added.clear();
  Budget budget(closure, workLimit);
  // Cut short, the repair leaves no schemas.
  auto cut = [&added] {
    added.clear();
    return false;
  };
  if (!lost_schemas(dependencies, lost, closure.nameCount(), budget, added)) return cut();
  // The names of all the schemas; a lossless join stays lossless when
  // schemas are added within them.
  NameList names;
  std::vector<bool> given(closure.nameCount(), false);
  for (int j = 0; j < decomposition.count(); ++j)
    for (NameId a : decomposition.ids(j))
      if (!given[a]) {
        given[a] = true;
        names.push_back(a);
      }
  bool grew = false;
  for (const NameList& schema : added)
    for (NameId a : schema)
      if (!given[a]) {
        given[a] = true;
        names.push_back(a);
        grew = true;
      }
  if (lossless && !grew) return true;
  // A schema lacking a name that no dependency derives holds no key, and
  // takes no closure.
  closure.setScope(names);
  for (int j = 0; j < decomposition.count(); ++j) {
    const IdSpan ids = decomposition.ids(j);
    const NameList schema(ids.begin(), ids.end());
    if (!closure.mayCoverScope(schema)) continue;
    if (budget.spent()) return cut();
    if (closure.coversScope(schema)) return true;
  }
  for (const NameList& schema : added) {
    if (!closure.mayCoverScope(schema)) continue;
    if (budget.spent()) return cut();
    if (closure.coversScope(schema)) return true;
  }
  added.push_back(universeKey);
  return true;
}

}  // namespace depkeep
