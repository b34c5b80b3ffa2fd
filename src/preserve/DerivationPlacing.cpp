// Where a derivation's steps come from beyond its walk's own, and where
// they go: the steps that reached the walk's base, for the base's names,
// and the order that puts every step after what it stands on.

#include <algorithm>
#include <tuple>

#include "base/Epoch.h"
#include "preserve/DerivationBuilder.h"

namespace depkeep {

void ReplaySteps::index(std::size_t nameCount) {
  firstSteps.assign(nameCount, kNone);
  std::uint32_t from = 0;
  for (std::uint32_t p = 0; p < steps.size(); ++p)
    for (; from < steps[p].namesEnd; ++from)
      if (firstSteps[names[from]] == kNone) firstSteps[names[from]] = p;
}

void DerivationBuilder::useBaseSteps(const ReplaySteps& steps) {
  baseSteps_ = &steps;
  // Marks of earlier derivations never match a later one's epoch.
  if (baseKeptAt_.size() < steps.steps.size()) baseKeptAt_.resize(steps.steps.size(), 0);
}

bool DerivationBuilder::keepBaseStep(std::uint32_t p, std::uint32_t epoch) {
  if (baseKeptAt_[p] == epoch) return false;
  baseKeptAt_[p] = epoch;
  const WalkLog& log = *log_;
  const ReplaySteps::Step& step = baseSteps_->steps[p];
  const auto footingBegin = static_cast<std::uint32_t>(standsOn_.size());
  // Where the base's walk took this step, Z held the names of the base
  // that came before it, and those this walk held before the base.
  const std::uint32_t base = log.baseStep();
  stepFooting(
      step.kind, step.index,
      [&](NameId b) {
        if (!log.inZ(b)) return kNotHeld;
        const std::uint32_t t = log.stepOf(b);
        if (t == WalkLog::kInLeft) return 0U;
        const std::uint32_t q = t == base ? baseSteps_->stepOf(b) : ReplaySteps::kNone;
        if (t > base || (t == base && (q == ReplaySteps::kNone || q >= p))) return kNotHeld;
        if (seenAt_[b] == epoch) return 1U;
        return t < base ? t + 2 : base + 2 + q;
      },
      standsOn_);
  baseKept_.push_back({p, footingBegin, static_cast<std::uint32_t>(standsOn_.size())});
  return true;
}

bool DerivationBuilder::placeInOrder(std::uint32_t epoch, std::vector<ProofStep>& steps) {
  const std::uint32_t waitEpoch = next_epoch(waitEpoch_, waitHeadAt_);
  waits_.clear();
  ready_.clear();
  // Each pending step waits for the names of its footing outside X, and
  // each name lists the steps that wait for it.
  for (std::uint32_t i = 0; i < pending_.size(); ++i) {
    Pending& p = pending_[i];
    p.waitingFor = 0;
    for (std::uint32_t k = p.footingBegin; k < p.footingEnd; ++k) {
      const NameId b = standsOn_[k];
      if (inLeftAt_[b] == walkEpoch_) continue;
      if (waitHeadAt_[b] != waitEpoch) {
        waitHeadAt_[b] = waitEpoch;
        waitHead_[b] = kNone;
      }
      waits_.push_back({i, waitHead_[b]});
      waitHead_[b] = static_cast<std::uint32_t>(waits_.size() - 1);
      ++p.waitingFor;
    }
    if (p.waitingFor == 0) ready_.push_back(i);
  }
  auto later = [&](std::uint32_t x, std::uint32_t y) {
    return std::tie(pending_[x].at, pending_[x].tie) > std::tie(pending_[y].at, pending_[y].tie);
  };
  std::make_heap(ready_.begin(), ready_.end(), later);
  std::size_t placed = 0;
  while (!ready_.empty()) {
    std::pop_heap(ready_.begin(), ready_.end(), later);
    const Pending& p = pending_[ready_.back()];
    ready_.pop_back();
    ++placed;
    ProofStep step{p.kind, static_cast<int>(p.index), {}, static_cast<int>(p.from)};
    for (std::uint32_t k = p.namesBegin; k < p.namesEnd; ++k) {
      const NameId a = pendingNames_[k];
      if (seenAt_[a] != epoch || inProofAt_[a] == epoch) continue;
      inProofAt_[a] = epoch;
      step.adds.push_back(a);
      if (waitHeadAt_[a] != waitEpoch) continue;
      for (std::uint32_t w = waitHead_[a]; w != kNone; w = waits_[w].second) {
        if (--pending_[waits_[w].first].waitingFor != 0) continue;
        ready_.push_back(waits_[w].first);
        std::push_heap(ready_.begin(), ready_.end(), later);
      }
    }
    if (!step.adds.empty()) steps.push_back(std::move(step));
  }
  // What is left waits in a circle: the walk's order cannot be kept.
  return placed == pending_.size();
}

}  // namespace depkeep
