#include "preserve/ZWalker.h"

#include "base/Epoch.h"
#include "preserve/DerivationBuilder.h"
#include "preserve/NodeClosure.h"

namespace depkeep {

ZWalker::ZWalker(const EngineIndex& index, NodeClosure& closure, std::size_t memoAfter)
    : index_(index),
      closure_(closure),
      memoAfter_(memoAfter),
      proven_(index.dependencyCount(), 0),
      passed_(index.nameCount(), 0),
      inZAt_(index.nameCount(), 0),
      neededAt_(index.nameCount(), 0),
      takenAt_(index.nameCount(), 0),
      reachableAt_(closure.nodeCount(), 0),
      queuedAt_(index.schemaCount(), 0),
      fullAt_(index.schemaCount(), 0),
      holdsTargetAt_(index.schemaCount(), 0) {}

ZWalker::~ZWalker() = default;

void ZWalker::indexSides(const std::vector<Id>& walked) {
  sides_ = std::make_unique<LeftSides>(index_, walked);
  zMemos_.clear();
  zMemos_.resize(sides_->count());
  zMemoBytes_ = 0;
  sideMetAt_.assign(sides_->count(), 0);
  replayedAt_.assign(sides_->count(), 0);
  sideMissing_.assign(sides_->count(), 0);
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

// The state of one walk, shared by its steps. Its scratch lists and marks
// are the walker's, kept from walk to walk.
class ZWalker::Walk {
 public:
  enum class End { kReached, kOutOfReach, kFixpoint };

  Walk(ZWalker& walker, Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
       WalkLog* log)
      : w_(walker),
        index_(walker.index_),
        closure_(walker.closure_),
        side_(side),
        left_(left),
        targets_(targets),
        log_(log),
        epoch_(next_epoch(walker.epoch_, walker.inZAt_, walker.neededAt_, walker.takenAt_,
                          walker.queuedAt_, walker.fullAt_, walker.holdsTargetAt_,
                          walker.reachableAt_, walker.sideMetAt_, walker.replayedAt_)),
        z_(walker.z_),
        queue_(walker.queue_),
        urgent_(walker.urgent_),
        seeds_(walker.seeds_),
        targetNodes_(walker.targetNodes_),
        lacking_(walker.lacking_),
        distinctTargets_(walker.distinctTargets_),
        memoBytes_((index_.nameCount() + 63) / 64 * sizeof(std::uint64_t)) {}

  bool run();
  // Grows Z from the left side to the fixpoint, and makes a memo of it; null
  // if the walk ended short of it.
  std::unique_ptr<ZMemo> remembered();
  // The first name this walk took up that an earlier walk had taken up
  // too, or kNoName; and what the walk cost.
  static constexpr Id kNoName = UINT32_MAX;
  Id meetingName() const { return meetingName_; }
  std::size_t work() const { return work_; }

 private:
  void start();
  // Takes in `memo`, the Z of side `side` (LeftSides::kNoSide for the Z of
  // a name); true when that settles every target.
  bool takeMemo(const ZMemo& memo, Id side, bool toFixpoint);
  std::unique_ptr<ZMemo> zMemo() const;
  // Without a log, the walk ends as soon as one target proves out of reach.
  // With one, each target is settled, and once one is out of reach the walk
  // runs on to the fixpoint, which is the certificate of what is lost.
  bool lose(Id t) {
    if (log_ == nullptr) return false;
    if (w_.neededAt_[t] == epoch_) {
      w_.neededAt_[t] = 0;
      --remaining_;
    }
    lostOne_ = true;
    return true;
  }
  // Without a log, the first remembered Z that applies becomes part of Z
  // without its names being copied: the base.
  bool inZ(Id a) const { return w_.inZAt_[a] == epoch_ || (base_ != nullptr && base_->holds(a)); }
  void addToZ(Id a) {
    if (inZ(a)) return;
    w_.inZAt_[a] = epoch_;
    z_.push_back(a);
    if (w_.neededAt_[a] == epoch_) --remaining_;
    if (log_ != nullptr) log_->join(a);
  }
  // Z never leaves X+, the closure of the left side. Computing it costs a
  // full closure, so it waits until the visits' closures that ran to
  // exhaustion have cost as much; from then on a target outside it is
  // lost at once, and visits look only for names inside it.
  bool inBound(Id a) const { return !boundKnown_ || w_.reachableAt_[closure_.node(a)] == epoch_; }
  bool learnBound();
  void enqueue(Id s) {
    if (w_.queuedAt_[s] == epoch_ || w_.fullAt_[s] == epoch_) return;
    w_.queuedAt_[s] = epoch_;
    (w_.holdsTargetAt_[s] == epoch_ ? urgent_ : queue_).push_back(s);
  }
  void takeIn(Id side, const ZMemo& memo);
  void replay(Id side, Id tag);
  void take(Id a) {
    if (inZ(a)) return;
    addToZ(a);
    w_.takenAt_[a] = epoch_;
  }
  bool worthRemembering() const {
    return side_ != LeftSides::kNoSide && work_ >= w_.memoAfter_ && w_.sides_->reachable(side_) &&
           w_.zMemos_[side_] == nullptr && w_.zMemoBytes_ + memoBytes_ <= kMemoBudget;
  }
  bool takeSide(Id h, bool toFixpoint);
  End walk(bool toFixpoint);
  void rememberZ(End end);

  ZWalker& w_;
  const EngineIndex& index_;
  NodeClosure& closure_;
  const Id side_;
  const std::vector<Id>& left_;
  const std::vector<Id>& targets_;
  WalkLog* const log_;
  const std::uint32_t epoch_;
  std::vector<Id>& z_;  // in the order the names joined
  std::vector<Id>& queue_;
  std::vector<Id>& urgent_;
  std::vector<Id>& seeds_;
  std::vector<Id>& targetNodes_;
  std::vector<Id>& lacking_;
  std::vector<Id>& distinctTargets_;
  const std::size_t memoBytes_;  // of a remembered Z without its steps
  std::size_t remaining_ = 0;
  bool lostOne_ = false;
  std::size_t work_ = 0;  // what the walk cost, to tell whether its Z is worth remembering
  const ZMemo* base_ = nullptr;
  std::size_t leftCount_ = 0;
  bool boundKnown_ = false;
  std::size_t exhaustedWork_ = 0;
  std::size_t queueHead_ = 0, urgentHead_ = 0, expanded_ = 0;
  // The log's steps that replayed the Z of a side, [first, end), in order.
  struct TakenIn {
    std::size_t first, end;
    Id side;
  };
  std::vector<TakenIn> takenIn_;
  Id meetingName_ = kNoName;
};

bool ZWalker::grow(Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
                   WalkLog* log) {
  Id meeting = Walk::kNoName;
  bool reached;
  {
    Walk walk(*this, side, left, targets, log);
    reached = walk.run();
    if (walk.work() >= memoAfter_) meeting = walk.meetingName();
  }
  if (meeting != Walk::kNoName) rememberNameZ(meeting);
  return reached;
}

// Like the Z of a side, the Z of a name costs one walk to the fixpoint, and
// only while remembering has cost under a quarter of what the walks cost.
void ZWalker::rememberNameZ(Id a) {
  const std::size_t allowed = walkWork_ / 4 + memoAfter_ * 1024;
  const std::size_t bytes = (index_.nameCount() + 63) / 64 * sizeof(std::uint64_t);
  if (memoWork_ >= allowed || zMemoBytes_ + bytes > kMemoBudget) return;
  if (!nameMemos_.empty() && nameMemos_[a] != nullptr) return;
  const std::vector<Id> left{a}, targets;
  Walk walk(*this, LeftSides::kNoSide, left, targets, nullptr);
  std::unique_ptr<ZMemo> memo = walk.remembered();
  memoWork_ += walk.work();
  if (memo == nullptr) return;
  if (nameMemos_.empty()) nameMemos_.resize(index_.nameCount());
  zMemoBytes_ += bytes;
  nameMemos_[a] = std::move(memo);
}

void ZWalker::Walk::start() {
  distinctTargets_.clear();
  for (Id t : targets_) {
    if (w_.neededAt_[t] == epoch_) continue;
    w_.neededAt_[t] = epoch_;
    distinctTargets_.push_back(t);
  }
  remaining_ = distinctTargets_.size();
  z_.clear();
  queue_.clear();
  urgent_.clear();
  if (log_ != nullptr) log_->restart();
  for (Id a : left_) addToZ(a);
  leftCount_ = z_.size();
  for (Id a : closure_.impliedByNothing()) {
    if (log_ != nullptr) log_->begin(ProofStep::Kind::kSchema, *index_.schemasOf(a).begin());
    addToZ(a);
    if (log_ != nullptr) log_->end();
  }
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
  // are visited first, as soon as Z meets them.
  for (Id t : distinctTargets_)
    if (w_.inZAt_[t] != epoch_)
      for (Id s : index_.schemasOf(t)) w_.holdsTargetAt_[s] = epoch_;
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

// Takes in Z(h), the remembered Z of another left side h that Z now holds:
// it lies in the fixpoint, and no schema adds to it alone, so its names
// need no visits of their own. Only the schemas of names the memo lacks,
// already visited, may now give more.
void ZWalker::Walk::takeIn(Id side, const ZMemo& memo) {
  for (Id a : z_)
    if (w_.takenAt_[a] == epoch_ && !memo.holds(a))
      for (Id s : index_.schemasOf(a)) enqueue(s);
  work_ += memo.listed + memo.bits.size();
  if (log_ == nullptr && base_ == nullptr) {
    base_ = &memo;
    for (Id t : distinctTargets_)
      if (w_.inZAt_[t] != epoch_ && base_->holds(t)) --remaining_;
    return;
  }
  if (base_ != nullptr)
    for (std::size_t w = 0; w < base_->bits.size(); ++w)
      for (std::uint64_t word = base_->bits[w] & ~memo.bits[w]; word != 0; word &= word - 1)
        for (Id s : index_.schemasOf(static_cast<Id>(w * 64 + __builtin_ctzll(word)))) enqueue(s);
  if (log_ == nullptr) {
    for (std::size_t w = 0; w < memo.bits.size(); ++w)
      for (std::uint64_t word = memo.bits[w]; word != 0; word &= word - 1)
        take(static_cast<Id>(w * 64 + static_cast<unsigned>(__builtin_ctzll(word))));
    return;
  }
  // A logged walk replays the steps that reached it, each still valid on
  // the larger Z, marked with the side so that derivations can cite it.
  const std::size_t first = log_->steps().size();
  replay(side, side);
  takenIn_.push_back({first, log_->steps().size(), side});
}

// Replays the steps of the remembered Z of `side`, those of the Zs it took
// in included, each once a walk.
void ZWalker::Walk::replay(Id side, Id tag) {
  if (w_.replayedAt_[side] == epoch_) return;
  w_.replayedAt_[side] = epoch_;
  const ZMemo& memo = *w_.zMemos_[side];
  Id from = 0;
  for (const ZMemo::Step& step : memo.steps) {
    if (step.takenIn) {
      replay(step.index, tag);
      continue;
    }
    log_->begin(step.kind, step.index, tag);
    for (; from < step.namesEnd; ++from) take(memo.names[from]);
    log_->end();
  }
}

// Z holds left side h: what was remembered or proven from h applies. True
// when that settles every target (only without a log, and only while the
// walk still has targets to reach).
bool ZWalker::Walk::takeMemo(const ZMemo& memo, Id side, bool toFixpoint) {
  if (log_ == nullptr && !toFixpoint && !worthRemembering()) {
    std::size_t held = 0;
    for (Id t : distinctTargets_)
      if (!inZ(t) && memo.holds(t)) ++held;
    if (held == remaining_) return true;
  }
  takeIn(side, memo);
  return false;
}

bool ZWalker::Walk::takeSide(Id h, bool toFixpoint) {
  const ZMemo* memo = w_.zMemos_[h].get();
  if (memo != nullptr && (log_ == nullptr || memo->logged)) return takeMemo(*memo, h, toFixpoint);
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

ZWalker::Walk::End ZWalker::Walk::walk(bool toFixpoint) {
  while (toFixpoint || remaining_ > 0 || lostOne_) {
    if (urgentHead_ == urgent_.size() && expanded_ < z_.size()) {
      // A new name of Z: its schemas are due for a visit, and dependencies
      // already proven preserved apply to Z as they stand.
      const Id a = z_[expanded_++];
      if (w_.takenAt_[a] == epoch_) continue;  // came with a remembered Z
      w_.takenAt_[a] = epoch_;
      if (log_ == nullptr) {
        const ZMemo* memo = w_.nameMemos_.empty() ? nullptr : w_.nameMemos_[a].get();
        if (memo != nullptr && takeMemo(*memo, LeftSides::kNoSide, toFixpoint))
          return End::kReached;
        if (memo == nullptr && w_.passed_[a] != 0 && meetingName_ == kNoName) meetingName_ = a;
        w_.passed_[a] = 1;
      }
      work_ += 1 + index_.schemasOf(a).size();
      for (Id s : index_.schemasOf(a)) enqueue(s);
      for (Id d : closure_.singleLeft(a)) {
        if (!w_.proven_[d]) continue;
        if (log_ != nullptr) log_->begin(ProofStep::Kind::kDependency, d);
        for (Id b : index_.right(d)) addToZ(b);
        if (log_ != nullptr) log_->end();
      }
      if (w_.sides_ == nullptr) continue;
      for (Id h : w_.sides_->sidesOf(a)) {
        // Each of its names counts it down as it is taken up here (names
        // that came with a remembered Z do not, which only forgoes a
        // shortcut).
        if (w_.sideMetAt_[h] != epoch_) {
          w_.sideMetAt_[h] = epoch_;
          w_.sideMissing_[h] = static_cast<Id>(w_.sides_->names(h).size() - 1);
        } else {
          --w_.sideMissing_[h];
        }
        if (w_.sideMissing_[h] == 0 && takeSide(h, toFixpoint)) return End::kReached;
      }
      continue;
    }
    Id s;
    if (urgentHead_ < urgent_.size()) {
      s = urgent_[urgentHead_++];
    } else if (queueHead_ < queue_.size()) {
      s = queue_[queueHead_++];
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
    closure_.close(seeds_, targetNodes_, false);
    work_ += closure_.newlyReached();
    const bool exhausted = closure_.targetsLeft() > 0;
    const bool costly = closure_.reachedNodes().size() >= w_.memoAfter_;
    if (log_ != nullptr) log_->begin(ProofStep::Kind::kSchema, s);
    for (Id a : lacking_)
      if (closure_.reached(closure_.node(a))) addToZ(a);
    if (log_ != nullptr) log_->end();
    // A closure that ran to the end over many nodes is worth remembering.
    if (exhausted && costly) closure_.remember(seeds_);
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

// Z as a memo, without the steps that reached it.
std::unique_ptr<ZWalker::ZMemo> ZWalker::Walk::zMemo() const {
  auto memo = std::make_unique<ZMemo>();
  memo->bits.assign((index_.nameCount() + 63) / 64, 0);
  for (Id a : z_) memo->bits[a / 64] |= std::uint64_t{1} << (a % 64);
  if (base_ != nullptr)
    for (std::size_t w = 0; w < memo->bits.size(); ++w) memo->bits[w] |= base_->bits[w];
  return memo;
}

// A costly walk has its Z remembered: run on to the fixpoint, if it has
// not already. Running on starts only while what it cost so far is under
// a quarter of what the walks cost (and a little more), so remembering
// costs little more than one run beyond what it may save.
void ZWalker::Walk::rememberZ(End end) {
  const std::size_t allowed = w_.walkWork_ / 4 + w_.memoAfter_ * 1024;
  if (!worthRemembering() || w_.memoWork_ >= allowed) return;
  if (end != End::kFixpoint) {
    const std::size_t before = work_;
    end = walk(true);
    w_.memoWork_ += work_ - before;
  }
  if (end != End::kFixpoint || w_.zMemoBytes_ + memoBytes_ > kMemoBudget) return;
  std::unique_ptr<ZMemo> memo = zMemo();
  if (log_ != nullptr) {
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
      memo->names.insert(memo->names.end(), log_->adds().begin() + steps[k].addsBegin,
                         log_->adds().begin() + steps[k].addsEnd);
      memo->steps.push_back(
          {steps[k].kind, steps[k].index, false, static_cast<Id>(memo->names.size())});
    }
  }
  const std::size_t bytes =
      memoBytes_ + memo->names.size() * sizeof(Id) + memo->steps.size() * sizeof(ZMemo::Step);
  if (w_.zMemoBytes_ + bytes > kMemoBudget) return;
  w_.zMemoBytes_ += bytes;
  w_.zMemos_[side_] = std::move(memo);
}

}  // namespace depkeep
