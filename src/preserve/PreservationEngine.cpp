#include "preserve/PreservationEngine.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "preserve/DerivationBuilder.h"
#include "preserve/EngineIndex.h"
#include "preserve/InsideOneSchema.h"
#include "preserve/LeftSides.h"
#include "preserve/LostClosures.h"
#include "preserve/NodeClosure.h"
#include "preserve/ZWalker.h"

namespace depkeep {

// The order of the members matters: inside_ is built from *index_, so index_ must be declared
// before it.
PreservationEngine::PreservationEngine(const Decomposition& decomposition,
                                       const Dependencies& dependencies, std::size_t memoAfter)
    : memoAfter_(memoAfter),
      index_(std::make_unique<const EngineIndex>(decomposition, dependencies)),
      inside_(std::make_unique<const InsideOneSchema>(*index_)) {}

// Defined here because the header only forward-declares the types that the unique_ptr members must
// delete.
PreservationEngine::~PreservationEngine() = default;

void PreservationEngine::prepareWalks() {
  if (walker_ != nullptr) return;
  closure_ = std::make_unique<NodeClosure>(*index_);
  walker_ = std::make_unique<ZWalker>(*index_, *closure_, memoAfter_);
}

template <typename Decide>
void PreservationEngine::walkSides(const std::vector<Id>& hard, Decide decide) {
  prepareWalks();
  walker_->indexSides(hard);
  const LeftSides& sides = *walker_->sides();
  std::vector<Id> members;
  for (Id h : sides.downstreamFirst(closure_->nodes())) {
    // The buffer is refilled for each side, so `decide` must not keep a reference to it.
    members.assign(sides.members(h).begin(), sides.members(h).end());
    if (!decide(h, members)) return;
  }
}

bool PreservationEngine::preservesAll() {
  std::vector<Id> hard;
  for (Id d = 0; d < index_->dependencyCount(); ++d)
    if (!inside_->inside(d)) hard.push_back(d);
  if (hard.empty()) return true;
  // One target out of reach is enough for a no, and asking here spares building the closure and
  // the walker.
  if (index_->someTargetOutOfReach(hard)) return false;
  prepareWalks();
  // These are handed over before the first walk, so that every walk can use them.
  for (Id d = 0; d < index_->dependencyCount(); ++d)
    if (inside_->inside(d)) walker_->prove(d);
  bool all = true;
  walkSides(hard, [&](Id side, const std::vector<Id>& members) {
    all = walker_->decideGroup(side, members);
    return all;
  });
  return all;
}

std::vector<DependencyAccount> PreservationEngine::accountForAll() {
  const std::size_t dependencyCount = index_->dependencyCount();
  std::vector<DependencyAccount> accounts(dependencyCount);
  std::vector<Id> hard;
  for (Id d = 0; d < dependencyCount; ++d) {
    const Id holder = inside_->holder(d);
    if (holder == InsideOneSchema::kNoSchema) {
      hard.push_back(d);
      continue;
    }
    accounts[d].preserved = true;
    if (holder != InsideOneSchema::kTrivially) accounts[d].heldBy = static_cast<int>(holder);
  }
  if (hard.empty()) return accounts;
  prepareWalks();
  for (Id d = 0; d < dependencyCount; ++d)
    if (inside_->inside(d)) walker_->prove(d);

  WalkLog log(index_->nameCount());
  DerivationBuilder derivations(*index_, closure_->nodes());
  std::vector<Id> left, targets;
  std::vector<std::pair<std::uint32_t, Id>> byCompletion;
  LostClosures lostClosures;
  // The steps that reached the bases of the last walks that used them,
  // the last used last: walks that take in one Z come close together.
  struct SidesSteps {
    Id side;
    ReplaySteps steps;
  };
  // Each indexes every name: as many as fit in 32 MiB, up to 64.
  const std::size_t stepsKept = std::clamp<std::size_t>(
      (std::size_t{32} << 20) / (sizeof(std::uint32_t) * (index_->nameCount() + 1)), 1, 64);
  std::vector<std::unique_ptr<SidesSteps>> baseSteps;
  walkSides(hard, [&](Id side, const std::vector<Id>& group) {
    left.assign(index_->left(group.front()).begin(), index_->left(group.front()).end());
    targets.clear();
    for (Id d : group)
      targets.insert(targets.end(), index_->right(d).begin(), index_->right(d).end());
    walker_->grow(side, left, targets, &log);
    // Where the walk took in a remembered Z whole and the derivations
    // cannot do without its steps, the steps that reached that Z give its
    // names, if it was remembered with them; where that is not enough, the
    // walk is made again taking in only Zs remembered with their steps, all
    // replayed but the base, and at last with the base replayed too (a
    // walk without a base always has its derivations).
    enum class Tried { kWalk, kBaseSteps, kAllButBase, kAll };
    Tried tried = Tried::kWalk;
    auto useBaseSteps = [&] {
      if (!log.hasBase() || log.baseSide() == LeftSides::kNoSide) return false;
      const Id base = log.baseSide();
      const auto cached = std::find_if(
          baseSteps.begin(), baseSteps.end(),
          [base](const std::unique_ptr<SidesSteps>& entry) { return entry->side == base; });
      std::unique_ptr<SidesSteps> entry;
      if (cached != baseSteps.end()) {
        entry = std::move(*cached);
        baseSteps.erase(cached);
      } else {
        entry = std::make_unique<SidesSteps>();
        entry->side = base;
        if (!walker_->replaySteps(base, entry->steps)) return false;
        if (baseSteps.size() == stepsKept) baseSteps.erase(baseSteps.begin());
      }
      baseSteps.push_back(std::move(entry));
      derivations.useBaseSteps(baseSteps.back()->steps);
      return true;
    };
    auto walkAgain = [&](ZWalker::Replay replay) {
      walker_->grow(side, left, targets, &log, replay);
      derivations.start(log, IdSpan{left.data(), left.data() + left.size()});
    };
    auto derive = [&](Id d, std::vector<ProofStep>& steps) {
      while (!derivations.derive(d, steps)) {
        if (tried == Tried::kWalk) {
          tried = Tried::kBaseSteps;
          if (useBaseSteps()) continue;
        }
        if (tried == Tried::kBaseSteps) {
          tried = Tried::kAllButBase;
          walkAgain(ZWalker::Replay::kAllButBase);
          useBaseSteps();
        } else if (tried == Tried::kAllButBase) {
          tried = Tried::kAll;
          walkAgain(ZWalker::Replay::kAll);
        } else {
          return;
        }
      }
    };

    // Members are derived in the order the walk completed them, so later
    // ones can cite earlier ones.
    byCompletion.clear();
    for (Id d : group) {
      std::uint32_t completed = 0;
      bool inZ = true;
      for (Id a : index_->right(d)) {
        if (!log.inZ(a)) {
          inZ = false;
          break;
        }
        if (log.stepOf(a) != WalkLog::kInLeft) completed = std::max(completed, log.stepOf(a) + 1);
      }
      byCompletion.emplace_back(inZ ? completed : WalkLog::kInLeft, d);
    }
    std::sort(byCompletion.begin(), byCompletion.end());
    std::shared_ptr<const LostClosure> closure;  // Z, for the lost ones
    derivations.start(log, IdSpan{left.data(), left.data() + left.size()});
    for (const auto& [completed, d] : byCompletion) {
      DependencyAccount& account = accounts[d];
      if (completed != WalkLog::kInLeft) {
        account.preserved = true;
        derive(d, account.steps);
        if (walker_->remembers(side)) {
          derivations.remember(side, d, account.steps);
          walker_->prove(d);
        } else {
          walker_->prove(d, reached_names(index_->left(d), account.steps));
        }
        continue;
      }
      if (!closure) closure = lostClosures.add(side, log);
      account.closure = closure;
      for (Id a : index_->right(d))
        if (!log.inZ(a)) account.missing.push_back(a);
    }
    return true;
  });
  return accounts;
}

bool PreservationEngine::preserves(int index) {
  const Id d = static_cast<Id>(index);
  if (inside_->inside(d)) return true;
  prepareWalks();
  if (walker_->sides() == nullptr) {
    // Once, so that what later questions ask can use what this one reached.
    std::vector<Id> hard;
    for (Id e = 0; e < index_->dependencyCount(); ++e)
      if (!inside_->inside(e)) hard.push_back(e);
    walker_->indexSides(hard);
  }
  // d is hard here, and every indexSides() call in this class passes all the hard dependencies, so
  // sideOf(d) is not kNoSide.
  return walker_->decideGroup(walker_->sides()->sideOf(d), {d});
}

}  // namespace depkeep
