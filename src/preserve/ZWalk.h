#ifndef DEPKEEP_PRESERVE_Z_WALK_H_
#define DEPKEEP_PRESERVE_Z_WALK_H_

// One walk of ZWalker, shared by the files that implement it: the walk
// itself (ZWalker.cpp), what it remembers and takes in (ZMemos.cpp), and
// which schemas it visits first (ZVisits.cpp).

#include <memory>
#include <vector>

#include "base/Epoch.h"
#include "preserve/DerivationBuilder.h"
#include "preserve/NodeClosure.h"
#include "preserve/ZWalker.h"

namespace depkeep {

// The state of one walk, shared by its steps. Its scratch lists and marks
// are the walker's, kept from walk to walk.
class ZWalker::Walk {
 public:
  enum class End { kReached, kOutOfReach, kFixpoint };

  Walk(ZWalker& walker, Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
       WalkLog* log, Replay replay)
      : w_(walker),
        index_(walker.index_),
        closure_(walker.closure_),
        side_(side),
        left_(left),
        targets_(targets),
        log_(log),
        replayAll_(log != nullptr && replay != Replay::kNone),
        sideBase_(log == nullptr || replay != Replay::kAll),
        epoch_(next_epoch(walker.epoch_, walker.inZAt_, walker.neededAt_, walker.takenAt_,
                          walker.queuedAt_, walker.fullAt_, walker.holdsTargetAt_,
                          walker.holdsKnownAt_, walker.openTargetAt_, walker.reachableAt_,
                          walker.sideMetAt_, walker.replayedAt_, walker.hubTakenAt_,
                          walker.waitingAt_, walker.lateAt_, walker.hubCheckedAt_)),
        z_(walker.z_),
        late_(walker.late_),
        queue_(walker.queue_),
        urgent_(walker.urgent_),
        seeds_(walker.seeds_),
        targetNodes_(walker.targetNodes_),
        lacking_(walker.lacking_),
        distinctTargets_(walker.distinctTargets_),
        targetSchemas_(walker.targetSchemas_),
        openTargets_(walker.openTargets_) {}

