#ifndef DEPKEEP_PRESERVE_Z_WALKER_H_
#define DEPKEEP_PRESERVE_Z_WALKER_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/SharedBitSets.h"
#include "preserve/DerivationBuilder.h"
#include "preserve/EngineIndex.h"
#include "preserve/LeftSides.h"
#include "preserve/Proof.h"

namespace depkeep {

class NodeClosure;
class WalkLog;

// Grows Z, the smallest set holding a left side X with
// Z + ((Z & R)+ & R) = Z for every schema R, as far as the targets need.
// A schema is visited again only when Z gained a name of it, and first when
// it holds a target still missing; dependencies already proven preserved
// extend Z as soon as it holds their left side; and the Z that a costly
// walk reached for its left side is remembered: a later walk whose Z comes
// to hold that left side takes that Z in at once. Walks also remember the Z
// of a single name where a costly walk met the path of an earlier one, so
// that many walks that run into one long path walk it once, and a walk
// that lost a dependency leaves the Zs of the sides it met without one for
// the walks after it, which would each run past them. A walk takes in
// the first such Z whole, as its base, without copying it; a logged walk
// may instead be asked to replay every Z it takes in step by step, for a
// derivation that the base's facts and citations cannot give. Where a
// side's Z is not remembered, a logged walk that comes to hold the side
// takes in what its proven dependencies' derivations reached.
class ZWalker {
 public:
  using Id = EngineIndex::Id;

  // A walk that did at least `memoAfter` units of work (names taken up,
  // schemas queued, nodes reached) has its Z remembered. `index` and
  // `closure` must outlive this.
  ZWalker(const EngineIndex& index, NodeClosure& closure, std::size_t memoAfter);
  ~ZWalker();

  // Indexes the left sides of `walked`, the dependencies that walks decide,
  // forgetting the Zs remembered for earlier ones.
  void indexSides(const std::vector<Id>& walked);
  // The sides of the last indexSides(), or null before it.
  const LeftSides* sides() const { return sides_.get(); }

  // Dependencies proven preserved, which extend later walks.
  bool proven(Id d) const { return proven_[d] != 0; }
  void prove(Id d) { proven_[d] = 1; }
  // Proves `d`, whose derivation reached `reach` (reached_names()). Where
  // the Z of d's left side is not remembered, logged walks whose Z comes to
  // hold that side take `reach` in at once.
  void prove(Id d, std::vector<Id> reach);

  // How a logged walk takes in remembered Zs: whole, the first as its base
  // (kNone); or only those remembered with their steps, replayed step by
  // step, except that the first of a side is still the base (kAllButBase),
  // or with no exception, so that the log has a step for every name and no
  // base (kAll).
  enum class Replay { kNone, kAllButBase, kAll };
  // Grows Z from `left` until it holds every name of `targets`; true if it
  // does. With a `log`, records the steps, and when some target is out of
  // reach grows Z to the fixpoint instead of stopping there, taking in
  // remembered Zs as `replay` says.
  // `side` is the left side's index among the indexed ones
  // (LeftSides::kNoSide if it has none); a costly walk from it is
  // remembered.
  bool grow(Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
            WalkLog* log = nullptr, Replay replay = Replay::kNone);
  // Whether the Z of `side` is remembered, so that later walks may take it in.
  bool remembers(Id side) const { return zMemos_[side] != nullptr; }
  // Sets `into` to the steps that reached the remembered Z of `side`, in
  // the order a logged walk replaying it takes them, those of the Zs it
  // took in included, each once; false, with `into` empty, when that Z
  // was remembered without its steps (or not at all).
  bool replaySteps(Id side, ReplaySteps& into);
  // Whether the dependencies of `members`, which share left side `side`,
  // are all preserved; if so, they are proven.
  bool decideGroup(Id side, const std::vector<Id>& members);

