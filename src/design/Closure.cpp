/*
 * Runs closures by counting down. Each dependency holds a count of left names still missing, and
 * when it reaches zero the dependency fires and queues its new right names. Dependencies are laid
 * out by add() and indexed once by ready(). After that every query goes through start(), which
 * opens a new epoch and queues the seed, and most then call run() with their own stopping test.
 * One set of stamps, causes and names_ serves all queries, so derive(), support() and holds()
 * describe only the latest closure and must be called before the next one.
 */
#include "design/Closure.h"

#include <algorithm>

#include "base/Epoch.h"
#include "base/IdLists.h"
#include "base/RadixSort.h"
#include "base/SpanLookup.h"
#include "problem/Dependencies.h"

namespace depkeep {

Closure::Closure(const Dependencies& dependencies, std::size_t nameCount) : Closure(nameCount) {
  for (int d = 0; d < dependencies.count(); ++d) {
    const IdSpan left = dependencies.leftIds(d), right = dependencies.rightIds(d);
    add(left.begin(), left.end(), right.begin(), right.end());
  }
  ready();
}

Closure::Closure(std::size_t nameCount)
    : nameCount_(nameCount), nameStates_(nameCount), needed_(nameCount, 0) {}

// Ids lie in one array, left side then right side. Since begin_ starts as {0}, adding {1,2} -> {3}
// first gives ids_ = 1,2,3, split_[0] = 2 and begin_[1] = 3, which is also where the next
// dependency starts.
void Closure::add(const NameId* leftFirst, const NameId* leftLast, const NameId* rightFirst,
                  const NameId* rightLast) {
  ids_.insert(ids_.end(), leftFirst, leftLast);
  split_.push_back(static_cast<std::uint32_t>(ids_.size()));
  ids_.insert(ids_.end(), rightFirst, rightLast);
  begin_.push_back(static_cast<std::uint32_t>(ids_.size()));
}

// Must follow the last add() and run once: the indexes are sized from the dependencies present
// now, and emptyLeft_ is appended to, not rebuilt.
void Closure::ready() {
  const std::size_t count = split_.size();
  dependencies_.assign(count, DependencyState{});
  derivable_.assign(nameCount_, false);
  std::vector<std::uint32_t> sorted;
  // A right name that is also on the left gains nothing from the dependency: {1,2} -> {2,3} makes
  // 3 derivable but not 2.
  for (std::size_t d = 0; d < count; ++d) {
    const SpanLookup inLeft(leftIds(d), sorted);
    for (NameId a : rightIds(d))
      if (!inLeft.has(a)) derivable_[a] = true;
  }
  freeGivers_.assign(nameCount_, 0);
  pinnedLeft_.assign(count, 0);
  for (std::size_t d = 0; d < count; ++d) {
    const IdSpan left = leftIds(d);
    pinnedLeft_[d] = static_cast<std::uint32_t>(
        std::count_if(left.begin(), left.end(), [&](NameId a) { return !derivable_[a]; }));
    if (pinnedLeft_[d] == 0)
      for (NameId a : rightIds(d)) ++freeGivers_[a];
  }
  // Counts go one slot up so that the running sum yields starts. With left sides {0,2} and {2}
  // over three names, the counts 0,1,0,2 become 0,1,1,3: name 0 owns slot 0, name 1 none, name 2
  // slots 1 and 2.
  std::vector<std::uint32_t> watchBegin(nameCount_ + 1, 0);
  for (std::size_t d = 0; d < count; ++d) {
    const IdSpan left = leftIds(d);
    DependencyState& state = dependencies_[d];
    state.leftSize = static_cast<std::uint32_t>(left.size());
    state.rightBegin = split_[d];
    state.rightEnd = begin_[d + 1];
    if (left.empty()) emptyLeft_.push_back(static_cast<std::uint32_t>(d));
    for (NameId a : left) ++watchBegin[a + 1];
  }
  for (std::size_t a = 0; a < nameCount_; ++a) {
    watchBegin[a + 1] += watchBegin[a];
    nameStates_[a].watchBegin = watchBegin[a];
  }
  watchers_.resize(watchBegin.back());
  // Filling moves each start forward to the end of its own range, which is why watchEnd can be
  // read from the same array afterwards.
  for (std::size_t d = 0; d < count; ++d)
    for (NameId a : leftIds(d)) watchers_[watchBegin[a]++] = static_cast<std::uint32_t>(d);
  for (std::size_t a = 0; a < nameCount_; ++a) nameStates_[a].watchEnd = watchBegin[a];
}

void Closure::nextEpoch() {
  if (++epoch_ != 0) return;
  // On wrap-around no old stamp may match again.
  for (NameState& name : nameStates_) name.reached = 0;
  for (DependencyState& dependency : dependencies_) dependency.counted = 0;
  // Zero is kept for "never stamped", so the live epoch must not be 0.
  epoch_ = 1;
}

// Opens a new epoch for its counters, so holds() no longer answers for the closure before.
// Switched-off dependencies are listed too, since kOff is not looked at.
std::vector<int> Closure::dependenciesWithin(const NameList& names) {
  // Counts each dependency's left names in the scope, as a closure would.
  nextEpoch();
  std::vector<int> within;
  for (std::uint32_t d : emptyLeft_) within.push_back(static_cast<int>(d));
  for (NameId a : names) {
    const NameState& name = nameStates_[a];
    for (std::uint32_t w = name.watchBegin; w < name.watchEnd; ++w) {
      const std::uint32_t d = watchers_[w];
      if (countDown(d)) within.push_back(static_cast<int>(d));
    }
  }
  sort_distinct_below(within, count());
  return within;
}

void Closure::setScope(const NameId* first, const NameId* last) {
  // Has to come before the loop, which looks up the component of each name.
  findComponents();
  if (++scopeEpoch_ == 0) {
    for (NameState& name : nameStates_) name.scope = 0;
    std::fill(componentScopeAt_.begin(), componentScopeAt_.end(), 0);
    scopeEpoch_ = 1;
  }
  forgetScopeKeys();
  scopeSize_ = 0;
  scopeUnderived_ = 0;
  scopeNames_.clear();
  for (const NameId* a = first; a != last; ++a) {
    // A repeated name is counted once: {4,4,7} gives a scope of size 2. coversScope() compares
    // exact counts, so a double count would make it miss a full cover.
    if (nameStates_[*a].scope == scopeEpoch_) continue;
    nameStates_[*a].scope = scopeEpoch_;
    scopeNames_.push_back(*a);
    ++scopeSize_;
    if (!derivable_[*a]) ++scopeUnderived_;
    const std::uint32_t c = component_[*a];
    // A component's count is zeroed when first met in this scope, which spares clearing the whole
    // array on each call.
    if (componentScopeAt_[c] != scopeEpoch_) {
      componentScopeAt_[c] = scopeEpoch_;
      componentScope_[c] = 0;
    }
    ++componentScope_[c];
  }
  scopeTopRankKnown_ = ranked();
  if (scopeTopRankKnown_)
    scopeTopRank_ = topRank(scopeNames_.data(), scopeNames_.data() + scopeNames_.size());
}

void Closure::markScopeKey(NameId a) {
  // Forgetting keys only clears the flag; the old stamps become stale here, at the first mark
  // after it. That is why reach() tests the flag as well as the epoch.
  if (!keysMarked_) {
    if (++keyEpoch_ == 0) {
      for (NameState& name : nameStates_) name.scopeKey = 0;
      keyEpoch_ = 1;
    }
    keysMarked_ = true;
  }
  nameStates_[a].scopeKey = keyEpoch_;
}

void Closure::forgetScopeKeys() { keysMarked_ = false; }

// The name stays in scopeNames_, so whoever walks that list must test inScope(). Marked keys stay
// valid, because a closure that holds the larger scope holds the smaller one too.
void Closure::dropFromScope(NameId a) {
  if (!inScope(a)) return;
  nameStates_[a].scope = 0;
  --scopeSize_;
  if (!derivable_[a]) --scopeUnderived_;
  --componentScope_[component_[a]];
  // The next highest rank is not known without a new scan, so the shortcut in coversScope() is
  // given up instead.
  if (scopeTopRankKnown_ && rank_[a] == scopeTopRank_) scopeTopRankKnown_ = false;
}

// Stamps the name as it is queued, not when it is taken up, so it enters names_ once. names_ is
// both the result and the work queue.
void Closure::reach(NameId a, int by) {
  NameState& name = nameStates_[a];
  name.reached = epoch_;
  name.cause = by;
  names_.push_back(a);
  if (name.scope == scopeEpoch_) ++scopeReached_;
  // Marks of keys forgotten may still carry the epoch.
  if (name.scopeKey == keyEpoch_ && keysMarked_) keyReached_ = true;
}

bool Closure::countDown(std::uint32_t d) {
  ++work_;
  DependencyState& state = dependencies_[d];
  if (state.counted != epoch_) {
    state.counted = epoch_;
    // The counter is reset at the first visit in an epoch. Masking kOff lets a switched-off
    // dependency count normally, so callers that fire must test the bit themselves.
    state.missing = state.leftSize & ~kOff;
  }
  return --state.missing == 0;
}

// Names already reached keep their first cause. Each cause therefore fired from names reached
// earlier, and following causes back always ends at the seed or at an empty left side.
void Closure::fire(std::uint32_t d) {
  DependencyState& state = dependencies_[d];
  state.firedAt = fired_++;
  // A long right side costs its length even when the closure stops early.
  work_ += state.rightEnd - state.rightBegin;
  for (std::uint32_t i = state.rightBegin; i < state.rightEnd; ++i) {
    const NameId b = ids_[i];
    if (nameStates_[b].reached != epoch_) reach(b, static_cast<int>(d));
  }
}

void Closure::start(const NameId* first, const NameId* last) {
  // A long seed costs its length even when the closure stops early.
  work_ += static_cast<std::uint64_t>(last - first);
  nextEpoch();
  names_.clear();
  queueHead_ = 0;
  scopeReached_ = 0;
  keyReached_ = false;
  fired_ = 0;
  // The seed is queued before anything fires; support() relies on its names coming first in
  // names_.
  for (const NameId* a = first; a != last; ++a)
    if (nameStates_[*a].reached != epoch_) reach(*a, -1);
  // No name is ever counted down for an empty left side, so these would not fire in run().
  for (std::uint32_t d : emptyLeft_)
    if ((dependencies_[d].leftSize & kOff) == 0) fire(d);
}

template <typename Stop>
void Closure::run(Stop stop, Toward toward, NameId target) {
  // A name on fewer left sides is taken up in full at once.
  constexpr std::uint32_t kMany = 64;
  // Without counting ahead, stop() is tested only between names. A return from inside the pass
  // leaves the name half taken up, so a stopped closure cannot be resumed.
  while (!stop() && queueHead_ < names_.size()) {
    const NameId a = names_[queueHead_++];
    const NameState& name = nameStates_[a];
    ++work_;
    const bool ahead = toward != Toward::kNothing && name.watchEnd - name.watchBegin >= kMany &&
                       countTowardFirst(a, toward, target);
    if (ahead && stop()) return;
    for (std::uint32_t w = name.watchBegin; w < name.watchEnd; ++w) {
      const std::uint32_t d = watchers_[w];
      // Counting the same name twice would fire a dependency too early: {a,x} -> {b} would go off
      // with x still missing.
      if (ahead && countedAheadAt_[d] == aheadEpoch_) continue;
      if (countDown(d) && (dependencies_[d].leftSize & kOff) == 0) {
        fire(d);
        if (ahead && stop()) return;
      }
    }
  }
}

bool Closure::countTowardFirst(NameId a, Toward toward, NameId target) {
  // Few names looked for, with few givers, against the many dependencies
  // of `a`: otherwise the pass in full costs no more.
  constexpr std::size_t kFewNames = 64;
  lookedFor_.clear();
  if (toward == Toward::kTarget) {
    if (nameStates_[target].reached != epoch_) lookedFor_.push_back(target);
  } else {
    for (NameId b : scopeNames_) {
      if (!inScope(b) || nameStates_[b].reached == epoch_) continue;
      // A 65th missing scope name ends the attempt before any counter is touched.
      if (lookedFor_.size() == kFewNames) return false;
      lookedFor_.push_back(b);
    }
  }
  work_ += lookedFor_.size();
  if (!giversListed_) {
    giversListed_ = true;
    givers_ =
        IdLists::transposeOf(count(), nameCount_, [this](std::size_t d) { return rightIds(d); });
    countedAheadAt_.assign(count(), 0);
  }
  const std::size_t many = nameStates_[a].watchEnd - nameStates_[a].watchBegin;
  std::size_t givers = 0;
  for (NameId b : lookedFor_) givers += givers_[b].size();
  // Ahead counting must be clearly cheaper than the full pass: a name with 64 dependencies allows
  // 16 givers (64 is not above 64), but 17 give 68 and are refused.
  if (givers * 4 > many) return false;
  next_epoch(aheadEpoch_, countedAheadAt_);
  for (NameId b : lookedFor_) {
    for (std::uint32_t d : givers_[b]) {
      ++work_;
      // A dependency that gives two of the names looked for turns up in both lists, yet may be
      // counted down only once for `a`.
      if (countedAheadAt_[d] == aheadEpoch_) continue;
      const IdSpan left = leftIds(d);
      if (std::find(left.begin(), left.end(), a) == left.end()) continue;
      // Counted now, as the pass over a's dependencies would count it.
      countedAheadAt_[d] = aheadEpoch_;
      if (countDown(d) && (dependencies_[d].leftSize & kOff) == 0) fire(d);
    }
  }
  return true;
}

// The returned reference is to names_, which the next closure overwrites.
const std::vector<NameId>& Closure::close(const NameId* first, const NameId* last) {
  start(first, last);
  run([] { return false; });
  return names_;
}

bool Closure::closeUntilScopeKey(const NameList& seed) {
  start(seed.data(), seed.data() + seed.size());
  run([&] { return keyReached_; });
  return keyReached_;
}

bool Closure::reaches(const NameList& seed, NameId target, bool byKey) {
  const std::uint64_t since = work_;
  // Started before the shortcuts below, so that even an early false leaves the engine describing
  // this seed. A target within the seed cannot rank above the seed's top, so the rank test does
  // not reject it.
  start(seed.data(), seed.data() + seed.size());
  if (ranked() && rank_[target] > topRank(seed.data(), seed.data() + seed.size())) return false;
  if (outOfPinnedReach(seed, target)) return false;
  // A key of the scope reached holds a target in the scope.
  auto found = [&] { return nameStates_[target].reached == epoch_ || (byKey && keyReached_); };
  run(found, Toward::kTarget, target);
  if (found()) return true;
  searchedInVain(since);
  return false;
}

const std::vector<NameId>& Closure::closeWithinScope(const NameList& seed) {
  const std::uint64_t since = work_;
  start(seed.data(), seed.data() + seed.size());
  // A small scope's names that rank above the seed are never reached.
  constexpr std::size_t kSmallScope = 64;
  // The count at which to stop: in a scope of 10 names with 3 ranked above the seed, the closure
  // ends at 7 rather than running on for names it cannot reach.
  std::size_t reachable = scopeSize_;
  if (ranked() && scopeSize_ <= kSmallScope) {
    const std::uint32_t top = topRank(seed.data(), seed.data() + seed.size());
    if (!scopeTopRankKnown_ || scopeTopRank_ > top)
      for (NameId a : scopeNames_)
        if (inScope(a) && rank_[a] > top) --reachable;
  }
  run([&] { return scopeReached_ == reachable; }, Toward::kScope);
  if (scopeReached_ < scopeSize_) searchedInVain(since);
  return names_;
}

// Names that no dependency derives enter a closure only through the seed. If the scope has 3 of
// them and the seed holds 2, it cannot cover.
bool Closure::mayCoverScope(const NameList& seed) const {
  // A name given twice would count twice, and then only the filter misses.
  const auto held = static_cast<std::size_t>(std::count_if(
      seed.begin(), seed.end(), [&](NameId a) { return inScope(a) && !derivable_[a]; }));
  return held >= scopeUnderived_;
}

bool Closure::coversScope(const NameList& seed) {
  start(seed.data(), seed.data() + seed.size());
  if (cyclesCoverScope(seed)) return true;
  if (scopeTopRankKnown_ && scopeTopRank_ > topRank(seed.data(), seed.data() + seed.size()))
    return false;
  const std::uint64_t since = work_;
  // An empty scope is covered at once, as both counts are 0. Reaching a marked key is enough
  // because that key's closure holds the scope.
  auto covered = [&] { return scopeReached_ == scopeSize_ || keyReached_; };
  run(covered, Toward::kScope);
  if (covered()) {
    if (seed.size() == 1) markScopeKey(seed.front());
    return true;
  }
  searchedInVain(since);
  return false;
}

bool Closure::impliesWithin(const NameList& names) {
  // Must be the full closure: stopping early could miss a dependency that fires later and gives
  // one of the names.
  close(names);
  // The seed is `names`: a name with no cause is one of them.
  std::vector<std::uint32_t> sorted;
  auto addsOne = [&](std::uint32_t d) {
    const SpanLookup inLeft(leftIds(d), sorted);
    for (NameId b : rightIds(d))
      if (nameStates_[b].cause < 0 && !inLeft.has(b)) return true;
    return false;
  };
  for (std::uint32_t d : emptyLeft_)
    if ((dependencies_[d].leftSize & kOff) == 0 && addsOne(d)) return true;
  // Each dependency that fired, once: through the first name of its left.
  for (NameId a : names_) {
    const NameState& name = nameStates_[a];
    for (std::uint32_t w = name.watchBegin; w < name.watchEnd; ++w) {
      ++work_;
      const std::uint32_t d = watchers_[w];
      const DependencyState& state = dependencies_[d];
      // A zero counter alone does not prove firing, since switched-off dependencies count down as
      // well. The epoch test comes first because a counter left from an older closure means
      // nothing.
      if (ids_[begin_[d]] == a && state.counted == epoch_ && state.missing == 0 &&
          (state.leftSize & kOff) == 0 && addsOne(d))
        return true;
    }
  }
  return false;
}

// Walks causes back from the target. Causes are not cleared between closures, so the target must
// be held by the last one. A dependency that added two needed names is listed twice here.
std::vector<std::uint32_t> Closure::markNeeded(NameId target) {
  next_epoch(neededEpoch_, needed_);
  std::vector<NameId> stack{target};
  needed_[target] = neededEpoch_;
  std::vector<std::uint32_t> steps;  // needed dependencies
  while (!stack.empty()) {
    const NameId a = stack.back();
    stack.pop_back();
    const int d = nameStates_[a].cause;
    if (d < 0) continue;
    steps.push_back(static_cast<std::uint32_t>(d));
    for (NameId b : leftIds(static_cast<std::size_t>(d)))
      if (needed_[b] != neededEpoch_) {
        needed_[b] = neededEpoch_;
        stack.push_back(b);
      }
  }
  return steps;
}

NameList Closure::support(NameId target) {
  markNeeded(target);
  NameList seeds;
  for (NameId a : names_) {
    if (nameStates_[a].cause >= 0) break;  // the seed comes first
    if (needed_[a] == neededEpoch_) seeds.push_back(a);
  }
  return seeds;
}

std::vector<DesignStep> Closure::derive(NameId target) {
  std::vector<std::uint32_t> steps = markNeeded(target);
  std::sort(steps.begin(), steps.end(), [&](std::uint32_t x, std::uint32_t y) {
    return dependencies_[x].firedAt < dependencies_[y].firedAt;
  });
  // Each fired dependency has its own firedAt, so only repeats of the same one compare equal;
  // sorting puts them side by side for unique().
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  std::vector<DesignStep> result;
  for (std::uint32_t d : steps) {
    DesignStep step{static_cast<int>(d), {}};
    // A right name that an earlier dependency had already added is left out, so each needed name
    // appears in the step that really introduced it.
    for (NameId b : rightIds(d))
      if (needed_[b] == neededEpoch_ && nameStates_[b].cause == static_cast<int>(d))
        step.adds.push_back(b);
    result.push_back(std::move(step));
  }
  return result;
}

}  // namespace depkeep