  bool run();
  // Grows Z from the left side to the fixpoint, and makes a memo of it; null
  // if the walk ended short of it.
  std::unique_ptr<ZMemo> remembered();
  // The first name this walk took up that an earlier walk had taken up
  // too, or kNoName; and what the walk cost.
  static constexpr Id kNoName = UINT32_MAX;
  Id meetingName() const { return meetingName_; }
  bool lostSome() const { return lostOne_; }
  std::size_t work() const { return work_; }
  // The work without what it counts for Zs taken in beyond their cost.
  std::size_t steps() const { return work_ - weighed_; }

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
  // The first remembered Z that applies becomes part of Z without its names
  // being copied: the base (not when a log must replay every Z).
  bool inZ(Id a) const {
    return w_.inZAt_[a] == epoch_ || implied(a) || (base_ != nullptr && holds(*base_, a));
  }
  // Whether `a` is implied by nothing, and so in Z from the start.
  bool implied(Id a) const { return w_.implied_[a] != 0; }
  bool holds(const ZMemo& memo, Id a) const { return w_.sets_.holds(memo.set, a); }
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
    (holdsTarget(s) ? urgent_ : queue_).push_back(s);
  }
  // Whether schema s holds a target that was not in Z when the walk began.
  bool holdsTarget(Id s);
  // Lists those schemas in targetSchemas_, once a walk.
  void listTargetSchemas();
  // Queues the schemas of `a`, a name that just joined Z. Those of a name
  // in many schemas wait until the schemas among them that hold a target
  // have been visited, which often ends the walk: walks that each reach
  // such a name would otherwise queue all its schemas each time.
  void enqueueSchemasOf(Id a, bool toFixpoint);
  void enqueueDeferred();
  // Whether one dependency of few that give `a` has its whole left side in
  // the part of Z in schema s: then (Z & s)+ holds `a` at once, which a
  // closure finds only after all it reaches first (a left side that gives
  // a thousand names, each asked for by another walk).
  bool givenInOneStep(Id a, Id s);
  void takeIn(Id side, const ZMemo& memo);
  // Whether `memo` holds a name that Z lacks; only once Z has a base.
  bool addsToZ(const ZMemo& memo) const;
  // Whether `memo` may be taken in: a Z taken in after the base, and any
  // when every Z is replayed, must have its steps if the walk is logged.
  bool mayTake(const ZMemo& memo) const {
    return log_ == nullptr || memo.logged || (!replayAll_ && base_ == nullptr);
  }
  void replay(Id side, Id tag);
  void take(Id a) {
    if (inZ(a)) return;
    addToZ(a);
    w_.takenAt_[a] = epoch_;
  }
  // Adds `a` to Z; its schemas are queued, and its proven dependencies
  // applied, only once nothing else is left to do.
  void addLate(Id a) {
    if (inZ(a)) return;
    addToZ(a);
    w_.lateAt_[a] = epoch_;
    late_.push_back(a);
  }
  // Whether what a proven derivation reached may join Z late: only while
  // the walk looks for targets held by few schemas, which it then visits
  // at once where they meet Z.
  bool mayAddLate(bool toFixpoint);
  void enqueueTargetSchemasMet();
  // Takes up `a`, a name new to Z: what is remembered from it, and its
  // sides, apply, and unless it is `late` its schemas are queued and its
  // proven dependencies applied (takeUpSchemas). True when that settles
  // every target.
  bool takeUp(Id a, bool toFixpoint, bool late);
  void takeUpSchemas(Id a, bool toFixpoint);
  bool worthRemembering() const {
    return side_ != LeftSides::kNoSide && work_ >= w_.memoAfter_ && w_.sides_->reachable(side_) &&
           w_.zMemos_[side_] == nullptr && w_.memoBytes() < kMemoBudget;
  }
  bool takeSide(Id h, bool toFixpoint);
  // Counts down the sides of `a`, a name just taken up, and takes each
  // side it completes, in the order of a's sides; true when one of them
  // reached every target.
  bool countSides(Id a, bool toFixpoint);
  End walk(bool toFixpoint);
  void rememberZ(End end);

  ZWalker& w_;
  const EngineIndex& index_;
  NodeClosure& closure_;
  const Id side_;
  const std::vector<Id>& left_;
  const std::vector<Id>& targets_;
  WalkLog* const log_;
  const bool replayAll_;
  const bool sideBase_;  // whether the remembered Z of a side may be the base
  const std::uint32_t epoch_;
  std::vector<Id>& z_;     // in the order the names joined
  std::vector<Id>& late_;  // names of Z to take up last, in the order they joined
  std::vector<Id>& queue_;
  std::vector<Id>& urgent_;
  std::vector<Id>& seeds_;
  std::vector<Id>& targetNodes_;
  std::vector<Id>& lacking_;
  std::vector<Id>& distinctTargets_;
  std::vector<Id>& targetSchemas_;  // the schemas that hold a target, once listed, ascending
  std::vector<Id>& openTargets_;    // the targets not in Z when the walk began
  bool targetSchemasListed_ = false;
  Id deferred_ = kNoName;  // a name whose schemas wait to be queued
  std::size_t remaining_ = 0;
  bool lostOne_ = false;
  std::size_t work_ = 0;     // what the walk cost, to tell whether its Z is worth remembering
  std::size_t weighed_ = 0;  // of work_, the weight of the Zs taken in
  const ZMemo* base_ = nullptr;
  std::size_t leftCount_ = 0;
  bool boundKnown_ = false;
  std::size_t exhaustedWork_ = 0;
  std::size_t queueHead_ = 0, urgentHead_ = 0, expanded_ = 0, lateHead_ = 0;
  // The log's steps that replayed the Z of a side, [first, end), in order.
  struct TakenIn {
    std::size_t first, end;
    Id side;
  };
  std::vector<TakenIn> takenIn_;
  Id meetingName_ = kNoName;
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_Z_WALK_H_
