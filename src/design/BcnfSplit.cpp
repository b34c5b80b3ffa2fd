#include "design/BcnfSplit.h"

#include <algorithm>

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
  for (std::size_t d = 0; d < list.count(); ++d) {
    ++mark;
    for (NameId a : list.leftIds(d)) inZ[a] = mark;
    auto holdsRight = [&] {
      for (NameId a : list.rightIds(d))
        if (inZ[a] != mark) return false;
      return true;
    };
    for (bool grew = true; grew && !holdsRight();) {
      grew = false;
      for (const NameList& schema : schemas) {
        NameList inside;
        for (NameId a : schema)
          if (inZ[a] == mark) inside.push_back(a);
        closure.setScope(schema);
        for (NameId a : closure.close(inside))
          if (closure.inScope(a) && inZ[a] != mark) {
            inZ[a] = mark;
            grew = true;
          }
      }
    }
    if (!holdsRight()) lost.push_back(static_cast<int>(d));
  }
  return lost;
}

}  // namespace depkeep
