#include "preserve/EngineIndex.h"

#include <algorithm>
#include <limits>
#include <numeric>

#include "base/AdbException.h"
#include "base/DisjointSets.h"
#include "base/SpanLookup.h"
#include "problem/Decomposition.h"

namespace depkeep {

EngineIndex::EngineIndex(const Decomposition& decomposition, const Dependencies& dependencies)
    : dependencies_(dependencies),
      dependencyCount_(static_cast<std::size_t>(dependencies.count())),
      sharedNames_(decomposition.table() == dependencies.table()) {
  const NameTable& schemaNames = *decomposition.table();
  const NameTable& dependencyNames = *dependencies.table();
  nameCount_ = schemaNames.size();
  if (!sharedNames_) {
    fromDependencies_.resize(dependencyNames.size());
    for (Id id = 0; id < dependencyNames.size(); ++id) {
      const Id found = schemaNames.find(dependencyNames.name(id));
      fromDependencies_[id] = found != NameTable::kNoName ? found : static_cast<Id>(nameCount_++);
    }
  }
  schemas_.reserve(static_cast<std::size_t>(decomposition.count()));
  std::size_t memberships = 0;
  for (int j = 0; j < decomposition.count(); ++j) {
    schemas_.push_back(decomposition.ids(j));
    memberships += schemas_.back().size();
  }
  if (memberships >= std::numeric_limits<Id>::max())
    throw AdbException("PreservationEngine: problem too large");
  // A schema with the names of an earlier one gives a walk nothing the
  // first did not, and holds no dependency the first does not: it is left
  // out of the names' lists, so that no walk visits it (a problem whose
  // schema lines were each written twenty times visited each twenty
  // times, in plain runs twenty times as long).
  std::vector<std::uint32_t> all(schemas_.size());
  std::iota(all.begin(), all.end(), 0U);
  std::vector<bool> repeated(schemas_.size(), false);
  for (const Repeat& repeat : repeated_schemas(decomposition, all)) repeated[repeat.item] = true;
  schemasOf_ = IdLists::transposeOf(schemas_.size(), nameCount_, [&](std::size_t s) {
    return repeated[s] ? IdSpan{nullptr, nullptr} : schemas_[s];
  });
  if (sharedNames_) return;
  leftCopy_.begin.reserve(dependencyCount_ + 1);
  rightCopy_.begin.reserve(dependencyCount_ + 1);
  for (Id d = 0; d < dependencyCount_; ++d) {
    for (NameId id : dependencies.leftIds(static_cast<int>(d))) leftCopy_.push(engineId(id));
    leftCopy_.close();
    for (NameId id : dependencies.rightIds(static_cast<int>(d))) rightCopy_.push(engineId(id));
    rightCopy_.close();
  }
}

bool EngineIndex::someTargetOutOfReach(const std::vector<Id>& hard) const {
  // Z gains names only through schemas that it meets (or through what the
  // empty set implies, which this test leaves to the walks). Schemas that
  // share a name form one group, so Z never leaves X and the groups that X
  // meets: a target outside them is never reached.
  for (Id d = 0; d < dependencyCount_; ++d)
    if (left(d).empty()) return false;
  DisjointSets groups(schemas_.size());
  for (Id a = 0; a < nameCount_; ++a) {
    const IdSpan holders = schemasOf(a);
    for (Id s : holders) groups.merge(s, *holders.begin());
  }
  constexpr Id kNoGroup = std::numeric_limits<Id>::max();
  auto groupOf = [&](Id a) {
    const IdSpan holders = schemasOf(a);
    return holders.empty() ? kNoGroup : groups.find(*holders.begin());
  };
  std::vector<Id> met;  // the groups that X meets
  std::vector<std::uint32_t> sortedLeft, sortedMet;
  for (Id d : hard) {
    met.clear();
    const IdSpan leftSide = left(d);
    for (Id a : leftSide) met.push_back(groupOf(a));
    const SpanLookup inLeft(leftSide, sortedLeft);
    const SpanLookup meets({met.data(), met.data() + met.size()}, sortedMet);
    for (Id a : right(d)) {
      if (inLeft.has(a)) continue;
      const Id target = groupOf(a);
      if (target == kNoGroup || !meets.has(target)) return true;
    }
  }
  return false;
}

}  // namespace depkeep
