#ifndef DEPKEEP_DESIGN_CLOSURE_H_
#define DEPKEEP_DESIGN_CLOSURE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/IdLists.h"
#include "design/DesignAccount.h"
#include "problem/AttributeSet.h"

namespace depkeep {

class Dependencies;

// Closures X+ under all the dependencies of a list, in time linear in what
// they touch: a counter a dependency of the left names still missing, and
// for each name the dependencies whose left side holds it. One engine runs
// one closure at a time; marks are epoch stamps, so a new closure costs
// nothing to start.
//
// A closure may stop early: once a given name is reached, or once every
// name of the scope (a set set with setScope) is reached. Such a closure,
// taking up a name on many left sides, first counts down the dependencies
// that give a name it still looks for: a key of many dependencies is
// found in every schema of a star at once, not after all it gives. A
// name looked for that ranks above every name of the seed (names ranked
// so that none reaches one above it) is out of reach without a closure,
// and so is one whose every giver needs a name that no dependency gives
// and the seed lacks.
// And a closure that reaches a key of the scope, once known, holds all the
// scope.
// The work done (names taken up plus dependencies counted down) adds up in
// work(), the unit the design account's budgets count.
class Closure {
 public:
  // Over the dependencies of a list; `nameCount` bounds their ids.
  Closure(const Dependencies& dependencies, std::size_t nameCount);
  // Over dependencies given one by one: add() each, then ready(). A side
  // holds no name twice.
  explicit Closure(std::size_t nameCount);
  void add(const NameId* leftFirst, const NameId* leftLast, const NameId* rightFirst,
           const NameId* rightLast);
  void ready();

  std::size_t count() const { return split_.size(); }
  std::size_t nameCount() const { return nameCount_; }
  IdSpan leftIds(std::size_t d) const { return {ids_.data() + begin_[d], ids_.data() + split_[d]}; }
  IdSpan rightIds(std::size_t d) const {
    return {ids_.data() + split_[d], ids_.data() + begin_[d + 1]};
  }
  // True when some dependency has `a` on its right side (with a name
  // not on its left side); a name on none lies in every superkey.
  bool derivable(NameId a) const { return derivable_[a]; }
  // How many dependencies have `a` on their left side.
  std::size_t watcherCount(NameId a) const {
    return nameStates_[a].watchEnd - nameStates_[a].watchBegin;
  }
  // A dependency switched off takes no part in closures until switched on.
  // Switching one off forgets the scope's keys (markScopeKey()).
  void enable(std::size_t d, bool on) {
    const bool wasOn = (dependencies_[d].leftSize & kOff) == 0;
    if (wasOn == on) return;
    dependencies_[d].leftSize ^= kOff;
    switchedOff_ += on ? -1 : 1;
    if (!on) forgetScopeKeys();
  }
  // The dependencies whose left side lies in `names` (no name twice),
  // ascending.
  std::vector<int> dependenciesWithin(const NameList& names);

  // Closes `seed`, to the end; returns the names reached, the seed first.
  const std::vector<NameId>& close(const NameId* first, const NameId* last);
  const std::vector<NameId>& close(const NameList& seed) {
    return close(seed.data(), seed.data() + seed.size());
  }
  // Closes `seed` until every name of the scope it may reach is reached,
  // or to the end; returns the names reached, the seed first, of which
  // those in the scope are the seed's closure cut back to the scope.
  const std::vector<NameId>& closeWithinScope(const NameList& seed);
  // Closes `seed` until `target` is reached; true when it is.
  bool reaches(const NameList& seed, NameId target) { return reaches(seed, target, false); }
  // The same for a target in the scope, but the closure may stop at a key
  // of the scope instead (markScopeKey()), holding the target or not: for
  // an answer, not a derivation.
  // A seed of one name whose such closures have cost, together, what a
  // full pass over the dependencies costs has its whole closure
  // remembered, within a memory budget, and answers from it at the cost
  // of one step: a schema of a star, each with the hub and a name down a
  // chain from it, would each close the chain. The engine's last closure
  // is then left as it was.
  bool reachesInScope(const NameList& seed, NameId target);
  // Closes `seed` until it reaches a key of the scope (markScopeKey()),
  // or to the end; true when it stopped at one: then the seed is a
  // superkey of the scope.
  bool closeUntilScopeKey(const NameList& seed);
  // Closes `seed` until every name of the scope is reached; true when
  // they all are (the seed is a superkey of the scope). When each name of
  // the scope lies on a cycle of single-name left sides through a name of
  // the seed (a ring's), it answers true without a closure; the last
  // closure then holds the seed alone. It stops too at a name marked as a
  // key of the scope, and marks a seed of one name that covers it.
  bool coversScope(const NameList& seed);