 private:
  class Walk;  // one call of grow()
  // Whether running a walk on to remember its Z is still within budget.
  bool mayRemember(bool logged) const;
  // Remembers the Z of the one name `a`, if the budgets allow; `logged`
  // tells whether the walk that met it had a log.
  void rememberNameZ(Id a, bool logged);
  // Remembers the Z of side `h`, if the memory budget allows; returns
  // the steps that took.
  std::size_t rememberSideZ(Id h);
  // The smallest Z holding one left side that no schema adds to: its names
  // as a set that shares what it took in whole, Z's names beyond the left
  // side in the order they joined, and, when the walk was logged, its steps
  // (so a logged walk can replay them).
  // A logged walk that took in the Z of another side keeps a reference to
  // it in place of its steps, so that a chain of walks each taking in the
  // next keeps what each added, not the whole way down.
  struct ZMemo {
    struct Step {
      ProofStep::Kind kind;
      Id index;      // the cited schema or dependency, or the side taken in
      bool takenIn;  // whether `index` is a side whose Z was taken in
      Id namesEnd;   // into names
    };
    SharedBitSets::Set set = SharedBitSets::kEmpty;  // in sets_
    std::vector<Id> names;
    bool logged = false;
    std::vector<Step> steps;
    std::size_t listed = 0;  // names beyond the left side that a logged walk found
    std::size_t cost = 0;    // the work of the walk that reached it
  };
  // Calls visit(step, first, last) for each step that reached the
  // remembered Z of `side` (logged), with the names it gave, in the order
  // a replay takes them: a Z taken in stands for its own steps, the first
  // time only (`seen` of a side is `mark` once done).
  template <typename Visit>
  void forEachReplayed(Id side, std::vector<std::uint32_t>& seen, std::uint32_t mark,
                       Visit& visit) const;
  // What remembered Zs hold: their sets, and the names and steps of each.
  std::size_t memoBytes() const { return sets_.bytes() + zMemoBytes_; }
  static constexpr std::size_t kMemoBudget = std::size_t{64} << 20;  // bytes

  const EngineIndex& index_;
  NodeClosure& closure_;
  const std::size_t memoAfter_;
  bool logging_ = false;  // some walk had a log
  // What taking in a remembered Z adds to a walk's work beyond its listed
  // names: a walk that takes in Zs is costly enough to be remembered too.
  const std::size_t memoWeight_;
  // About what a walk that visits every schema and name once costs.
  const std::size_t onePass_;
  std::vector<char> proven_;            // by dependency
  IdLists givers_;                      // dependencies by right name, once a visit needs them
  std::vector<std::vector<Id>> reach_;  // by dependency, once one is kept
  std::unique_ptr<LeftSides> sides_;
  std::vector<std::unique_ptr<ZMemo>> zMemos_;     // by side
  std::vector<std::unique_ptr<ZMemo>> nameMemos_;  // by name, once one is made
  SharedBitSets sets_;                             // the names of remembered Zs
  // The closure of the empty set, the names of schemas that every Z holds
  // from the start: by name, and as a set of sets_ (kEmpty when none).
  std::vector<char> implied_;
  SharedBitSets::Set impliedSet_ = SharedBitSets::kEmpty;
  std::vector<char> passed_;                 // by name: an unlogged walk took it up
  std::size_t zMemoBytes_ = 0;               // the names and steps of remembered Zs
  std::size_t walkWork_ = 0, memoWork_ = 0;  // what walks cost, and running them on to remember
  std::size_t savedWork_ = 0;      // what walks without a log saved by taking in remembered Zs
  std::size_t exhaustedWork_ = 0;  // closures of all walks that ran to the end

  // Scratch state, reset by bumping an epoch instead of clearing.
  std::uint32_t epoch_ = 0;
  std::vector<std::uint32_t> inZAt_, neededAt_, takenAt_, lateAt_;  // by name
  std::vector<std::uint32_t> reachableAt_;                          // by node
  std::vector<std::uint32_t> queuedAt_, fullAt_, holdsTargetAt_;    // by schema
  std::vector<std::uint32_t> holdsKnownAt_;                         // by schema
  std::vector<std::uint32_t> openTargetAt_;                         // by name
  std::vector<std::uint32_t> sideMetAt_, replayedAt_;               // by side
  std::vector<std::uint32_t> listedAt_;                             // by side, for replaySteps
  std::uint32_t listEpoch_ = 0;
  std::vector<Id> sideMissing_;  // by side
  // Sides whose counters are in, waiting for a hub name, by that name.
  std::vector<std::uint32_t> hubTakenAt_, waitingAt_;  // by name, when some name is a hub
  // By side, when some name is a hub: how far into its names the hubs
  // were all taken up when it last waited (hubs stay taken in a walk).
  std::vector<std::uint32_t> hubCheckedAt_, hubChecked_;
  std::vector<std::vector<Id>> waiting_;  // by name, when some name is a hub
  // Lists kept from walk to walk for their storage.
  std::vector<Id> z_, late_, queue_, urgent_, seeds_, targetNodes_, lacking_, distinctTargets_,
      groupLeft_, groupTargets_, targetSchemas_, targetSchemasOfName_, sideLeft_, completeSides_,
      openTargets_;
  // The sides that the last logged walk met with no Z remembered, in order.
  std::vector<Id> unremembered_;
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_Z_WALKER_H_
