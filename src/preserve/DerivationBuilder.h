#ifndef DEPKEEP_PRESERVE_DERIVATION_BUILDER_H_
#define DEPKEEP_PRESERVE_DERIVATION_BUILDER_H_

#include <cstdint>
#include <vector>

#include "base/Epoch.h"
#include "base/SharedBitSets.h"
#include "preserve/EngineIndex.h"
#include "preserve/Proof.h"
#include "problem/AttributeSet.h"

namespace depkeep {

// What one walk from a left side X did: the steps that grew Z, in order,
// and which step gave each name. Reused from walk to walk.
class WalkLog {
 public:
  static constexpr std::uint32_t kInLeft = UINT32_MAX;  // the step of X's names
  static constexpr std::uint32_t kWalked = UINT32_MAX;  // a step this walk took itself

  explicit WalkLog(std::size_t nameCount);

  // Forgets the last walk.
  void restart();
  // Names joining Z outside any step belong to X.
  void joinLeft(NameId name);
  // Opens a step; names that join until the next end() are its additions.
  // `side` is the left side whose remembered Z the step replays, if any.
  void begin(ProofStep::Kind kind, std::uint32_t index, std::uint32_t side = kWalked);
  void join(NameId name);
  // Closes the step, dropping it when it added nothing.
  void end();
  // Z takes in the remembered Z `base` of `sets` (which must outlive the
  // walk) whole, in one step that lists none of its names: the base.
  // `side` is the left side it was remembered for, or kWalked for the Z
  // of a name. At most once a walk.
  void takeBase(const SharedBitSets& sets, SharedBitSets::Set base, std::uint32_t side);
  bool hasBase() const { return sets_ != nullptr; }
  // Z holds `implied` of `sets` (which must outlive the walk), the names
  // that follow from nothing, from the start, in one step that lists none
  // of them: each is given by a schema that holds it, whatever Z holds.
  // Before any other step.
  void takeImplied(const SharedBitSets& sets, SharedBitSets::Set implied);
  bool hasImplied() const { return impliedSets_ != nullptr; }
  bool inImplied(NameId name) const {
    return impliedSets_ != nullptr && impliedSets_->holds(implied_, name);
  }
  const SharedBitSets& impliedSets() const { return *impliedSets_; }
  SharedBitSets::Set implied() const { return implied_; }
  // The index of the base's step, if there is a base.
  std::uint32_t baseStep() const { return baseStep_; }

  struct Step {
    ProofStep::Kind kind;
    std::uint32_t index;
    std::uint32_t side;                // kWalked, or the side whose Z it replays
    std::uint32_t addsBegin, addsEnd;  // into adds()
    bool base;                         // the step of the base, which lists no names
    bool implied;                      // the step of the implied names, which lists none
  };
  const std::vector<Step>& steps() const { return steps_; }
  const std::vector<NameId>& adds() const { return adds_; }
  // Z's names in the order they joined, X's first; without the base's.
  const std::vector<NameId>& order() const { return order_; }
  bool inZ(NameId name) const {
    return joinedAt_[name] == epoch_ || inImplied(name) || inBase(name);
  }
  // Whether the base holds `name` (a name may join before the base does).
  bool inBase(NameId name) const { return sets_ != nullptr && sets_->holds(base_, name); }
  // The side whose remembered Z is the base, or kWalked (the Z of a name);
  // the base as a set of the store that baseSets() gives.
  std::uint32_t baseSide() const { return steps_[baseStep_].side; }
  SharedBitSets::Set base() const { return base_; }
  const SharedBitSets& baseSets() const { return *sets_; }
  // The step that gave `name`, which must be in Z; kInLeft for X's names.
  std::uint32_t stepOf(NameId name) const {
    if (joinedAt_[name] == epoch_) return stepOf_[name];
    return inImplied(name) ? impliedStep_ : baseStep_;
  }

