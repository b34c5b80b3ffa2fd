// What later derivations cite instead of steps: the derivations from a
// remembered side, by the names they reached, and the rests of earlier
// derivations that stand on a few names.

#include <algorithm>
#include <utility>

#include "base/Epoch.h"
#include "preserve/DerivationBuilder.h"

namespace depkeep {

// Pairs of name and dependency are appended here unsorted, and reacher() sorts them in when it
// next looks. keepRests() reads a derivation twice: forward, where footingOf() gives what each
// step needs, then backward, to find what each tail of steps needs as a whole. Short tails go to
// rests_, their names to restFooting_, and restGiving() looks there for one that the current walk
// can already stand on. A step may itself cite a kept rest, so its footing is known only if that
// rest was stored before. Marks count only while they equal the current epoch, which spares
// clearing the arrays.
void DerivationBuilder::remember(std::uint32_t side, std::uint32_t dependency,
                                 const std::vector<ProofStep>& steps) {
  if (reachers_.size() <= side) reachers_.resize(side + 1);
  Reachers& reachers = reachers_[side];
  for (NameId a : reached_names(index_.left(dependency), steps))
    reachers.byName.emplace_back(a, dependency);
}

// Appends what the step needs to `footing`; on false nothing was appended. A schema step is judged
// by the names marked in inRestAt_, so the caller must have marked Z as it stood before this step.
bool DerivationBuilder::footingOf(const ProofStep& step, std::vector<NameId>& footing) {
  const auto c = static_cast<std::uint32_t>(step.index);
  if (step.kind == ProofStep::Kind::kSchema) {
    schemaFooting(
        c, [&](NameId a) { return inRestAt_[a] == restEpoch_ ? 0U : kNotHeld; }, footing);
    return true;
  }
  // With `from` 0 the whole derivation of c is cited, which needs all of c's left side.
  if (step.kind == ProofStep::Kind::kDependency || step.from == 0) {
    footing.insert(footing.end(), index_.left(c).begin(), index_.left(c).end());
    return true;
  }
  for (auto [rest, end] = restsOf(c); rest != end; ++rest) {
    if (rest->from != static_cast<std::uint32_t>(step.from)) continue;
    footing.insert(footing.end(), restFooting_.begin() + rest->footingBegin,
                   restFooting_.begin() + rest->footingEnd);
    return true;
  }
  return false;
}

// With B from A, then C from B, then E from C and D, the backward pass holds {C, D}, then {D, B},
// then {D, A}. The last two, if short enough, are kept with `from` 2 and 1.
void DerivationBuilder::keepRests(std::uint32_t dependency, const std::vector<ProofStep>& steps) {
  if (steps.size() < 3) return;
  // Forward: each step's footing, on Z as the derivation grows it.
  next_epoch(restEpoch_, inRestAt_, footingAt_);
  for (NameId a : index_.left(dependency)) inRestAt_[a] = restEpoch_;
  // Step k's footing is footings[footingStart[k], footingStart[k + 1]).
  std::vector<NameId>& footings = footings_;
  std::vector<std::uint32_t>& footingStart = footingStart_;
  footings.clear();
  footingStart.assign(1, 0);
  std::size_t known = 0;  // the steps from here on have known footings
  for (std::size_t k = 0; k < steps.size(); ++k) {
    if (!footingOf(steps[k], footings)) {
      // No rest can start at or before a step of unknown footing. Its empty range keeps
      // footingStart in line with the steps.
      known = k + 1;
      footings.resize(footingStart.back());
    }
    footingStart.push_back(static_cast<std::uint32_t>(footings.size()));
    // Marked only after the step's footing is taken, so that a step never stands on its own names.
    for (NameId a : steps[k].adds) inRestAt_[a] = restEpoch_;
  }
  // Backward: the rest from step k stands on the footing of step k, and on
  // what the rest from step k + 1 stands on that step k does not add.
  std::vector<Rest> rests;
  std::vector<NameId>& rest = rest_;
  std::vector<NameId>& next = nextRest_;
  rest.clear();
  for (std::size_t k = steps.size(); k-- > known;) {
    // Under the new epoch inRestAt_ marks what step k adds, no longer Z, and footingAt_ what
    // `next` already holds.
    const std::uint32_t epoch = next_epoch(restEpoch_, inRestAt_, footingAt_);
    for (NameId a : steps[k].adds) inRestAt_[a] = epoch;
    next.clear();
    for (NameId a : rest)
      if (inRestAt_[a] != epoch && footingAt_[a] != epoch) {
        footingAt_[a] = epoch;
        next.push_back(a);
      }
    for (std::uint32_t f = footingStart[k]; f < footingStart[k + 1]; ++f)
      if (const NameId a = footings[f]; footingAt_[a] != epoch) {
        footingAt_[a] = epoch;
        next.push_back(a);
      }
    rest.swap(next);
    if (rest.size() > 16 * kLongestFooting) break;
    // The last step alone is not kept as a rest.
    if (rest.size() <= kLongestFooting && k + 1 < steps.size()) {
      const auto begin = static_cast<std::uint32_t>(restFooting_.size());
      restFooting_.insert(restFooting_.end(), rest.begin(), rest.end());
      rests.push_back({static_cast<std::uint32_t>(k + 1), begin,
                       static_cast<std::uint32_t>(restFooting_.size())});
    }
  }
  if (rests.empty()) return;
  if (restsOf_.empty()) restsOf_.assign(index_.dependencyCount(), {0, 0});
  if (restsOf_[dependency].first == restsOf_[dependency].second) {
    const auto begin = static_cast<std::uint32_t>(rests_.size());
    rests_.insert(rests_.end(), rests.rbegin(), rests.rend());  // ascending `from`
    restsOf_[dependency] = {begin, static_cast<std::uint32_t>(rests_.size())};
  }
  if (adders_.empty()) adders_.assign(index_.nameCount(), {0, 0});
  // The first adder of a name stays. Steps count from 1 here, so 0 means none yet.
  for (std::size_t k = 0; k < steps.size(); ++k)
    for (NameId a : steps[k].adds)
      if (adders_[a].second == 0) adders_[a] = {dependency, static_cast<std::uint32_t>(k + 1)};
}

std::uint32_t DerivationBuilder::reacher(std::uint32_t side, NameId name) {
  if (side >= reachers_.size()) return kNone;
  std::vector<std::pair<NameId, std::uint32_t>>& byName = reachers_[side].byName;
  auto byNameOnly = [](const std::pair<NameId, std::uint32_t>& x,
                       const std::pair<NameId, std::uint32_t>& y) { return x.first < y.first; };
  // Those kept since the last look join the sorted ones behind them, so
  // that for each name the first kept stays, and no other.
  std::size_t& sorted = reachers_[side].sorted;
  if (sorted < byName.size()) {
    const auto middle = byName.begin() + static_cast<std::ptrdiff_t>(sorted);
    // Both the sort and the merge are stable: (5, d2) kept before (5, d7) stays in front, and
    // unique drops the latter.
    std::stable_sort(middle, byName.end(), byNameOnly);
    std::inplace_merge(byName.begin(), middle, byName.end(), byNameOnly);
    byName.erase(
        std::unique(byName.begin(), byName.end(),
                    [](const std::pair<NameId, std::uint32_t>& x,
                       const std::pair<NameId, std::uint32_t>& y) { return x.first == y.first; }),
        byName.end());
    sorted = byName.size();
  }
  const auto found = std::lower_bound(byName.begin(), byName.end(),
                                      std::pair<NameId, std::uint32_t>{name, 0}, byNameOnly);
  return found == byName.end() || found->first != name ? kNone : found->second;
}

const DerivationBuilder::Rest* DerivationBuilder::restGiving(NameId a, std::uint32_t dependency,
                                                             std::uint32_t s) const {
  if (adders_.empty()) return nullptr;
  const auto [by, addedAt] = adders_[a];
  if (addedAt == 0 || by == dependency) return nullptr;
  const WalkLog& log = *log_;
  for (auto [rest, end] = restsOf(by); rest != end; ++rest) {
    // Rests ascend by `from`, so none further on starts before the step that adds `a`. The first
    // one held is thus the longest.
    if (rest->from >= addedAt) break;
    bool held = true;
    for (std::uint32_t k = rest->footingBegin; k < rest->footingEnd && held; ++k) {
      const NameId f = restFooting_[k];
      // A name outside the left side must have been taken strictly before step s.
      held = inLeftAt_[f] == walkEpoch_ || (log.inZ(f) && log.stepOf(f) < s);
    }
    if (held) return rest;
  }
  return nullptr;
}

}  // namespace depkeep
