#include "design/Repair.h"

#include <algorithm>

#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

std::vector<NameList> repair(const Decomposition& decomposition, const Dependencies& dependencies,
                             const std::vector<int>& lost, bool lossless,
                             const NameList& universeKey, Closure& closure) {
  std::vector<NameList> added;
  for (int d : lost) {
    NameList schema;
    for (NameId a : dependencies.leftIds(d)) schema.push_back(a);
    for (NameId a : dependencies.rightIds(d)) schema.push_back(a);
    std::sort(schema.begin(), schema.end());
    schema.erase(std::unique(schema.begin(), schema.end()), schema.end());
    const bool held = std::any_of(added.begin(), added.end(), [&](const NameList& other) {
      return std::includes(other.begin(), other.end(), schema.begin(), schema.end());
    });
    if (!held) added.push_back(std::move(schema));
  }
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
  if (lossless && !grew) return added;
  closure.setScope(names);
  for (int j = 0; j < decomposition.count(); ++j) {
    const IdSpan ids = decomposition.ids(j);
    if (closure.coversScope(NameList(ids.begin(), ids.end()))) return added;
  }
  for (const NameList& schema : added)
    if (closure.coversScope(schema)) return added;
  added.push_back(universeKey);
  return added;
}

}  // namespace depkeep
