#include "lossless/PairwiseJoin.h"

#include <algorithm>

#include "problem/Decomposition.h"
#include "problem/NameTable.h"

namespace depkeep {

namespace {

// What the first visit of a schema may spend.
std::int64_t first_allowance(IdSpan schema) {
  return 2 * static_cast<std::int64_t>(schema.size()) + 32;
}

}  // namespace

PairwiseJoin::PairwiseJoin(const Decomposition& decomposition, const DependencyIndex& dependencies,
                           const std::vector<char>& inSchemas, std::size_t schemaNames)
    : decomposition_(decomposition),
      dependencies_(dependencies),
      schemaNames_(schemaNames),
      wideRights_(dependencies) {
  const std::size_t nameCount = inSchemas.size();
  const int schemas = decomposition.count();
  schemasOf_ =
      IdLists::transposeOf(static_cast<std::size_t>(schemas), nameCount,
                           [&](std::size_t j) { return decomposition.ids(static_cast<int>(j)); });

  inZAt_.assign(nameCount, 0);
  zOrigin_.assign(nameCount, kNone);
  agreeAt_.assign(nameCount, 0);
  agreeFiring_.assign(nameCount, kNone);
  otherAt_.assign(nameCount, 0);
  queuedAt_.assign(static_cast<std::size_t>(schemas), 0);
  allowanceAt_.assign(static_cast<std::size_t>(schemas), 0);
  allowance_.assign(static_cast<std::size_t>(schemas), 0);
  countedAt_.assign(dependencies.count(), 0);
  missing_.assign(dependencies.count(), 0);
}

template <typename Read>
void PairwiseJoin::forEachRightName(std::uint32_t dependency, std::uint32_t other, Read read) {
  const WideRights::Side* wide = wideRights_.of(dependency);
  if (wide == nullptr) {
    for (NameId id : dependencies_.right(dependency)) read(id);
    return;
  }
  for (NameId id : wide->watched) read(id);
  for (NameId id : decomposition_.ids(static_cast<int>(other)))
    if (dependencies_.watchers(id).empty() && wide->holds(id)) read(id);
}

std::int64_t PairwiseJoin::firingCost(std::uint32_t dependency, std::uint32_t other) {
  const WideRights::Side* wide = wideRights_.of(dependency);
  return static_cast<std::int64_t>(
      wide == nullptr ? dependencies_.right(dependency).size()
                      : wide->watched.size() + decomposition_.ids(static_cast<int>(other)).size());
}

bool PairwiseJoin::complete(int row, std::int64_t& budget, std::vector<ChaseStep>& steps) {
  const auto t = static_cast<std::uint32_t>(row);
  ++rowEpoch_;
  firings_.clear();
  names_.clear();
  needs_.clear();
  queue_.clear();
  zNames_.clear();
  for (NameId id : decomposition_.ids(row)) {
    inZAt_[id] = rowEpoch_;
    zOrigin_[id] = kNone;
  }
  if (decomposition_.ids(row).size() == schemaNames_) {
    steps.clear();
    return true;
  }
  for (NameId id : decomposition_.ids(row)) enqueueSchemasOf(id, t, t);
  // Rounds of visits: a visit that outgrows its schema's allowance is cut
  // off and tried again in the next round with twice the allowance, so
  // cheap visits that make progress come first and no visit costs more
  // than about four times its worth.
  deferred_.clear();
  for (std::size_t head = 0; budget > 0; ++head) {
    if (head == queue_.size()) {
      if (deferred_.empty()) break;
      queue_.swap(deferred_);
      deferred_.clear();
      head = 0;
    }
    const std::uint32_t other = queue_[head];
    if (allowanceAt_[other] != rowEpoch_) {
      allowanceAt_[other] = rowEpoch_;
      allowance_[other] = first_allowance(decomposition_.ids(static_cast<int>(other)));
    }
    const Visit outcome = visit(t, other, budget, allowance_[other]);
    if (outcome == Visit::kComplete) {
      steps = trace(t);
      return true;
    }
    if (outcome == Visit::kCutOff) {
      allowance_[other] *= 2;
      deferred_.push_back(other);
    } else {
      queuedAt_[other] = 0;
    }
  }
  return false;
}

void PairwiseJoin::enqueueSchemasOf(NameId name, std::uint32_t row, std::uint32_t skipped) {
  for (std::uint32_t j : schemasOf_[name]) {
    if (j == row || j == skipped || queuedAt_[j] == rowEpoch_) continue;
    queuedAt_[j] = rowEpoch_;
    queue_.push_back(j);
  }
}

PairwiseJoin::Visit PairwiseJoin::visit(std::uint32_t row, std::uint32_t other,
                                        std::int64_t& budget, std::int64_t allowance) {
  ++visitEpoch_;
  agreed_.clear();
  gained_.clear();
  targetsLeft_ = 0;
  const std::int64_t start = budget;
  const IdSpan schema = decomposition_.ids(static_cast<int>(other));
  budget -= static_cast<std::int64_t>(schema.size());
  for (NameId id : schema) {
    otherAt_[id] = visitEpoch_;
    if (inZAt_[id] != rowEpoch_) {
      ++targetsLeft_;
    } else {
      // Both rows are distinguished here.
      agreeAt_[id] = visitEpoch_;
      agreeFiring_[id] = kNone;
      agreed_.push_back(id);
    }
  }
  if (targetsLeft_ == 0 || agreed_.empty()) return Visit::kDone;
  bool cutOff = false;
  closedUpTo_ = 0;
  lazyNames_.clear();
  anyLazy_ = false;
  // A visit cut off before may close through the largest cycle instead,
  // which holds what the empty left sides give.
  const bool retried = allowance > first_allowance(schema);
  if (retried) fireEmptyLeftLazily(other, budget);
  if (!(retried && closesThroughCycle(schema, other, budget, allowance))) {
    fireDirect(schema, other, budget);
    cutOff = closes(other, budget, start, allowance);
    // The rows agree on what the empty left sides give, too; but where
    // many give names, firing them all in every visit cost the square of
    // the problem in time and memory, though most visits gain the names
    // they lack without them. So a visit fires them only when it did not.
    if (!cutOff && targetsLeft_ > 0 && !retried && !dependencies_.emptyLeft().empty()) {
      fireEmptyLeftLazily(other, budget);
      cutOff = closes(other, budget, start, allowance);
    }
  }
  // Another visit of `other` could only repeat this one, until Z gains
  // another of its names through some other schema.
  for (NameId id : gained_) enqueueSchemasOf(id, row, other);
  if (zNames_.size() + decomposition_.ids(static_cast<int>(row)).size() == schemaNames_)
    return Visit::kComplete;
  return cutOff && targetsLeft_ > 0 ? Visit::kCutOff : Visit::kDone;
}

void PairwiseJoin::fireEmptyLeftLazily(std::uint32_t other, std::int64_t& budget) {
  if (lazyBegin_.empty()) {
    lazyBegin_.assign(dependencies_.count(), 0);
    lazyEnd_.assign(dependencies_.count(), 0);
  }
  for (std::uint32_t d : dependencies_.emptyLeft()) {
    budget -= firingCost(d, other) + 1;
    bool gives = false;
    forEachRightName(d, other, [&](NameId id) {
      gives = gives || (otherAt_[id] == visitEpoch_ && inZAt_[id] != rowEpoch_);
    });
    if (gives) {
      fire(d, other);  // a name Z gains needs its record
      continue;
    }
    const auto begin = static_cast<std::uint32_t>(lazyNames_.size());
    forEachRightName(d, other, [&](NameId id) {
      if (agreeAt_[id] == visitEpoch_) return;
      agreeAt_[id] = visitEpoch_;
      agreeFiring_[id] = kLazy | d;
      agreed_.push_back(id);
      lazyNames_.push_back(id);
    });
    if (lazyNames_.size() == begin) continue;
    lazyBegin_[d] = begin;
    lazyEnd_[d] = static_cast<std::uint32_t>(lazyNames_.size());
    anyLazy_ = true;
  }
}

void PairwiseJoin::recordLazy(std::uint32_t dependency, std::uint32_t other) {
  const auto firing = static_cast<std::uint32_t>(firings_.size());
  const auto namesBegin = static_cast<std::uint32_t>(names_.size());
  for (std::uint32_t k = lazyBegin_[dependency]; k < lazyEnd_[dependency]; ++k) {
    names_.push_back(lazyNames_[k]);
    agreeFiring_[lazyNames_[k]] = firing;
  }
  const auto needs = static_cast<std::uint32_t>(needs_.size());
  firings_.push_back(
      {dependency, other, namesBegin, static_cast<std::uint32_t>(names_.size()), needs, needs});
}

bool PairwiseJoin::closes(std::uint32_t other, std::int64_t& budget, std::int64_t start,
                          std::int64_t allowance) {
  bool cutOff = false;
  for (; closedUpTo_ < agreed_.size() && targetsLeft_ > 0; ++closedUpTo_) {
    if (start - budget > allowance) {
      cutOff = true;
      break;
    }
    const IdSpan watchers = dependencies_.watchers(agreed_[closedUpTo_]);
    budget -= static_cast<std::int64_t>(watchers.size()) + 1;
    for (std::uint32_t d : watchers) {
      if (countedAt_[d] != visitEpoch_) {
        countedAt_[d] = visitEpoch_;
        missing_[d] = static_cast<std::uint32_t>(dependencies_.left(d).size());
      }
      if (--missing_[d] == 0) {
        budget -= firingCost(d, other);
        fire(d, other);
      }
      if (targetsLeft_ == 0) break;
    }
  }
  return cutOff;
}

bool PairwiseJoin::closesThroughCycle(IdSpan schema, std::uint32_t other, std::int64_t& budget,
                                      std::int64_t allowance) {
  if (!cycleTried_) {
    cycleTried_ = true;
    constexpr std::size_t kFewestOnCycle = 16;
    cycle_ = CycleClosure::largest(dependencies_, inZAt_.size(), kFewestOnCycle);
    if (cycle_ != nullptr) budget -= static_cast<std::int64_t>(cycle_->work());
  }
  if (cycle_ == nullptr) return false;
  // When the rows agree on names that the cycle's closure holds, one of
  // them on the cycle, they come to agree on that closure and on no more.
  budget -= static_cast<std::int64_t>(agreed_.size());
  NameId entry = NameTable::kNoName;
  for (NameId id : agreed_) {
    if (!cycle_->holds(id)) return false;
    if (cycle_->onCycle(id) &&
        (entry == NameTable::kNoName || cycle_->distance(id) < cycle_->distance(entry)))
      entry = id;
  }
  if (entry == NameTable::kNoName || cycle_->distance(entry) > allowance) return false;
  // Nothing fires until the firings needed are known: where they cost more
  // than a closure may spend, the closure is tried instead.
  cycle_->clear();
  chosen_.clear();
  const auto most = static_cast<std::size_t>(allowance - cycle_->distance(entry));
  bool withinAllowance = true;
  for (NameId id : schema)
    if (withinAllowance && inZAt_[id] != rowEpoch_ && cycle_->holds(id))
      withinAllowance = cycle_->addNeeds(id, chosen_, most);
  budget -= static_cast<std::int64_t>(cycle_->distance(entry) + chosen_.size());
  if (!withinAllowance) return false;
  // The way to the root, then what the root's closure needs for the
  // schema's names, in the order the root's closure fired them.
  for (NameId a = entry; a != cycle_->root();) {
    const std::uint32_t d = cycle_->towardRoot(a);
    fire(d, other);
    const IdSpan right = dependencies_.right(d);
    a = *std::find_if(right.begin(), right.end(), [&](NameId b) {
      return cycle_->onCycle(b) && cycle_->distance(b) + 1 == cycle_->distance(a);
    });
  }
  std::sort(chosen_.begin(), chosen_.end());
  // Each fires only where the rows agree on its left side, which the
  // firings before it give: no step is written that the rows do not allow.
  for (std::uint32_t f : chosen_) {
    const std::uint32_t d = cycle_->dependencyOf(f);
    const IdSpan left = dependencies_.left(d);
    if (std::all_of(left.begin(), left.end(), [&](NameId a) { return agreeAt_[a] == visitEpoch_; }))
      fire(d, other);
  }
  return true;
}

void PairwiseJoin::fireDirect(IdSpan schema, std::uint32_t other, std::int64_t& budget) {
  // A name given by few dependencies is checked directly.
  constexpr std::size_t kGiversTried = 16;
  // A single pass: a name whose giver becomes ready only through a later firing here is left to
  // the countdown in visit().
  for (NameId id : schema) {
    if (targetsLeft_ == 0) return;
    if (inZAt_[id] == rowEpoch_) continue;
    const IdSpan givers = dependencies_.givers(id);
    // With 17 givers or more, checking each left side could cost more than it saves, so the
    // countdown handles the name.
    if (givers.size() > kGiversTried) continue;
    for (std::uint32_t d : givers) {
      const IdSpan left = dependencies_.left(d);
      budget -= static_cast<std::int64_t>(left.size()) + 1;
      if (std::all_of(left.begin(), left.end(),
                      [&](NameId a) { return agreeAt_[a] == visitEpoch_; })) {
        fire(d, other);
        break;
      }
    }
  }
}

void PairwiseJoin::fire(std::uint32_t dependency, std::uint32_t other) {
  bool agreed = true;
  forEachRightName(dependency, other,
                   [&](NameId id) { agreed = agreed && agreeAt_[id] == visitEpoch_; });
  if (agreed) return;
  // The empty left sides fired without a record get theirs before the
  // first firing that needs them.
  if (anyLazy_)
    for (NameId id : dependencies_.left(dependency))
      if (agreeFiring_[id] != kNone && (agreeFiring_[id] & kLazy) != 0)
        recordLazy(agreeFiring_[id] & ~kLazy, other);
  const auto firing = static_cast<std::uint32_t>(firings_.size());
  const auto needsBegin = static_cast<std::uint32_t>(needs_.size());
  for (NameId id : dependencies_.left(dependency)) {
    // A name where both rows started out distinguished needs what made
    // this row distinguished there (nothing for its own schema's names).
    const std::uint32_t source = agreeFiring_[id] != kNone ? agreeFiring_[id] : zOrigin_[id];
    if (source != kNone) needs_.push_back(source);
  }
  const auto namesBegin = static_cast<std::uint32_t>(names_.size());
  forEachRightName(dependency, other, [&](NameId id) {
    if (agreeAt_[id] == visitEpoch_) return;
    agreeAt_[id] = visitEpoch_;
    agreeFiring_[id] = firing;
    agreed_.push_back(id);
    names_.push_back(id);
    if (otherAt_[id] == visitEpoch_ && inZAt_[id] != rowEpoch_) {
      inZAt_[id] = rowEpoch_;
      zOrigin_[id] = firing;
      zNames_.push_back(id);
      gained_.push_back(id);
      --targetsLeft_;
    }
  });
  firings_.push_back({dependency, other, namesBegin, static_cast<std::uint32_t>(names_.size()),
                      needsBegin, static_cast<std::uint32_t>(needs_.size())});
}

// Starts from the firings that gave the row its names and follows their needs back, marking each
// firing once.
std::vector<ChaseStep> PairwiseJoin::trace(std::uint32_t row) const {
  std::vector<char> needed(firings_.size(), 0);
  std::vector<std::uint32_t> work;
  auto need = [&](std::uint32_t firing) {
    if (!needed[firing]) {
      needed[firing] = 1;
      work.push_back(firing);
    }
  };
  for (NameId id : zNames_) need(zOrigin_[id]);
  while (!work.empty()) {
    const Firing& firing = firings_[work.back()];
    work.pop_back();
    for (std::uint32_t k = firing.needsBegin; k < firing.needsEnd; ++k) need(needs_[k]);
  }
  std::vector<ChaseStep> steps;
  // Needs point only to earlier firings, so log order is a valid chase order: if firing 5 needs
  // firing 2, step 2 comes out first.
  for (std::size_t f = 0; f < firings_.size(); ++f) {
    if (!needed[f]) continue;
    const Firing& firing = firings_[f];
    ChaseStep step;
    step.dependency = static_cast<int>(firing.dependency);
    step.rows[0] = static_cast<int>(row);
    step.rows[1] = static_cast<int>(firing.other);
    step.names.assign(names_.begin() + firing.namesBegin, names_.begin() + firing.namesEnd);
    steps.push_back(std::move(step));
  }
  return steps;
}

}  // namespace depkeep
