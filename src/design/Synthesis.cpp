#include "design/Synthesis.h"

#include <algorithm>
#include <map>

#include "base/IdLists.h"
#include "base/KeepMarked.h"

namespace depkeep {

namespace {

// Whether ascending `outer` holds every name of ascending `inner`: by a
// merge, or by a search for each name where `outer` is far longer (a
// schema of two names against one of every name, once for each name).
bool holds_all(const NameList& outer, const NameList& inner) {
  if (inner.size() * 16 < outer.size())
    return std::all_of(inner.begin(), inner.end(),
                       [&](NameId a) { return std::binary_search(outer.begin(), outer.end(), a); });
  return std::includes(outer.begin(), outer.end(), inner.begin(), inner.end());
}

}  // namespace

void drop_contained(std::vector<NameList>& schemas, std::size_t nameCount) {
  // The schemas by name, so that only schemas sharing a schema's rarest
  // name are compared with it.
  const IdLists holding = IdLists::transposeOf(
      schemas.size(), nameCount, [&](std::size_t s) -> const NameList& { return schemas[s]; });
  std::vector<bool> keep(schemas.size(), true);
  for (std::size_t s = 0; s < schemas.size(); ++s) {
    const NameList& inner = schemas[s];  // ascending
    if (inner.empty()) {
      bool other = false;
      for (std::size_t t = 0; t < schemas.size() && !other; ++t)
        other = t != s && (!schemas[t].empty() || t < s);
      keep[s] = !other;
      continue;
    }
    NameId rarest = inner[0];
    for (NameId a : inner)
      if (holding[a].size() < holding[rarest].size()) rarest = a;
    for (std::size_t t : holding[rarest]) {
      if (t == s || !keep[t]) continue;
      const NameList& outer = schemas[t];
      if (outer.size() < inner.size()) continue;
      if (outer.size() == inner.size() && t > s) continue;  // the first of equal ones stays
      if (holds_all(outer, inner)) {
        keep[s] = false;
        break;
      }
    }
  }
  keep_marked(schemas, keep);
}

bool synthesize(const std::vector<CoverDependency>& cover, const NameList& universeKey,
                Closure& closure, std::uint64_t limit, std::vector<NameList>& schemas) {
  schemas.clear();
  std::map<NameList, std::size_t> byLeft;
  for (const CoverDependency& dependency : cover) {
    const auto found = byLeft.emplace(dependency.left, schemas.size());
    if (found.second) schemas.push_back(dependency.left);
    schemas[found.first->second].push_back(dependency.right);
  }
  for (NameList& schema : schemas) {
    std::sort(schema.begin(), schema.end());
    schema.erase(std::unique(schema.begin(), schema.end()), schema.end());
  }
  // A schema holds a key of the universe when it reaches every name. One
  // lacking a name that no dependency derives cannot, and takes no closure
  // (a link of a long ring, whose closure is the ring but not the names
  // beside it).
  const std::uint64_t start = closure.work();
  bool holdsKey = false;
  for (const NameList& schema : schemas) {
    if (!closure.mayCoverScope(schema)) continue;
    if (closure.work() - start > limit) {
      schemas.clear();
      return false;
    }
    if (closure.coversScope(schema)) {
      holdsKey = true;
      break;
    }
  }
  if (!holdsKey) schemas.push_back(universeKey);
  drop_contained(schemas, closure.nameCount());
  return true;
}

}  // namespace depkeep
