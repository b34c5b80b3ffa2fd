// What walks remember, and how a walk takes in what was remembered.

#include "preserve/ZWalk.h"

namespace depkeep {

// Running walks on to remember their Z starts only while remembering has
// cost under what the walks cost (a quarter, for logged walks), and a pass
// over the problem: the first run on, from the far end of a long path, may
// visit every schema, and the Zs of the walks after it, which take it in,
// are then cheap to run on to. So remembering costs little more than one
// run beyond what it may save. Where most Zs reach one giant set, the more
// are remembered the sooner each walk meets one; a logged walk's memo also
// keeps the steps that later walks replay, and pays less.
bool ZWalker::mayRemember(bool logged) const {
  const std::size_t earned = logged ? walkWork_ / 4 : walkWork_ + savedWork_;
  return memoWork_ < earned + memoAfter_ * 1024 + onePass_;
}

// Like the Z of a side, the Z of a name costs one walk to the fixpoint.
void ZWalker::rememberNameZ(Id a, bool logged) {
  if (!mayRemember(logged) || memoBytes() >= kMemoBudget) return;
  if (!nameMemos_.empty() && nameMemos_[a] != nullptr) return;
  const std::vector<Id> left{a}, targets;
  Walk walk(*this, LeftSides::kNoSide, left, targets, nullptr, Replay::kNone);
  std::unique_ptr<ZMemo> memo = walk.remembered();
  memoWork_ += walk.work();
  // A Z that cost little to reach saves little.
  if (memo == nullptr || walk.work() < memoAfter_) return;
  if (nameMemos_.empty()) nameMemos_.resize(index_.nameCount());
  nameMemos_[a] = std::move(memo);
}

std::size_t ZWalker::rememberSideZ(Id h) {
  if (zMemos_[h] != nullptr || memoBytes() >= kMemoBudget) return 0;
  sideLeft_.assign(sides_->names(h).begin(), sides_->names(h).end());
  const std::vector<Id> targets;
  Walk walk(*this, h, sideLeft_, targets, nullptr, Replay::kNone);
  std::unique_ptr<ZMemo> memo = walk.remembered();
  memoWork_ += walk.work();
  if (memo != nullptr) zMemos_[h] = std::move(memo);
  return walk.steps();
}

// Takes in Z(h), the remembered Z of another left side h that Z now holds:
// it lies in the fixpoint, and no schema adds to it alone, so its names
// need no visits of their own. Only the schemas of names the memo lacks,
// already visited, may now give more.
void ZWalker::Walk::takeIn(Id side, const ZMemo& memo) {
  if (log_ == nullptr) w_.savedWork_ += memo.cost;
  work_ += memo.listed + w_.memoWeight_;
  weighed_ += memo.listed + w_.memoWeight_;
  // The Z of a side that adds nothing to the base and Z leaves every
  // visit as it was: the name that completed the side had its schemas
  // queued (the Z of a name stands for them, and they must be visited
  // again). Where most Zs are alike, walks take in thousands such, and
  // looking over Z for each was most of the run. (Without a base, Z is
  // what the walk took up itself, and is looked over.)
  if (log_ == nullptr && side != LeftSides::kNoSide && base_ != nullptr && !addsToZ(memo)) return;
  for (Id a : z_)
    if (w_.takenAt_[a] == epoch_ && !holds(memo, a))
      for (Id s : index_.schemasOf(a)) enqueue(s);
  if (base_ == nullptr && (!replayAll_ || (sideBase_ && side != LeftSides::kNoSide))) {
    base_ = &memo;
    if (log_ != nullptr) {
      const std::size_t first = log_->steps().size();
      log_->takeBase(w_.sets_, memo.set, side);
      takenIn_.push_back({first, first + 1, side});
    }
    for (Id t : distinctTargets_)
      if (w_.neededAt_[t] == epoch_ && w_.inZAt_[t] != epoch_ && !implied(t) && holds(*base_, t))
        --remaining_;
    return;
  }
  bool addsSome = base_ == nullptr;
  if (base_ != nullptr)
    w_.sets_.forEachNotIn(base_->set, memo.set, [this, &addsSome](std::size_t a) {
      if (!inZ(static_cast<Id>(a))) addsSome = true;
      for (Id s : index_.schemasOf(static_cast<Id>(a))) enqueue(s);
    });
  if (log_ == nullptr) {
    // The base's names are in Z already: where most Zs reach one giant
    // set, each walk takes in many Zs that hold it, and visiting all their
    // names was most of the run.
    auto takeName = [this](std::size_t a) { take(static_cast<Id>(a)); };
    if (base_ != nullptr) {
      w_.sets_.forEachNotIn(memo.set, base_->set, takeName);
    } else {
      w_.sets_.forEach(memo.set, takeName);
    }
    return;
  }
  // A logged walk replays the steps that reached it, each still valid on
  // the larger Z, marked with the side so that derivations can cite it.
  // Where Z holds it all, every step would add nothing, and be dropped.
  const std::size_t first = log_->steps().size();
  if (addsSome) {
    replay(side, side);
  } else {
    w_.replayedAt_[side] = epoch_;
  }
  takenIn_.push_back({first, log_->steps().size(), side});
}

bool ZWalker::Walk::addsToZ(const ZMemo& memo) const {
  bool adds = false;
  w_.sets_.forEachNotIn(memo.set, base_->set,
                        [this, &adds](std::size_t a) { adds = adds || !inZ(static_cast<Id>(a)); });
  return adds;
}

template <typename Visit>
void ZWalker::forEachReplayed(Id side, std::vector<std::uint32_t>& seen, std::uint32_t mark,
                              Visit& visit) const {
  if (seen[side] == mark) return;
  seen[side] = mark;
  const ZMemo& memo = *zMemos_[side];
  Id from = 0;
  for (const ZMemo::Step& step : memo.steps) {
    if (step.takenIn) {
      forEachReplayed(step.index, seen, mark, visit);
      continue;
    }
    visit(step, memo.names.data() + from, memo.names.data() + step.namesEnd);
    from = step.namesEnd;
  }
}

// Replays the steps of the remembered Z of `side`, those of the Zs it took
// in included, each once a walk.
void ZWalker::Walk::replay(Id side, Id tag) {
  auto takeStep = [&](const ZMemo::Step& step, const Id* first, const Id* last) {
    log_->begin(step.kind, step.index, tag);
    for (; first != last; ++first) take(*first);
    log_->end();
  };
  w_.forEachReplayed(side, w_.replayedAt_, epoch_, takeStep);
}

bool ZWalker::replaySteps(Id side, ReplaySteps& into) {
  into.steps.clear();
  into.names.clear();
  if (side >= zMemos_.size() || zMemos_[side] == nullptr || !zMemos_[side]->logged) return false;
  if (listedAt_.size() < zMemos_.size()) listedAt_.assign(zMemos_.size(), 0);
  auto list = [&](const ZMemo::Step& step, const Id* first, const Id* last) {
    into.names.insert(into.names.end(), first, last);
    into.steps.push_back({step.kind, step.index, static_cast<std::uint32_t>(into.names.size())});
  };
  const std::uint32_t epoch = next_epoch(listEpoch_, listedAt_);
  forEachReplayed(side, listedAt_, epoch, list);
  into.index(index_.nameCount());
  return true;
}

// Takes in a remembered Z that Z now holds, of side `side` or of a name
// (LeftSides::kNoSide). True when that settles every target (only without
// a log, and only while the walk still has targets to reach).
bool ZWalker::Walk::takeMemo(const ZMemo& memo, Id side, bool toFixpoint) {
  if (log_ == nullptr && !toFixpoint && !worthRemembering()) {
    std::size_t held = 0;
    for (Id t : distinctTargets_)
      if (!inZ(t) && holds(memo, t)) ++held;
    if (held == remaining_) {
      w_.savedWork_ += memo.cost;
      return true;
    }
  }
  takeIn(side, memo);
  return false;
}

// Z as a memo, without the steps that reached it: the base's set with the
// names the walk took up itself.
std::unique_ptr<ZWalker::ZMemo> ZWalker::Walk::zMemo() const {
  auto memo = std::make_unique<ZMemo>();
  memo->set = w_.sets_.add(base_ != nullptr ? base_->set : w_.impliedSet_, z_);
  memo->cost = work_;
  return memo;
}

// A costly walk has its Z remembered: run on to the fixpoint, if it has
// not already, while the walker may remember.
void ZWalker::Walk::rememberZ(End end) {
  if (!worthRemembering() || !w_.mayRemember(log_ != nullptr)) return;
  if (end != End::kFixpoint) {
    const std::size_t before = work_;
    end = walk(true);
    w_.memoWork_ += work_ - before;
  }
  if (end != End::kFixpoint || w_.memoBytes() >= kMemoBudget) return;
  std::unique_ptr<ZMemo> memo = zMemo();
  // Steps can be replayed only where those of the base can.
  if (log_ != nullptr && (base_ == nullptr || base_->logged)) {
    memo->logged = true;
    memo->listed = z_.size() - leftCount_ + (base_ != nullptr ? base_->listed : 0);
    auto takenIn = takenIn_.begin();
    const auto& steps = log_->steps();
    for (std::size_t k = 0; k < steps.size(); ++k) {
      if (takenIn != takenIn_.end() && takenIn->first == k) {
        memo->steps.push_back(
            {ProofStep::Kind::kSchema, takenIn->side, true, static_cast<Id>(memo->names.size())});
        k = takenIn->end - 1;
        ++takenIn;
        continue;
      }
      if (steps[k].implied) continue;  // every walk holds those names
      memo->names.insert(memo->names.end(), log_->adds().begin() + steps[k].addsBegin,
                         log_->adds().begin() + steps[k].addsEnd);
      memo->steps.push_back(
          {steps[k].kind, steps[k].index, false, static_cast<Id>(memo->names.size())});
    }
  }
  w_.zMemoBytes_ += memo->names.size() * sizeof(Id) + memo->steps.size() * sizeof(ZMemo::Step);
  w_.zMemos_[side_] = std::move(memo);
}

}  // namespace depkeep
