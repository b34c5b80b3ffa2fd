// What a closure engine knows without running a closure: the cycles of
// single-name left sides, whose names imply each other, and the ranks
// under which no name reaches one above it.

#include <algorithm>

#include "base/Epoch.h"
#include "base/IdLists.h"
#include "base/StrongComponents.h"
#include "design/Closure.h"

namespace depkeep {

void Closure::findComponents() {
  // Found when first needed: closures that only answer reaches() never
  // need them, and on a large problem they cost as much as ready().
  if (componentsFound_) return;
  componentsFound_ = true;
  IdLists edges;
  for (std::size_t a = 0; a < nameCount_; ++a) {
    const NameState& name = nameStates_[a];
    for (std::uint32_t w = name.watchBegin; w < name.watchEnd; ++w) {
      const std::uint32_t d = watchers_[w];
      if ((dependencies_[d].leftSize & ~kOff) == 1)  // switched off or not
        for (NameId b : rightIds(d)) edges.push(b);
    }
    edges.close();
  }
  const std::size_t count = strong_components(edges, component_);
  componentScope_.assign(count, 0);
  componentScopeAt_.assign(count, 0);
  componentSeedAt_.assign(count, 0);
}

template <typename Visit>
void Closure::forEachFirstOfCycle(const NameList& seed, Visit visit) {
  findComponents();
  const std::uint32_t epoch = next_epoch(seedEpoch_, componentSeedAt_);
  for (NameId a : seed) {
    const std::uint32_t c = component_[a];
    if (componentSeedAt_[c] == epoch) continue;
    componentSeedAt_[c] = epoch;
    visit(a, c);
  }
}

NameList Closure::onePerCycle(const NameList& seed) {
  work_ += seed.size();
  if (switchedOff_ != 0) return seed;
  NameList result;
  forEachFirstOfCycle(seed, [&](NameId a, std::uint32_t) { result.push_back(a); });
  return result;
}

bool Closure::onOneCycle(const NameList& names) {
  work_ += names.size();
  if (switchedOff_ != 0 || !emptyLeft_.empty() || names.size() < 2) return false;
  findComponents();
  const std::uint32_t c = component_[names.front()];
  return std::all_of(names.begin(), names.end(), [&](NameId a) { return component_[a] == c; });
}

bool Closure::cyclesCoverScope(const NameList& seed) {
  if (switchedOff_ != 0) return false;
  std::size_t covered = 0;
  forEachFirstOfCycle(seed, [&](NameId, std::uint32_t c) {
    if (componentScopeAt_[c] == scopeEpoch_) covered += componentScope_[c];
  });
  return covered == scopeSize_;
}

void Closure::searchedInVain(std::uint64_t since) {
  // Ranking costs a pass over the dependencies: it pays once searches
  // that found nothing have cost as much.
  fruitless_ += work_ - since;
  if (fruitless_ > nameCount_ + ids_.size()) rankByReach();
}

void Closure::rankByReach() {
  if (rankTried_) return;
  rankTried_ = true;
  if (!emptyLeft_.empty()) return;
  rank_ = rank_by_reach(
      nameCount_, count(),
      [this](std::size_t a) {
        const NameState& name = nameStates_[a];
        return IdSpan{watchers_.data() + name.watchBegin, watchers_.data() + name.watchEnd};
      },
      [this](std::size_t d) { return rightIds(d); });
}

bool Closure::outOfPinnedReach(const NameList& seed, NameId target) {
  if (freeGivers_[target] != 0 || holds(target)) return false;
  if (pinnedMet_.empty()) {
    pinnedMet_.assign(count(), 0);
    pinnedMetAt_.assign(count(), 0);
  }
  next_epoch(pinnedEpoch_, pinnedMetAt_);
  // A name twice in the seed counts twice: then a dependency may seem to
  // fire, and the closure decides.
  for (NameId a : seed) {
    if (derivable_[a]) continue;
    const NameState& name = nameStates_[a];
    work_ += name.watchEnd - name.watchBegin;
    for (std::uint32_t w = name.watchBegin; w < name.watchEnd; ++w) {
      const std::uint32_t d = watchers_[w];
      if ((dependencies_[d].leftSize & kOff) != 0) continue;
      if (pinnedMetAt_[d] != pinnedEpoch_) {
        pinnedMetAt_[d] = pinnedEpoch_;
        pinnedMet_[d] = 0;
      }
      if (++pinnedMet_[d] == pinnedLeft_[d]) return false;
    }
  }
  return true;
}

std::uint32_t Closure::topRank(const NameId* first, const NameId* last) const {
  std::uint32_t top = 0;
  for (const NameId* a = first; a != last; ++a) top = std::max(top, rank_[*a]);
  return top;
}

}  // namespace depkeep