  // False when `seed` lacks a name of the scope that no dependency derives,
  // so that coversScope() would be false; true otherwise. Counts no work:
  // it reads the seed once.
  bool mayCoverScope(const NameList& seed) const;

  // The first name of `seed` on each cycle of single-name left sides, in
  // order: the names of a cycle imply each other. Counts |seed| as work.
  NameList onePerCycle(const NameList& seed);
  // True when `names` (two or more) lie on one cycle of single-name left
  // sides, and no dependency has an empty left side: then each name
  // implies all the others, and a schema of them is in BCNF. Counts
  // |names| as work.
  bool onOneCycle(const NameList& names);
  // True when the cycles through names of `seed` hold the whole scope.
  bool cyclesCoverScope(const NameList& seed);
  // Closes `names` (no name twice); false when no dependency that fires
  // there has one of `names` on its right side and not on its left. Then
  // no subset of `names` implies another of its names, and a schema of
  // them is in BCNF. Counts the closure and each dependency looked at.
  bool impliesWithin(const NameList& names);

  // The scope: the names a closure counts; coversScope() stops at them.
  void setScope(const NameId* first, const NameId* last);
  void setScope(const NameList& scope) { setScope(scope.data(), scope.data() + scope.size()); }
  bool inScope(NameId a) const { return nameStates_[a].scope == scopeEpoch_; }
  // Takes `a` out of the scope, as if setScope() had not been given it.
  void dropFromScope(NameId a);
  // Marks `a`, whose closure holds the scope, as its key: a closure of
  // reaches() or coversScope() that reaches `a` has what it looks for, and
  // stops (where closures reach most names, each of a schema's names is a
  // key, and the searches of its keys stop at the first met). Until the
  // scope is set again, or a dependency is switched off.
  void markScopeKey(NameId a);
  std::size_t scopeSize() const { return scopeSize_; }

  // About the last closure: whether it holds `a`, how many scope names it
  // reached, and the dependency that added `a` (-1 for the seed's names).
  bool holds(NameId a) const { return nameStates_[a].reached == epoch_; }
  std::size_t scopeReached() const { return scopeReached_; }
  const std::vector<NameId>& names() const { return names_; }
  int cause(NameId a) const { return nameStates_[a].cause; }

  // The steps that derive `target`, which the last closure holds, from its
  // seed: only the dependencies it needs, in the order they fired, each
  // with the needed names it added.
  std::vector<DesignStep> derive(NameId target);
  // The names of the seed that derive() would start from: a subset of the
  // seed whose closure holds `target` too.
  NameList support(NameId target);

  std::uint64_t work() const { return work_; }

 private:
  void start(const NameId* first, const NameId* last);
  // With `byKey`, a key of the scope reached counts as `target` reached.
  bool reaches(const NameList& seed, NameId target, bool byKey);
  void forgetScopeKeys();
  void nextEpoch();
  // Names that imply each other through single-name left sides share a
  // component. Once.
  void findComponents();
  // Calls visit(name, component) for the first name of `seed` on each
  // component.
  template <typename Visit>
  void forEachFirstOfCycle(const NameList& seed, Visit visit);
  // Takes up queued names until none is left or `stop()` holds. With
  // `toward`, the names the closure looks for (the scope's, or `target`).
  enum class Toward { kNothing, kScope, kTarget };
  template <typename Stop>
  void run(Stop stop, Toward toward = Toward::kNothing, NameId target = 0);
  // For `a`, a name on many left sides being taken up: counts down first
  // the dependencies of `a` that give a name looked for, stamping them so
  // that the pass over a's dependencies skips them. False, with nothing
  // done, when the names looked for have too many givers to pay.
  bool countTowardFirst(NameId a, Toward toward, NameId target);
  // Counts the work since `since` of a search that found nothing, and
  // ranks the names once such searches have cost a pass over the
  // dependencies.
  void searchedInVain(std::uint64_t since);
  // Ranks the names so that a name ranks above every name it might reach,
  // counting a dependency as firing on any one of its left names; once,
  // and not where a dependency has an empty left side (it fires from any
  // seed). Then the highest rank of `seed`; ranked() tells whether there
  // are ranks.
  void rankByReach();
  bool ranked() const { return !rank_.empty(); }
  // True when every dependency giving `target` has a name on its left that
  // no dependency gives (such a name is in a closure only when in its
  // seed), and no dependency switched on has all such names in `seed`:
  // then `seed` never reaches `target`, which it does not hold. Counts as
  // work the dependencies of the seed's names that no dependency gives,
  // which its closure would count down too.
  bool outOfPinnedReach(const NameList& seed, NameId target);
  std::uint32_t topRank(const NameId* first, const NameId* last) const;
  void reach(NameId a, int by);
  // Counts one more left name of `d` reached in this closure; true when it
  // was the last one missing.
  bool countDown(std::uint32_t d);
  void fire(std::uint32_t d);
  // Marks (in needed_) the names the derivation of `target` needs, and
  // returns the dependencies it uses.
  std::vector<std::uint32_t> markNeeded(NameId target);

