// How a walk picks the schemas it visits: those that hold a target first,
// as soon as Z meets them, and the many schemas of a name only after those.

#include <algorithm>

#include "preserve/ZWalk.h"

namespace depkeep {

// True only while the walk still has targets and at most 64 schemas hold one. Past the first test
// it also fills targetSchemas_, the list enqueueTargetSchemasMet reads.
bool ZWalker::Walk::mayAddLate(bool toFixpoint) {
  constexpr std::size_t kFewSchemas = 64;
  if (toFixpoint || remaining_ == 0) return false;
  listTargetSchemas();
  return targetSchemas_.size() <= kFewSchemas;
}

void ZWalker::Walk::enqueueTargetSchemasMet() {
  for (Id s : targetSchemas_) {
    const IdSpan names = index_.schema(s);
    // Each schema's full size is counted as work, even where the scan stops early or finds
    // nothing.
    work_ += names.size();
    if (std::any_of(names.begin(), names.end(), [&](Id a) { return inZ(a); })) enqueue(s);
  }
}

void ZWalker::Walk::enqueueSchemasOf(Id a, bool toFixpoint) {
  const IdSpan schemas = index_.schemasOf(a);
  constexpr std::size_t kMany = 64;
  if (!toFixpoint && schemas.size() > kMany) listTargetSchemas();
  // Deferring pays only when target schemas are few beside those of `a`: with 800 schemas, 99
  // target schemas defer the rest (792 < 800), while 100 queue them all.
  if (toFixpoint || schemas.size() <= kMany || targetSchemas_.size() * 8 >= schemas.size()) {
    for (Id s : schemas) enqueue(s);
    return;
  }
  // The same order as queuing them all: the lists are ascending.
  std::vector<Id>& holding = w_.targetSchemasOfName_;
  holding.clear();
  for (Id s : targetSchemas_)
    if (std::binary_search(schemas.begin(), schemas.end(), s)) holding.push_back(s);
  for (Id s : holding) enqueue(s);
  // Only one name can wait: enqueueDeferred must run before another is deferred, or the first
  // one's other schemas would never be queued from here.
  deferred_ = a;
}

void ZWalker::Walk::enqueueDeferred() {
  // The schemas that hold a target were queued when the name was deferred.
  for (Id s : index_.schemasOf(deferred_))
    if (!holdsTarget(s)) enqueue(s);
  deferred_ = kNoName;
}

// Answered once a walk for each schema: holdsKnownAt_ marks that the answer is known,
// holdsTargetAt_ that it is yes. It cannot go stale, as openTargets_ is fixed when the walk
// begins.
bool ZWalker::Walk::holdsTarget(Id s) {
  if (w_.holdsKnownAt_[s] == epoch_) return w_.holdsTargetAt_[s] == epoch_;
  w_.holdsKnownAt_[s] = epoch_;
  bool holds;
  constexpr std::size_t kFewTargets = 8;
  if (openTargets_.size() <= kFewTargets) {
    holds = std::any_of(openTargets_.begin(), openTargets_.end(), [&](Id t) {
      const IdSpan holders = index_.schemasOf(t);
      return std::binary_search(holders.begin(), holders.end(), s);
    });
  } else {
    const IdSpan names = index_.schema(s);
    holds = std::any_of(names.begin(), names.end(),
                        [&](Id a) { return w_.openTargetAt_[a] == epoch_; });
  }
  if (holds) w_.holdsTargetAt_[s] = epoch_;
  return holds;
}

void ZWalker::Walk::listTargetSchemas() {
  if (targetSchemasListed_) return;
  targetSchemasListed_ = true;
  targetSchemas_.clear();
  for (Id t : openTargets_)
    for (Id s : index_.schemasOf(t)) targetSchemas_.push_back(s);
  std::sort(targetSchemas_.begin(), targetSchemas_.end());
  targetSchemas_.erase(std::unique(targetSchemas_.begin(), targetSchemas_.end()),
                       targetSchemas_.end());
  // Fills in holdsTarget's answers, so enqueue sends these schemas to urgent_ without a search.
  for (Id s : targetSchemas_) {
    w_.holdsKnownAt_[s] = epoch_;
    w_.holdsTargetAt_[s] = epoch_;
  }
}

// False means only that no quick proof was found: a name with more than four givers is not looked
// into.
bool ZWalker::Walk::givenInOneStep(Id a, Id s) {
  // Built on first use and kept by the walker for later walks: for each name, the dependencies
  // with it on their right side.
  if (w_.givers_.count() != index_.nameCount())
    w_.givers_ = IdLists::transposeOf(index_.dependencyCount(), index_.nameCount(),
                                      [this](std::size_t d) { return index_.right(d); });
  constexpr std::size_t kFew = 4;
  const IdSpan givers = w_.givers_[a];
  if (givers.size() > kFew) return false;
  work_ += givers.size();
  return std::any_of(givers.begin(), givers.end(), [&](Id d) {
    const IdSpan left = index_.left(d);
    return std::all_of(left.begin(), left.end(), [&](Id b) {
      const IdSpan holders = index_.schemasOf(b);
      return inZ(b) && std::binary_search(holders.begin(), holders.end(), s);
    });
  });
}

}  // namespace depkeep