 private:
  std::vector<Step> steps_;
  std::vector<NameId> adds_, order_;
  std::vector<std::uint32_t> stepOf_, joinedAt_;
  std::uint32_t epoch_ = 0;
  bool open_ = false;
  const SharedBitSets* sets_ = nullptr;  // null while there is no base
  SharedBitSets::Set base_ = SharedBitSets::kEmpty;
  std::uint32_t baseStep_ = 0;
  const SharedBitSets* impliedSets_ = nullptr;  // null while there are no implied names
  SharedBitSets::Set implied_ = SharedBitSets::kEmpty;
  std::uint32_t impliedStep_ = 0;
};

// The steps that reached a remembered Z, in the order a walk replaying it
// takes them, and the names each gave: steps[k] gave names up to its
// namesEnd, from where steps[k - 1] ended.
struct ReplaySteps {
  struct Step {
    ProofStep::Kind kind;
    std::uint32_t index;
    std::uint32_t namesEnd;
  };
  std::vector<Step> steps;
  std::vector<NameId> names;
  // By name, the first step that gave it, or kNone.
  std::vector<std::uint32_t> firstSteps;

  static constexpr std::uint32_t kNone = UINT32_MAX;
  // Indexes the steps, once they are all in, for names below `nameCount`.
  void index(std::size_t nameCount);
  // The first step that gave `name`, or kNone.
  std::uint32_t stepOf(NameId name) const { return firstSteps[name]; }
};

// Turns one walk into short derivations for the dependencies X -> Y that it
// proved. A derivation keeps only the steps that its Y needs, going back
// through what each kept step stood on: a schema step on the names of its
// schema that Z held before it, one of each class of names that imply one
// another (one gives the same closure as all), a dependency or derivation
// step on the cited dependency's left side. Where a name is the right side of a dependency
// with the same left side that was derived earlier from the same walk,
// citing that dependency replaces the steps behind the name, so along a
// chain each derivation is one or two steps. Where a name came with the
// remembered Z of a left side, and a derivation from that side reached it
// (see remember()), citing that derivation replaces the replayed steps, so
// that walks which take in one another's Z give derivations of a few steps
// each, not the whole way down. And where a name was added by an earlier
// derivation of three steps or more, at some step from which the rest of
// that derivation stands on a few names this walk already holds, replaying
// that rest replaces the steps behind the name, so that walks which run
// into the path of an earlier one do not list it again. A walk that took
// in a remembered Z whole, as its base, has no steps for the base's names:
// such a name is cited as above, or given by the first step of an earlier
// walk that gave it and stood on a few names (a fact, which holds wherever
// Z holds what it stood on), or, where the base is given with the steps
// that reached it, by those. The steps then go in the walk's order, except
// that a step waits for what it stands on. Each step lists only the names
// that Y or a later step needs.
// The names that a derivation `steps` from the left side `left` reached,
// which a derivation step citing it may add: X's, then what each step
// added.
std::vector<NameId> reached_names(IdSpan left, const std::vector<ProofStep>& steps);

class DerivationBuilder {
 public:
  // Reads the names of schemas and of dependencies' sides from `index`,
  // and which names imply one another from `nodeOf` (a node a name, names
  // of one node implying each other); both must outlive this.
  DerivationBuilder(const EngineIndex& index, const std::vector<EngineIndex::Id>& nodeOf);

  // Starts on the dependencies proven by the walk in `log`, whose left side
  // is `left`, and keeps the facts its steps show. The log must stay
  // unchanged until the next start().
  void start(const WalkLog& log, IdSpan left);
  // Sets `steps` to the derivation of `dependency`, whose right side lies
  // in the walk's Z. Later derivations from this walk may cite it, so
  // dependencies are best taken in the order the walk completed them.
  // False, with nothing changed, when a name the derivation needs came
  // with the base and neither a citation nor a fact gives it in order; a
  // walk without a base, or whose base gives its steps (useBaseSteps()),
  // never fails.
  bool derive(std::uint32_t dependency, std::vector<ProofStep>& steps);
  // Lets the derivations of this walk give the names of its base by the
  // steps that reached it, `steps` (indexed), in place of facts; `steps`
  // must stay unchanged until the next start().
  void useBaseSteps(const ReplaySteps& steps);
  // Keeps what the derivation `steps` of `dependency`, whose left side is
  // `side`, reached, for later walks that replay the remembered Z of that
  // side to cite. Only the first dependency of a side to reach a name is
  // kept for it.
  void remember(std::uint32_t side, std::uint32_t dependency, const std::vector<ProofStep>& steps);