  // Both sides of every dependency, one after another: d's left side is
  // ids_[begin_[d], split_[d]), its right side ids_[split_[d], begin_[d+1]).
  std::vector<NameId> ids_;
  std::vector<std::uint32_t> begin_{0};
  std::vector<std::uint32_t> split_;
  std::vector<bool> derivable_;
  std::size_t nameCount_;
  // For each name, the dependencies whose left side holds it.
  std::vector<std::uint32_t> watchers_;
  std::vector<std::uint32_t> emptyLeft_;  // dependencies with an empty left side
  // By name, the dependencies whose right side holds it: once first needed.
  IdLists givers_;
  // By dependency: counted down ahead for the name taken up in that pass.
  std::vector<std::uint32_t> countedAheadAt_;
  std::vector<NameId> lookedFor_;
  std::vector<std::uint32_t> rank_;  // by name, once ranked
  std::uint64_t fruitless_ = 0;      // the work of searches that found nothing
  std::uint32_t aheadEpoch_ = 0;
  bool giversListed_ = false;
  bool rankTried_ = false;
  // By name, the dependencies giving it whose left side holds only names
  // that some dependency gives; by dependency, how many left names none
  // gives, and a count of those met in the seed, stamped.
  std::vector<std::uint32_t> freeGivers_;
  std::vector<std::uint32_t> pinnedLeft_;
  std::vector<std::uint32_t> pinnedMet_, pinnedMetAt_;
  std::uint32_t pinnedEpoch_ = 0;

  // What a closure reads and stamps of one dependency, together: on a large
  // problem each visit is a cache miss, one instead of several.
  struct DependencyState {
    std::uint32_t counted = 0;   // its counter is live in this epoch
    std::uint32_t missing = 0;   // left names not yet reached
    std::uint32_t firedAt = 0;   // its place in the firing order
    std::uint32_t leftSize = 0;  // kOff set while switched off
    std::uint32_t rightBegin = 0, rightEnd = 0;
  };
  static constexpr std::uint32_t kOff = std::uint32_t{1} << 31;
  // The same for one name.
  struct NameState {
    std::uint32_t reached = 0;   // reached in this closure
    std::int32_t cause = -1;     // the dependency that added it
    std::uint32_t scope = 0;     // in the scope's epoch
    std::uint32_t scopeKey = 0;  // a key of the scope, in the keys' epoch
    std::uint32_t watchBegin = 0, watchEnd = 0;
  };
  // Remembers the whole closure of `a`, if the memory budget allows.
  void rememberClosure(NameId a);
  static constexpr std::size_t kClosureMemoBudget = std::size_t{32} << 20;  // bytes
  std::vector<std::unique_ptr<std::vector<std::uint64_t>>> closureMemos_;   // by name, once one is
  std::vector<std::uint64_t> spentOnName_;  // by name: its closures' work, up to a pass
  std::size_t closureMemoBytes_ = 0;

  std::vector<DependencyState> dependencies_;
  std::vector<NameState> nameStates_;
  std::ptrdiff_t switchedOff_ = 0;

  bool componentsFound_ = false;
  std::vector<std::uint32_t> component_;       // by name
  std::vector<std::uint32_t> componentScope_;  // by component: its names in the scope
  std::vector<std::uint32_t> componentScopeAt_, componentSeedAt_;  // epoch stamps
  std::uint32_t seedEpoch_ = 0;

  std::uint32_t epoch_ = 0;
  std::uint32_t fired_ = 0;
  std::uint32_t neededEpoch_ = 0;
  std::vector<std::uint32_t> needed_;  // a name: derive() needs it
  std::vector<NameId> names_;
  std::size_t queueHead_ = 0;

  std::uint32_t scopeEpoch_ = 0;
  std::uint32_t keyEpoch_ = 0;  // the epoch of the scope's keys
  bool keysMarked_ = false;
  bool keyReached_ = false;  // the last closure reached a marked key
  // The highest rank of a name of the scope, while known.
  std::uint32_t scopeTopRank_ = 0;
  bool scopeTopRankKnown_ = false;
  std::vector<NameId> scopeNames_;  // as set, with those dropped since
  std::size_t scopeSize_ = 0;
  std::size_t scopeUnderived_ = 0;  // names of the scope that are not derivable
  std::size_t scopeReached_ = 0;

  std::uint64_t work_ = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_CLOSURE_H_
