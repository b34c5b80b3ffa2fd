#include "preserve/ZWalker.h"

#include <algorithm>

#include "base/RadixSort.h"
#include "preserve/ZWalk.h"

namespace depkeep {

ZWalker::ZWalker(const EngineIndex& index, NodeClosure& closure, std::size_t memoAfter)
    : index_(index),
      closure_(closure),
      memoAfter_(memoAfter),
      memoWeight_((index.nameCount() + 63) / 64),
      onePass_(index.schemasByName().items.size() + index.schemaCount() + index.nameCount() +
               index.dependencyCount()),
      proven_(index.dependencyCount(), 0),
      sets_(index.nameCount()),
      passed_(index.nameCount(), 0),
      inZAt_(index.nameCount(), 0),
      neededAt_(index.nameCount(), 0),
      takenAt_(index.nameCount(), 0),
      lateAt_(index.nameCount(), 0),
      reachableAt_(closure.nodeCount(), 0),
      queuedAt_(index.schemaCount(), 0),
      fullAt_(index.schemaCount(), 0),
      holdsTargetAt_(index.schemaCount(), 0),
      holdsKnownAt_(index.schemaCount(), 0),
      openTargetAt_(index.nameCount(), 0) {
  // Every walk would take them up, visit their schemas and count their
  // sides, for nothing: what a schema gives from them alone lies among
  // them. Walks hold them as a set that they share, without a step each.
  implied_.assign(index.nameCount(), 0);
  for (Id a : closure.impliedByNothing()) implied_[a] = 1;
  impliedSet_ = sets_.add(SharedBitSets::kEmpty, closure.impliedByNothing());
}

ZWalker::~ZWalker() = default;

void ZWalker::prove(Id d, std::vector<Id> reach) {
  proven_[d] = 1;
  if (reach.size() <= index_.left(d).size()) return;  // it adds nothing
  if (reach_.empty()) reach_.resize(proven_.size());
  reach_[d] = std::move(reach);
}

void ZWalker::indexSides(const std::vector<Id>& walked) {
  sides_ = std::make_unique<LeftSides>(index_, walked, implied_);
  zMemos_.clear();
  zMemos_.resize(sides_->count());
  zMemoBytes_ = 0;
  sideMetAt_.assign(sides_->count(), 0);
  replayedAt_.assign(sides_->count(), 0);
  sideMissing_.assign(sides_->count(), 0);
  const std::size_t hubNames = sides_->anyHub() ? index_.nameCount() : 0;
  hubTakenAt_.assign(hubNames, 0);
  waitingAt_.assign(hubNames, 0);
  hubCheckedAt_.assign(sides_->byCounters() ? sides_->count() : 0, 0);
  hubChecked_.assign(hubCheckedAt_.size(), 0);
  waiting_.assign(hubNames, {});
}

bool ZWalker::decideGroup(Id side, const std::vector<Id>& members) {
  groupLeft_.assign(index_.left(members.front()).begin(), index_.left(members.front()).end());
  groupTargets_.clear();
  for (Id d : members)
    groupTargets_.insert(groupTargets_.end(), index_.right(d).begin(), index_.right(d).end());
  if (!grow(side, groupLeft_, groupTargets_)) return false;
  for (Id d : members) proven_[d] = 1;
  return true;
}

bool ZWalker::grow(Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
                   WalkLog* log, Replay replay) {
  if (log != nullptr) logging_ = true;
  Id meeting = Walk::kNoName;
  bool reached;
  std::size_t lostSteps = 0;  // what the walk cost, if it lost a dependency
  unremembered_.clear();
  {
    Walk walk(*this, side, left, targets, log, replay);
    reached = walk.run();
    if (walk.lostSome()) lostSteps = walk.steps();
    if (walk.work() >= memoAfter_) meeting = walk.meetingName();
  }
  if (meeting != Walk::kNoName) rememberNameZ(meeting, log != nullptr);
  // A walk that lost a dependency ran to the fixpoint past every side it
  // met, and so would each later one that meets them: their Zs are made,
  // the last met first, so that each takes in the one met after it, for
  // at most twice the steps the walk took.
  std::size_t spent = 0;
  for (auto h = unremembered_.rbegin(); h != unremembered_.rend() && spent < 2 * lostSteps; ++h)
    spent += rememberSideZ(*h);
  return reached;
}

void ZWalker::Walk::start() {
  openTargets_.clear();  // none but run()'s
  distinctTargets_.clear();
  for (Id t : targets_) {
    if (w_.neededAt_[t] == epoch_) continue;
    w_.neededAt_[t] = epoch_;
    distinctTargets_.push_back(t);
  }
  remaining_ = distinctTargets_.size();
  for (Id t : distinctTargets_)
    if (implied(t)) --remaining_;
  z_.clear();
  late_.clear();
  queue_.clear();
  urgent_.clear();
  if (log_ != nullptr) {
    log_->restart();
    if (w_.impliedSet_ != SharedBitSets::kEmpty) log_->takeImplied(w_.sets_, w_.impliedSet_);
  }
  for (Id a : left_) addToZ(a);
  leftCount_ = z_.size();
}

std::unique_ptr<ZWalker::ZMemo> ZWalker::Walk::remembered() {
  start();
  return walk(true) == End::kFixpoint ? zMemo() : nullptr;
}

bool ZWalker::Walk::run() {
  start();
  // Z only gains names of schemas. A target written many times (the same
  // dependency, say) is looked at once.
  for (Id t : distinctTargets_)
    if (w_.inZAt_[t] != epoch_ && index_.schemasOf(t).empty() && !lose(t)) return false;

  // A target joins Z only through a schema that holds it, so such schemas
  // are visited first, as soon as Z meets them. Which schemas those are is
  // found as Z meets them: a target in many schemas, listed by every walk,
  // cost m walks that never meet them m times that many steps.
  openTargets_.clear();
  for (Id t : distinctTargets_)
    if (!inZ(t)) {
      openTargets_.push_back(t);
      w_.openTargetAt_[t] = epoch_;
    }
  const End end = walk(false);
  w_.walkWork_ += work_;
  if (end == End::kOutOfReach) return false;
  const bool settledByMemo = end == End::kReached && remaining_ > 0;
  if (settledByMemo) return true;
  rememberZ(end);
  return remaining_ == 0 && !lostOne_;
}

bool ZWalker::Walk::learnBound() {
  boundKnown_ = true;
  seeds_.clear();
  for (Id a : left_) seeds_.push_back(closure_.node(a));
  closure_.close(seeds_, {}, true);
  for (Id v : closure_.reachedNodes()) w_.reachableAt_[v] = epoch_;
  if (const NodeClosure::Memo* base = closure_.base())
    for (Id v = 0; v < closure_.nodeCount(); ++v)
      if (base->holds(v)) w_.reachableAt_[v] = epoch_;
  bool allInBound = true;
  for (Id t : distinctTargets_)
    if (!inBound(t) && !lose(t)) allInBound = false;
  return allInBound;
}

// Z holds left side h: what was remembered or proven from h applies. True
// when that settles every target.
bool ZWalker::Walk::takeSide(Id h, bool toFixpoint) {
  const ZMemo* memo = w_.zMemos_[h].get();
  if (memo != nullptr && mayTake(*memo)) return takeMemo(*memo, h, toFixpoint);
  if (memo == nullptr && log_ != nullptr && w_.sides_->reachable(h)) w_.unremembered_.push_back(h);
  // Without its Z, what the derivations from h reached is in Z too; a
  // logged walk takes it in a step that cites each derivation. A walk that
  // takes up every name of such a reach queues all their schemas, and where
  // reaches are long and most walks hold their sides, each walk would visit
  // most of the problem: those names are taken up last, and the schemas of
  // the targets that they meet are visited first.
  if (log_ != nullptr && !w_.reach_.empty()) {
    const bool late = mayAddLate(toFixpoint);
    bool added = false;
    for (Id d : w_.sides_->members(h)) {
      const std::vector<Id>& reach = w_.reach_[d];
      if (reach.empty()) continue;
      work_ += reach.size();
      log_->begin(ProofStep::Kind::kDerivation, d);
      for (Id b : reach) late ? addLate(b) : addToZ(b);
      log_->end();
      added = true;
    }
    if (late && added) enqueueTargetSchemasMet();
  }
  // Single-name left sides apply their proven dependencies as names join.
  for (Id d : w_.sides_->members(h)) {
    if (!w_.proven_[d] || index_.left(d).size() == 1) continue;
    work_ += index_.right(d).size();
    if (log_ != nullptr) log_->begin(ProofStep::Kind::kDependency, d);
    for (Id b : index_.right(d)) addToZ(b);
    if (log_ != nullptr) log_->end();
  }
  return false;
}

bool ZWalker::Walk::countSides(Id a, bool toFixpoint) {
  // Each of a side's names counts it down as it is taken up here (names
  // that came with a remembered Z do not, which only forgoes a shortcut).
  // A walk run on to its fixpoint to be remembered reaches the same Z
  // without them: where many sides share each name, counting them for
  // every name of every such walk was most of a run. Only where no walk is
  // logged, as what a walk costs decides what is remembered, and so the
  // derivations that cite it (and there the Zs it takes in save more).
  if (toFixpoint && !w_.logging_) return false;
  const LeftSides& sides = *w_.sides_;
  auto countDown = [&](Id h, Id counters) {
    if (w_.sideMetAt_[h] != epoch_) {
      w_.sideMetAt_[h] = epoch_;
      w_.sideMissing_[h] = counters - 1;
    } else {
      --w_.sideMissing_[h];
    }
    return w_.sideMissing_[h] == 0;
  };
  // Counting is work like any other: walks that count many sides are
  // costly, and worth remembering.
  if (!sides.byCounters()) {
    work_ += sides.sidesOf(a).size();
    for (Id h : sides.sidesOf(a))
      if (countDown(h, static_cast<Id>(sides.names(h).size())) && takeSide(h, toFixpoint))
        return true;
    return false;
  }
  // With hubs, a side is complete once its counters are in and its hubs
  // have been taken up; it waits on the first hub still missing.
  std::vector<Id>& complete = w_.completeSides_;
  complete.clear();
  if (sides.hub(a)) {
    w_.hubTakenAt_[a] = epoch_;
    if (w_.waitingAt_[a] == epoch_) {
      complete.swap(w_.waiting_[a]);
      sort_distinct_below(complete, sides.count());
    }
    w_.waitingAt_[a] = 0;
  }
  // The sides of a name are ascending, and so they are taken here: those
  // that waited for `a` merged with those it counts for.
  const std::size_t waited = complete.size();
  work_ += waited + sides.countedSidesOf(a).size();
  for (Id h : sides.countedSidesOf(a))
    if (countDown(h, sides.counterCount(h))) complete.push_back(h);
  if (waited > 0 && waited < complete.size())
    std::inplace_merge(complete.begin(), complete.begin() + static_cast<std::ptrdiff_t>(waited),
                       complete.end());
  for (Id h : complete) {
    // A side of many hubs waits on each in turn: its names are read from
    // where the last wait found one missing, not from the start each time.
    const IdSpan names = sides.names(h);
    const Id checked = w_.hubCheckedAt_[h] == epoch_ ? w_.hubChecked_[h] : 0;
    const auto missing = std::find_if(names.begin() + checked, names.end(), [&](Id b) {
      return sides.waitsOn(b) && w_.hubTakenAt_[b] != epoch_;
    });
    if (missing == names.end()) {
      if (takeSide(h, toFixpoint)) return true;
      continue;
    }
    w_.hubCheckedAt_[h] = epoch_;
    w_.hubChecked_[h] = static_cast<Id>(missing - names.begin());
    if (w_.waitingAt_[*missing] != epoch_) {
      w_.waitingAt_[*missing] = epoch_;
      w_.waiting_[*missing].clear();
    }
    w_.waiting_[*missing].push_back(h);
  }
  return false;
}

ZWalker::Walk::End ZWalker::Walk::walk(bool toFixpoint) {
  while (toFixpoint || remaining_ > 0 || lostOne_) {
    if (deferred_ != kNoName && urgentHead_ == urgent_.size()) enqueueDeferred();
    if (urgentHead_ == urgent_.size() && expanded_ < z_.size()) {
      // A new name of Z: its schemas are due for a visit (those of a late
      // name last), and what is remembered or proven from it applies.
      const Id a = z_[expanded_++];
      if (takeUp(a, toFixpoint, w_.lateAt_[a] == epoch_)) return End::kReached;
      continue;
    }
    Id s;
    if (urgentHead_ < urgent_.size()) {
      s = urgent_[urgentHead_++];
    } else if (queueHead_ < queue_.size()) {
      s = queue_[queueHead_++];
    } else if (lateHead_ < late_.size()) {
      const Id a = late_[lateHead_++];
      if (w_.lateAt_[a] != epoch_) continue;  // its remembered Z came in
      w_.lateAt_[a] = 0;
      takeUpSchemas(a, toFixpoint);
      continue;
    } else {
      return End::kFixpoint;
    }
    w_.queuedAt_[s] = 0;
    // Z gains (Z & R)+ & R; only the names R still lacks matter, so the
    // closure stops once it has reached them all.
    seeds_.clear();
    targetNodes_.clear();
    lacking_.clear();
    for (Id a : index_.schema(s)) {
      if (inZ(a)) {
        seeds_.push_back(closure_.node(a));
      } else if (inBound(a)) {
        lacking_.push_back(a);
        targetNodes_.push_back(closure_.node(a));
      }
    }
    work_ += 1 + index_.schema(s).size();
    if (lacking_.empty()) {
      w_.fullAt_[s] = epoch_;
      continue;
    }
    // Nothing the schema lacks lies downstream of Z's part of it (a long
    // chain below that part would be walked for each visit).
    if (closure_.outOfReach(seeds_, targetNodes_)) continue;
    // Nor does a name whose every giver needs a name that none gives and
    // Z's part lacks: looking for it, each visit along a chain of schemas
    // {Ai, Ai+1, Ci}, beside Ai E -> Ci with E in none, closed the chain's
    // tail.
    closure_.dropPinned(seeds_, targetNodes_, lacking_);
    if (lacking_.empty()) continue;
    if (std::all_of(lacking_.begin(), lacking_.end(), [&](Id a) { return givenInOneStep(a, s); })) {
      if (log_ != nullptr) log_->begin(ProofStep::Kind::kSchema, s);
      for (Id a : lacking_) addToZ(a);
      if (log_ != nullptr) log_->end();
      continue;
    }
    closure_.close(seeds_, targetNodes_, false);
    work_ += closure_.newlyReached();
    const bool exhausted = closure_.targetsLeft() > 0;
    const bool costly = closure_.reachedNodes().size() >= w_.memoAfter_;
    if (log_ != nullptr) log_->begin(ProofStep::Kind::kSchema, s);
    for (Id a : lacking_)
      if (closure_.reached(closure_.node(a))) addToZ(a);
    if (log_ != nullptr) log_->end();
    // A closure that ran to the end over many nodes is worth remembering;
    // one that went far, or looked at many dependencies (through a node
    // that stands for a large cycle), meets a node worth remembering.
    if (exhausted && costly) {
      closure_.remember(seeds_);
    } else if (closure_.newlyReached() >= w_.memoAfter_ ||
               closure_.newlyLookedAt() >= w_.memoAfter_) {
      closure_.rememberWidest();
    }
    // The bound costs a full closure: it is worth it once the closures
    // that ran to exhaustion, which it would have cut short, cost as much.
    // Run on to be remembered, the walk has every target, and the bound
    // would not pay.
    if (exhausted) {
      exhaustedWork_ += closure_.newlyReached();
      // Once closures that found nothing have cost as much as the graph,
      // ranking it pays: it rules such closures out at once.
      w_.exhaustedWork_ += closure_.newlyReached();
      if (w_.exhaustedWork_ > closure_.nodeCount() + index_.dependencyCount())
        closure_.rankByReach();
    }
    if (exhausted && !boundKnown_ && !toFixpoint && exhaustedWork_ >= w_.memoAfter_ &&
        !learnBound())
      return End::kOutOfReach;
  }
  return End::kReached;
}

bool ZWalker::Walk::takeUp(Id a, bool toFixpoint, bool late) {
  if (w_.takenAt_[a] == epoch_) {  // came with a remembered Z
    if (late) w_.lateAt_[a] = 0;
    return false;
  }
  w_.takenAt_[a] = epoch_;
  // With the remembered Z of `a` taken in, a's schemas and proven
  // dependencies give nothing beyond it: that Z is closed, and holds the
  // right side of each dependency of `a` preserved.
  bool tookMemo = false;
  if (!replayAll_) {
    const ZMemo* memo = w_.nameMemos_.empty() ? nullptr : w_.nameMemos_[a].get();
    if (memo != nullptr && mayTake(*memo)) {
      if (late) w_.lateAt_[a] = 0;
      if (takeMemo(*memo, LeftSides::kNoSide, toFixpoint)) return true;
      tookMemo = true;
    }
    if (memo == nullptr && w_.passed_[a] != 0 && meetingName_ == kNoName) meetingName_ = a;
    w_.passed_[a] = 1;
  }
  if (!tookMemo && !late) takeUpSchemas(a, toFixpoint);
  return w_.sides_ != nullptr && countSides(a, toFixpoint);
}

void ZWalker::Walk::takeUpSchemas(Id a, bool toFixpoint) {
  work_ += 1 + index_.schemasOf(a).size();
  enqueueSchemasOf(a, toFixpoint);
  for (Id d : closure_.singleLeft(a)) {
    if (!w_.proven_[d]) continue;
    if (log_ != nullptr) log_->begin(ProofStep::Kind::kDependency, d);
    for (Id b : index_.right(d)) addToZ(b);
    if (log_ != nullptr) log_->end();
  }
}

}  // namespace depkeep
