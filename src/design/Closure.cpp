#include "design/Closure.h"

#include <algorithm>

#include "base/Epoch.h"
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
    : nameCount_(nameCount),
      reached_(nameCount, 0),
      cause_(nameCount, -1),
      needed_(nameCount, 0),
      scope_(nameCount, 0) {}

void Closure::add(const NameId* leftFirst, const NameId* leftLast, const NameId* rightFirst,
                  const NameId* rightLast) {
  ids_.insert(ids_.end(), leftFirst, leftLast);
  split_.push_back(static_cast<std::uint32_t>(ids_.size()));
  ids_.insert(ids_.end(), rightFirst, rightLast);
  begin_.push_back(static_cast<std::uint32_t>(ids_.size()));
}

void Closure::ready() {
  const std::size_t count = split_.size();
  leftSize_.resize(count);
  counted_.assign(count, 0);
  missing_.assign(count, 0);
  firedAt_.assign(count, 0);
  off_.assign(count, false);
  watchBegin_.assign(nameCount_ + 1, 0);
  derivable_.assign(nameCount_, false);
  for (std::size_t d = 0; d < count; ++d) {
    const IdSpan left = leftIds(d);
    for (NameId a : rightIds(d))
      if (std::find(left.begin(), left.end(), a) == left.end()) derivable_[a] = true;
  }
  for (std::size_t d = 0; d < count; ++d) {
    const IdSpan left = leftIds(d);
    leftSize_[d] = static_cast<std::uint32_t>(left.size());
    if (left.empty()) emptyLeft_.push_back(static_cast<std::uint32_t>(d));
    for (NameId a : left) ++watchBegin_[a + 1];
  }
  for (std::size_t a = 0; a < nameCount_; ++a) watchBegin_[a + 1] += watchBegin_[a];
  watchers_.resize(watchBegin_.back());
  std::vector<std::uint32_t> fill(watchBegin_.begin(), watchBegin_.end() - 1);
  for (std::size_t d = 0; d < count; ++d)
    for (NameId a : leftIds(d)) watchers_[fill[a]++] = static_cast<std::uint32_t>(d);
}

std::vector<int> Closure::dependenciesWithin(const NameList& names) {
  // Counts each dependency's left names in the scope, as a closure would.
  next_epoch(epoch_, reached_, counted_);
  std::vector<int> within;
  for (std::uint32_t d : emptyLeft_) within.push_back(static_cast<int>(d));
  for (NameId a : names) {
    for (std::uint32_t w = watchBegin_[a]; w < watchBegin_[a + 1]; ++w) {
      const std::uint32_t d = watchers_[w];
      if (countDown(d)) within.push_back(static_cast<int>(d));
    }
  }
  std::sort(within.begin(), within.end());
  return within;
}

void Closure::setScope(const NameId* first, const NameId* last) {
  next_epoch(scopeEpoch_, scope_);
  scopeSize_ = 0;
  for (const NameId* a = first; a != last; ++a)
    if (scope_[*a] != scopeEpoch_) {
      scope_[*a] = scopeEpoch_;
      ++scopeSize_;
    }
}

void Closure::reach(NameId a, int by) {
  reached_[a] = epoch_;
  cause_[a] = by;
  names_.push_back(a);
  if (scope_[a] == scopeEpoch_) ++scopeReached_;
}

bool Closure::countDown(std::uint32_t d) {
  ++work_;
  if (counted_[d] != epoch_) {
    counted_[d] = epoch_;
    missing_[d] = leftSize_[d];
  }
  return --missing_[d] == 0;
}

void Closure::fire(std::uint32_t d) {
  firedAt_[d] = fired_++;
  // A long right side costs its length even when the closure stops early.
  work_ += rightIds(d).size();
  for (NameId b : rightIds(d))
    if (reached_[b] != epoch_) reach(b, static_cast<int>(d));
}

void Closure::start(const NameId* first, const NameId* last) {
  // A long seed costs its length even when the closure stops early.
  work_ += static_cast<std::uint64_t>(last - first);
  next_epoch(epoch_, reached_, counted_);
  names_.clear();
  queueHead_ = 0;
  scopeReached_ = 0;
  fired_ = 0;
  for (const NameId* a = first; a != last; ++a)
    if (reached_[*a] != epoch_) reach(*a, -1);
  for (std::uint32_t d : emptyLeft_)
    if (!off_[d]) fire(d);
}

template <typename Stop>
void Closure::run(Stop stop) {
  while (!stop() && queueHead_ < names_.size()) {
    const NameId a = names_[queueHead_++];
    ++work_;
    for (std::uint32_t w = watchBegin_[a]; w < watchBegin_[a + 1]; ++w) {
      const std::uint32_t d = watchers_[w];
      if (countDown(d) && !off_[d]) fire(d);
    }
  }
}

const std::vector<NameId>& Closure::close(const NameId* first, const NameId* last) {
  start(first, last);
  run([] { return false; });
  return names_;
}

bool Closure::reaches(const NameList& seed, NameId target) {
  start(seed.data(), seed.data() + seed.size());
  run([&] { return reached_[target] == epoch_; });
  return reached_[target] == epoch_;
}

bool Closure::coversScope(const NameList& seed) {
  start(seed.data(), seed.data() + seed.size());
  run([&] { return scopeReached_ == scopeSize_; });
  return scopeReached_ == scopeSize_;
}

std::vector<std::uint32_t> Closure::markNeeded(NameId target) {
  next_epoch(neededEpoch_, needed_);
  std::vector<NameId> stack{target};
  needed_[target] = neededEpoch_;
  std::vector<std::uint32_t> steps;  // needed dependencies
  while (!stack.empty()) {
    const NameId a = stack.back();
    stack.pop_back();
    const int d = cause_[a];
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
    if (cause_[a] >= 0) break;  // the seed comes first
    if (needed_[a] == neededEpoch_) seeds.push_back(a);
  }
  return seeds;
}

std::vector<DesignStep> Closure::derive(NameId target) {
  std::vector<std::uint32_t> steps = markNeeded(target);
  std::sort(steps.begin(), steps.end(),
            [&](std::uint32_t x, std::uint32_t y) { return firedAt_[x] < firedAt_[y]; });
  steps.erase(std::unique(steps.begin(), steps.end()), steps.end());
  std::vector<DesignStep> result;
  for (std::uint32_t d : steps) {
    DesignStep step{static_cast<int>(d), {}};
    for (NameId b : rightIds(d))
      if (needed_[b] == neededEpoch_ && cause_[b] == static_cast<int>(d)) step.adds.push_back(b);
    result.push_back(std::move(step));
  }
  return result;
}

}  // namespace depkeep
