/*
 * Translates between a schema's names and their places, so that sets of places can be closed by an
 * engine that works on name ids. Queries turn a set into ids through seed(), and set results come
 * back through localOf_. The constructor points the shared engine and localOf_ at this schema, so
 * building another scope over them ends this one's use.
 */
#include "design/SchemaScope.h"

#include <algorithm>

namespace depkeep {

SchemaScope::SchemaScope(Closure& closure, Closure& prover, std::vector<std::uint32_t>& localOf,
                         const NameId* first, const NameId* last)
    : closure_(closure), prover_(prover), localOf_(localOf) {
  closure_.setScope(first, last);
  // A schema line holds no name twice, but a list given here might.
  for (const NameId* a = first; a != last; ++a) {
    // The slot may be left from an earlier scope, so it counts only if names_ holds this name
    // there. For the list 7, 4, 7 the last finds place 0 holding 7 and is skipped.
    const std::uint32_t at = localOf_[*a];
    if (at < names_.size() && names_[at] == *a) continue;
    localOf_[*a] = static_cast<std::uint32_t>(names_.size());
    names_.push_back(*a);
  }
}

const NameList& SchemaScope::seed(const LocalSet& x) {
  seed_.clear();
  x.forEach([&](std::size_t i) { seed_.push_back(names_[i]); });
  return seed_;
}

LocalSet SchemaScope::close(const LocalSet& x) {
  LocalSet result(size());
  for (NameId a : closure_.closeWithinScope(seed(x)))
    if (closure_.inScope(a)) result.add(localOf_[a]);
  return result;
}

bool SchemaScope::superkey(const LocalSet& x) { return closure_.coversScope(seed(x)); }

LocalSet SchemaScope::onePerCycle(const LocalSet& x) {
  LocalSet result(size());
  for (NameId a : closure_.onePerCycle(seed(x))) result.add(localOf_[a]);
  return result;
}

bool SchemaScope::reaches(const LocalSet& x, std::size_t target) {
  return closure_.reachesInScope(seed(x), names_[target]);
}

bool SchemaScope::reaches(const LocalSet& x, std::size_t target, LocalSet& support) {
  // A whole closure, not an answer from a key or a remembered closure: the
  // derivation is read from it.
  if (!closure_.reaches(seed(x), names_[target])) return false;
  // Left as it was when the target is not reached.
  support = LocalSet(size());
  for (NameId a : closure_.support(names_[target])) support.add(localOf_[a]);
  return true;
}

void SchemaScope::noteKey(const LocalSet& key) {
  if (key.count() == 1) key.forEach([&](std::size_t i) { closure_.markScopeKey(names_[i]); });
}

std::vector<DesignStep> SchemaScope::derive(const LocalSet& x, std::size_t target) {
  prover_.reaches(seed(x), names_[target]);
  return prover_.derive(names_[target]);
}

NameList SchemaScope::ids(const LocalSet& x) const {
  NameList result;
  x.forEach([&](std::size_t i) { result.push_back(names_[i]); });
  // Places follow the order of the constructor's list, which need not ascend.
  std::sort(result.begin(), result.end());
  return result;
}

}  // namespace depkeep
