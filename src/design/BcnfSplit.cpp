#include "design/BcnfSplit.h"

#include <algorithm>
#include <map>
#include <utility>

#include "design/Synthesis.h"

namespace depkeep {

namespace {

// (Y - AB)+ holds A.
bool pair_reaches(Closure& closure, const NameList& y, NameId a, NameId b) {
  NameList rest;
  rest.reserve(y.size());
  for (NameId c : y)
    if (c != a && c != b) rest.push_back(c);
  return closure.reaches(rest, a);
}

}  // namespace

std::vector<NameList> bcnf_split(const NameList& universe, Closure& closure) {
  std::vector<NameList> schemas;
  NameList z = universe;
  std::sort(z.begin(), z.end());
  for (;;) {
    NameList y = z;
    NameId last = NameTable::kNoName;
    // A pair that fails once fails for every smaller Y, so one pass over
    // the names leaves no pair that holds.
    for (std::size_t i = 0; i < y.size(); ++i) {
      const NameId a = y[i];
      NameList failed;  // names B with A outside (Y - AB)+
      for (;;) {
        NameList rest;
        for (NameId c : y)
          if (c != a) rest.push_back(c);
        if (!closure.reaches(rest, a)) break;  // then no B gives A either
        // Every B the derivation of A does without goes at once.
        NameList support = closure.support(a);
        std::sort(support.begin(), support.end());
        support.push_back(a);
        const std::size_t before = y.size();
        y.erase(std::remove_if(
                    y.begin(), y.end(),
                    [&](NameId c) {
                      return !std::binary_search(support.begin(), support.end() - 1, c) && c != a;
                    }),
                y.end());
        if (y.size() < before) last = a;
        bool dropped = false;
        for (NameId b : support) {
          if (b == a || std::find(failed.begin(), failed.end(), b) != failed.end()) continue;
          if (pair_reaches(closure, y, a, b)) {
            y.erase(std::find(y.begin(), y.end(), b));
            last = a;
            dropped = true;
            break;
          }
          failed.push_back(b);
        }
        if (!dropped) break;
      }
      i = static_cast<std::size_t>(std::find(y.begin(), y.end(), a) - y.begin());
    }
    schemas.push_back(y);
    if (last == NameTable::kNoName) break;
    z.erase(std::find(z.begin(), z.end(), last));
  }
  drop_contained(schemas, closure.nameCount());
  return schemas;
}

std::vector<int> lost_dependencies(const std::vector<NameList>& schemas, const Closure& list,
                                   Closure& closure) {
  std::vector<int> lost;
  std::vector<std::uint32_t> inZ(closure.nameCount(), 0);
  std::uint32_t mark = 0;
  // (Z & R)+ & R by schema and Z & R: walks meet the same parts again and
  // again, and schemas of a decomposition are small.
  std::map<std::pair<std::size_t, NameList>, NameList> reached;
  auto gain = [&](std::size_t s, const NameList& inside) -> const NameList& {
    const auto found = reached.find({s, inside});
    if (found != reached.end()) return found->second;
    closure.setScope(schemas[s]);
    NameList result;
    for (NameId a : closure.close(inside))
      if (closure.inScope(a)) result.push_back(a);
    return reached.emplace(std::make_pair(s, inside), std::move(result)).first->second;
  };
  // Schemas where the empty set reaches something add it to every Z.
  std::vector<std::size_t> emptyGains;
  for (std::size_t s = 0; s < schemas.size(); ++s)
    if (!gain(s, {}).empty()) emptyGains.push_back(s);
  // Otherwise only a schema holding a name Z gained can add to Z.
  std::vector<std::vector<std::size_t>> schemasOf(closure.nameCount());
  for (std::size_t s = 0; s < schemas.size(); ++s)
    for (NameId a : schemas[s]) schemasOf[a].push_back(s);
  std::vector<std::uint32_t> queued(schemas.size(), 0);
  std::vector<std::size_t> queue;
  NameList inside;
  for (std::size_t d = 0; d < list.count(); ++d) {
    ++mark;
    queue.clear();
    auto take = [&](NameId a) {
      inZ[a] = mark;
      for (std::size_t s : schemasOf[a])
        if (queued[s] != mark) {
          queued[s] = mark;
          queue.push_back(s);
        }
    };
    for (NameId a : list.leftIds(d))
      if (inZ[a] != mark) take(a);
    auto holdsRight = [&] {
      for (NameId a : list.rightIds(d))
        if (inZ[a] != mark) return false;
      return true;
    };
    for (std::size_t s : emptyGains) {
      for (NameId a : gain(s, {}))
        if (inZ[a] != mark) take(a);
    }
    while (!queue.empty() && !holdsRight()) {
      const std::size_t s = queue.back();
      queue.pop_back();
      queued[s] = 0;
      inside.clear();
      for (NameId a : schemas[s])
        if (inZ[a] == mark) inside.push_back(a);
      if (inside.size() == schemas[s].size()) continue;
      for (NameId a : gain(s, inside))
        if (inZ[a] != mark) take(a);
    }
    if (!holdsRight()) lost.push_back(static_cast<int>(d));
  }
  return lost;
}

}  // namespace depkeep