 private:
  // The dependency of `side` whose remembered derivation reached `name`,
  // or kNone.
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::uint32_t reacher(std::uint32_t side, NameId name);

  // The rest of an earlier derivation from step `from` (from 1), which
  // stands on `footing` outside what it adds itself.
  struct Rest {
    std::uint32_t from;
    std::uint32_t footingBegin, footingEnd;  // into restFooting_
  };
  static constexpr std::size_t kLongestFooting = 8;
  // Keeps the rests of `steps`, the derivation of `dependency`, whose
  // footings have at most kLongestFooting names, and which names it added.
  void keepRests(std::uint32_t dependency, const std::vector<ProofStep>& steps);
  // The first kept rest of an earlier derivation (not of `dependency`) that
  // adds `a`, has two steps or more up to it, and stands only on X and on
  // names the walk's steps before step `s` gave; or null.
  const Rest* restGiving(NameId a, std::uint32_t dependency, std::uint32_t s) const;
  // Appends the footing of `step` to `footing`: the names of Z it stands
  // on, Z being marked with inRestAt_ == restEpoch_; false, with nothing
  // appended, when it is not known.
  bool footingOf(const ProofStep& step, std::vector<NameId>& footing);

  // A step of a walk's own that gave names, with its footing of at most
  // kLongestFooting names. Facts are numbered as they are found, and each
  // name has the first fact that gave it.
  struct Fact {
    ProofStep::Kind kind;
    std::uint32_t index;
    std::uint32_t footingBegin, footingEnd;  // into factFooting_
  };
  void keepFacts(const WalkLog& log);
  // A step of the derivation being made, before its place is known: where
  // the walk's order puts it (`at`, then `tie`), what it may add, and the
  // names it stands on.
  struct Pending {
    std::uint64_t at;
    std::uint32_t tie;
    ProofStep::Kind kind;
    std::uint32_t index, from;
    std::uint32_t namesBegin, namesEnd;      // into pendingNames_
    std::uint32_t footingBegin, footingEnd;  // into standsOn_
    std::uint32_t waitingFor;                // names of the footing not yet in Z
  };
  // Appends pending_ to `steps` in the walk's order, except that a step
  // whose footing is not yet in Z waits until it is; each step adds the
  // needed names new to Z (marked inProofAt_ == epoch), and is dropped if
  // none are. False when some steps wait for one another.
  bool placeInOrder(std::uint32_t epoch, std::vector<ProofStep>& steps);

  // Appends to `footing` what a step of schema R stands on: of the names
  // of R for which `rank` is not kNotHeld (those Z held before the step),
  // one a node, the one of least rank. Names of one node imply one
  // another, so (that footing)+ is (Z & R)+ already.
  static constexpr std::uint32_t kNotHeld = UINT32_MAX;
  template <typename Rank>
  void schemaFooting(std::uint32_t schema, Rank rank, std::vector<NameId>& footing);
  // Appends to `footing` what a step of `kind` citing `index` stands on:
  // a schema step's schemaFooting(), a dependency or derivation step's
  // cited left side.
  template <typename Rank>
  void stepFooting(ProofStep::Kind kind, std::uint32_t index, Rank rank,
                   std::vector<NameId>& footing) {
    if (kind == ProofStep::Kind::kSchema) {
      schemaFooting(index, rank, footing);
      return;
    }
    footing.insert(footing.end(), index_.left(index).begin(), index_.left(index).end());
  }

