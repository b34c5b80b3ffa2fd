#include "design/LostDependencies.h"

#include <algorithm>
#include <map>

#include "base/IdLists.h"

namespace depkeep {

bool lost_dependencies(const std::vector<NameList>& schemas, const Closure& list, Closure& closure,
                       WorkLimit& limit, std::vector<int>& lost) {
  lost.clear();
  std::vector<std::uint32_t> inZ(closure.nameCount(), 0);
  std::uint32_t mark = 0;
  // The walks' own steps, beside the closures': a step a name of each
  // schema visited or taken up, and a step a lookup.
  std::uint64_t own = 0;
  auto pastLimit = [&] { return limit.passed(closure.work() + own); };
  // (Z & R)+ & R by schema, then by Z & R: walks meet the same parts again
  // and again, and schemas of a decomposition are small.
  std::vector<std::map<NameList, NameList>> reached(schemas.size());
  auto gain = [&](std::size_t s, const NameList& inside) -> const NameList& {
    ++own;
    std::map<NameList, NameList>& known = reached[s];
    const auto found = known.find(inside);
    if (found != known.end()) return found->second;
    // Found by a search, not by a scope: setting a scope would visit the
    // whole schema, however little of it the walk holds.
    const NameList& schema = schemas[s];
    NameList result;
    for (NameId a : closure.close(inside))
      if (std::binary_search(schema.begin(), schema.end(), a)) result.push_back(a);
    return known.emplace(inside, std::move(result)).first->second;
  };
  // Schemas where the empty set reaches something add it to every Z.
  std::vector<std::size_t> emptyGains;
  for (std::size_t s = 0; s < schemas.size(); ++s)
    if (!gain(s, {}).empty()) emptyGains.push_back(s);
  // Otherwise only a schema holding a name Z gained can add to Z.
  const IdLists schemasOf =
      IdLists::transposeOf(schemas.size(), closure.nameCount(),
                           [&](std::size_t s) -> const NameList& { return schemas[s]; });
  std::vector<std::uint32_t> queued(schemas.size(), 0);
  std::vector<std::size_t> queue;
  NameList inside;
  // A dependency that one schema holds whole is kept without a walk; a
  // name in many schemas is not worth the search.
  constexpr std::size_t kSchemasTried = 16;
  auto heldWhole = [&](std::size_t d) {
    const IdSpan left = list.leftIds(d), right = list.rightIds(d);
    const IdSpan some = left.empty() ? right : left;
    if (some.empty()) return true;
    const IdSpan holders = schemasOf[*some.begin()];
    if (holders.size() > kSchemasTried) return false;
    auto holds = [&](const NameList& schema, IdSpan names) {
      return std::all_of(names.begin(), names.end(), [&](NameId a) {
        return std::binary_search(schema.begin(), schema.end(), a);
      });
    };
    return std::any_of(holders.begin(), holders.end(), [&](std::size_t s) {
      return holds(schemas[s], left) && holds(schemas[s], right);
    });
  };
  // Z depends on the left side alone, and only grows: the dependencies
  // that share a left side (as a set) share one walk, each resuming it
  // where the one before stopped, rather than each walking again from X.
  std::vector<NameList> leftSets(list.count());
  std::vector<std::size_t> walked;
  for (std::size_t d = 0; d < list.count(); ++d) {
    if (heldWhole(d)) continue;
    const IdSpan left = list.leftIds(d);
    NameList& set = leftSets[d];
    set.assign(left.begin(), left.end());
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    walked.push_back(d);
  }
  std::stable_sort(walked.begin(), walked.end(),
                   [&](std::size_t d, std::size_t e) { return leftSets[d] < leftSets[e]; });
  NameList taken;  // Z, as it was taken up
  auto take = [&](NameId a) {
    inZ[a] = mark;
    taken.push_back(a);
    own += schemasOf[a].size();
    for (std::size_t s : schemasOf[a])
      if (queued[s] != mark) {
        queued[s] = mark;
        queue.push_back(s);
      }
  };
  for (std::size_t i = 0; i < walked.size(); ++i) {
    if (pastLimit()) return false;
    const std::size_t d = walked[i];
    auto holdsRight = [&] {
      for (NameId a : list.rightIds(d))
        if (inZ[a] != mark) return false;
      return true;
    };
    if (i == 0 || leftSets[walked[i - 1]] != leftSets[d]) {
      ++mark;
      queue.clear();
      taken.clear();
      for (NameId a : list.leftIds(d))
        if (inZ[a] != mark) take(a);
      for (std::size_t s : emptyGains) {
        for (NameId a : gain(s, {}))
          if (inZ[a] != mark) take(a);
      }
    }
    while (!queue.empty() && !holdsRight()) {
      if (pastLimit()) return false;
      const std::size_t s = queue.back();
      queue.pop_back();
      queued[s] = 0;
      // Z & R, from the smaller of the two: a walk that meets a large
      // schema again and again holds few of its names.
      const NameList& schema = schemas[s];
      inside.clear();
      if (taken.size() < schema.size()) {
        own += taken.size();
        for (NameId a : taken)
          if (std::binary_search(schema.begin(), schema.end(), a)) inside.push_back(a);
        std::sort(inside.begin(), inside.end());
      } else {
        own += schema.size();
        for (NameId a : schema)
          if (inZ[a] == mark) inside.push_back(a);
      }
      if (inside.size() == schema.size()) continue;
      for (NameId a : gain(s, inside))
        if (inZ[a] != mark) take(a);
    }
    if (!holdsRight()) lost.push_back(static_cast<int>(d));
  }
  std::sort(lost.begin(), lost.end());
  return true;
}

}  // namespace depkeep
