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
    // the pairs leaves none that holds.
    for (std::size_t i = 0; i < y.size(); ++i) {
      const NameId a = y[i];
      NameList rest = y;
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
      if (!closure.reaches(rest, a)) continue;  // then no B gives A either
      for (std::size_t j = 0; j < y.size();) {
        if (y[j] != a && pair_reaches(closure, y, a, y[j])) {
          last = a;
          y.erase(y.begin() + static_cast<std::ptrdiff_t>(j));
        } else {
          ++j;
        }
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

std::vector<int> lost_dependencies(const std::vector<NameList>& schemas, Closure& closure) {
  std::vector<int> lost;
  std::vector<std::uint32_t> inZ(closure.nameCount(), 0);
  std::uint32_t mark = 0;
  for (std::size_t d = 0; d < closure.count(); ++d) {
    ++mark;
    NameList z;
    for (NameId a : closure.leftIds(d))
      if (inZ[a] != mark) {
        inZ[a] = mark;
        z.push_back(a);
      }
    auto holdsRight = [&] {
      for (NameId a : closure.rightIds(d))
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