  const EngineIndex& index_;
  const std::vector<EngineIndex::Id>& nodeOf_;
  std::vector<std::uint32_t> nodeSeenAt_, nodeSlot_;  // by node
  std::vector<std::uint32_t> footingRanks_;
  std::uint32_t nodeEpoch_ = 0;
  const WalkLog* log_ = nullptr;
  std::vector<std::uint32_t> inLeftAt_, coverAt_, cover_, seenAt_, inProofAt_;  // by name
  std::vector<std::uint32_t> keptAt_;                                           // by step
  std::vector<std::uint32_t> citedAt_, derivedAt_, derivedSlot_;                // by dependency
  // By side, once one is kept: the names that derivations from it reached,
  // each with the first such derivation (sorted by name up to `sorted`).
  struct Reachers {
    std::vector<std::pair<NameId, std::uint32_t>> byName;
    std::size_t sorted = 0;
  };
  std::vector<Reachers> reachers_;
  // The rests kept, of each dependency a range of rests_ (by dependency,
  // once one is kept), and the first derivation step (its dependency, and
  // the step from 1) that added each name (by name, once one is kept; a
  // step of 0 is none). Arrays, not hash maps: a derivation looks them up
  // for every name it needs.
  std::vector<Rest> rests_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> restsOf_;
  std::vector<NameId> restFooting_;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> adders_;
  // The rests of dependency c, none if none are kept.
  std::pair<const Rest*, const Rest*> restsOf(std::uint32_t c) const {
    if (c >= restsOf_.size()) return {nullptr, nullptr};
    return {rests_.data() + restsOf_[c].first, rests_.data() + restsOf_[c].second};
  }
  std::vector<std::uint32_t> inRestAt_, footingAt_;  // by name
  std::vector<Fact> facts_;
  std::vector<NameId> factFooting_;
  std::vector<std::uint32_t> factOf_, virtualAt_;  // by name
  bool impliedFactsKept_ = false;
  std::uint32_t restEpoch_ = 0;
  // Scratch lists of derive() and keepRests(), kept for their storage.
  struct Derived {
    std::uint32_t at;  // the first step whose names it stands for
    std::uint32_t dependency;
    std::uint32_t from;  // 0 for the whole derivation
    std::vector<NameId> names;
    std::uint32_t footingBegin, footingEnd;  // into standsOn_
  };
  std::vector<Derived> derived_;
  // A step of the walk that the derivation keeps, and its footing.
  struct Kept {
    std::uint32_t step;
    std::uint32_t footingBegin, footingEnd;  // into standsOn_
  };
  std::vector<Kept> kept_, baseKept_;  // steps of the walk, and of the base's
  // Keeps step `p` of the base's steps for the derivation marked `epoch`,
  // with its footing last in standsOn_; false if it was kept already.
  bool keepBaseStep(std::uint32_t p, std::uint32_t epoch);
  std::vector<Pending> pending_;
  std::vector<NameId> needed_, virtuals_, footings_, rest_, nextRest_, pendingNames_, standsOn_;
  std::vector<std::uint32_t> cited_, footingStart_, ready_;
  std::vector<std::uint32_t> waitHead_, waitHeadAt_;  // by name
  // The base's steps, when in use.
  const ReplaySteps* baseSteps_ = nullptr;
  std::vector<std::uint32_t> baseKeptAt_;                       // by base step
  std::vector<std::pair<std::uint32_t, std::uint32_t>> waits_;  // a step, the next wait
  std::uint32_t waitEpoch_ = 0;
  std::uint32_t walkEpoch_ = 0, deriveEpoch_ = 0;
};

template <typename Rank>
void DerivationBuilder::schemaFooting(std::uint32_t schema, Rank rank,
                                      std::vector<NameId>& footing) {
  const std::uint32_t epoch = next_epoch(nodeEpoch_, nodeSeenAt_);
  const std::size_t first = footing.size();
  footingRanks_.clear();
  for (NameId b : index_.schema(schema)) {
    const std::uint32_t r = rank(b);
    if (r == kNotHeld) continue;
    const EngineIndex::Id v = nodeOf_[b];
    if (nodeSeenAt_[v] != epoch) {
      nodeSeenAt_[v] = epoch;
      nodeSlot_[v] = static_cast<std::uint32_t>(footing.size() - first);
      footing.push_back(b);
      footingRanks_.push_back(r);
    } else if (r < footingRanks_[nodeSlot_[v]]) {
      footing[first + nodeSlot_[v]] = b;
      footingRanks_[nodeSlot_[v]] = r;
    }
  }
}

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_DERIVATION_BUILDER_H_
