#include "design/Design.h"

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

#include "base/IdLists.h"
#include "base/RadixSort.h"
#include "base/Repeats.h"
#include "base/SideThread.h"
#include "design/BcnfSplit.h"
#include "design/Closure.h"
#include "design/Cover.h"
#include "design/Keys.h"
#include "design/LostDependencies.h"
#include "design/NormalForms.h"
#include "design/Repair.h"
#include "design/SchemaScope.h"
#include "design/Synthesis.h"
#include "design/WorkLimit.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/Problem.h"

namespace depkeep {

namespace {

// Adds the cover's dependencies to an engine made for them, and readies it.
void add_cover(const std::vector<CoverDependency>& list, Closure& closure) {
  for (const CoverDependency& dependency : list)
    closure.add(dependency.left.data(), dependency.left.data() + dependency.left.size(),
                &dependency.right, &dependency.right + 1);
  closure.ready();
}

// The BCNF design's engine and limit, and whether it finished within the
// limit it ran under.
struct BcnfRun {
  explicit BcnfRun(std::uint64_t mostAllowed) : limit(mostAllowed) {}
  std::unique_ptr<Closure> engine;
  WorkLimit limit;
  bool done = false;
};

// The dependencies of `closure` whose left side lies in the scope and whose
// right side adds a name of it, found through `byRight` (the dependencies
// by the names of their right sides); `seen` is a mark by dependency.
// Adds to `steps` a step a dependency visited and a left name read.
std::vector<int> adding_within(const Closure& closure, const IdLists& byRight,
                               const NameList& names, std::vector<std::uint32_t>& seen,
                               std::uint32_t mark, std::uint64_t& steps) {
  std::vector<int> within;
  for (NameId a : names)
    for (std::uint32_t d : byRight[a]) {
      ++steps;
      if (seen[d] == mark) continue;
      seen[d] = mark;
      const IdSpan left = closure.leftIds(d);
      steps += left.size();
      if (std::find(left.begin(), left.end(), a) != left.end()) continue;
      if (std::all_of(left.begin(), left.end(), [&](NameId b) { return closure.inScope(b); }))
        within.push_back(static_cast<int>(d));
    }
  sort_distinct_below(within, closure.count());
  return within;
}

// For each schema line, the first line with the same names in the same
// order: itself when none comes before.
std::vector<std::uint32_t> first_of_each_line(const Decomposition& decomposition) {
  std::vector<std::uint32_t> firstOf(static_cast<std::size_t>(decomposition.count()));
  std::iota(firstOf.begin(), firstOf.end(), 0U);
  for (const Repeat& repeat : repeated_lists(
           firstOf.size(), [&](std::uint32_t j) { return decomposition.ids(static_cast<int>(j)); }))
    firstOf[repeat.item] = repeat.first;
  return firstOf;
}

// Keys and forms of one schema (or the universe), whose scope is set.
// The hints are the cover's dependencies with the left side inside.
// Adds to `walked` the steps taken outside the closure finding them, and
// sets `searched` to the key search's and the forms' set operations: the
// schema's budget counts both, and the account's total after it.
SchemaDesign judge(SchemaScope& schema, bool universe, const DesignLimits& limits,
                   const IdLists& byRight, std::vector<std::uint32_t>& seen, std::uint32_t mark,
                   std::uint64_t& walked, std::uint64_t& searched) {
  Closure& closure = schema.closure();
  std::vector<LocalDependency> hints;
  // The schema is closed when no dependency inside leads out of it; then
  // the dependencies inside imply all that hold in it.
  bool closed = true;
  std::vector<int> within;
  std::size_t leftScan = 0;
  for (NameId a : schema.names()) leftScan += closure.watcherCount(a);
  if (universe) {
    within.resize(closure.count());
    for (std::size_t d = 0; d < within.size(); ++d) within[d] = static_cast<int>(d);
  } else if (leftScan <= 64 * schema.size() + 4096) {
    within = closure.dependenciesWithin(schema.names());
    walked += leftScan;
  } else {
    // Names of the schema on the left of many dependencies (K -> A1, ...,
    // K -> An, with a schema (K, Ai) each) would make finding the
    // dependencies inside quadratic; only those adding a name of the
    // schema are hints, and whether the schema is closed stays unknown,
    // which the key search then does not assume.
    within = adding_within(closure, byRight, schema.names(), seen, mark, walked);
    closed = false;
  }
  // Each hint holds two bitsets of the schema's size: past this many bits
  // (a large universe, say) they would cost memory quadratic in the input,
  // so the schema is left undecided, as a spent budget leaves it.
  constexpr std::uint64_t kHintBits = std::uint64_t{1} << 28;
  if (std::uint64_t{2} * within.size() * schema.size() > kHintBits) {
    SchemaDesign design;
    design.keysComplete = false;
    design.budgetSpent = true;
    return design;
  }
  // Each hint's bitsets are written word by word: nested wide schemas over
  // many dependencies wrote gigabytes of them, uncounted, to be judged
  // undecided when their key searches ran out of budget.
  walked += 2 * within.size() * ((schema.size() + 63) / 64);
  hints.reserve(within.size());
  for (int d : within) {
    LocalDependency hint{LocalSet(schema.size()), LocalSet(schema.size())};
    for (NameId a : closure.leftIds(static_cast<std::size_t>(d))) hint.left.add(schema.local(a));
    const IdSpan right = closure.rightIds(static_cast<std::size_t>(d));
    if (right.size() <= 4 * schema.size() + 16) {
      for (NameId a : right) {
        if (closure.inScope(a)) {
          hint.right.add(schema.local(a));
        } else {
          closed = false;
        }
      }
    } else {
      // A right side far longer than the schema (K -> A1 ... An, read for
      // each schema (K, Ai)): look its names up from the schema's side.
      std::size_t inside = 0;
      for (NameId a : schema.names()) {
        const IdSpan holders = byRight[a];
        if (std::binary_search(holders.begin(), holders.end(), static_cast<std::uint32_t>(d))) {
          hint.right.add(schema.local(a));
          ++inside;
        }
      }
      if (inside < right.size()) closed = false;
    }
    hints.push_back(std::move(hint));
  }
  Budget budget(closure, limits.budget);
  budget.spend(walked);
  const KeySearch keys = find_keys(schema, hints, closed, limits.maxKeys, budget);
  SchemaDesign design;
  judge_forms(schema, keys, hints, closed, budget, design);
  design.budgetSpent = keys.budgetSpent || budget.spent();
  // The key search's and the forms' steps count against the account's
  // total too: without them, schemas that each spend their own budget on
  // set operations ran far past it (600 schemas of 599 names, 2 MB: 3 s).
  searched = budget.extra() - walked;
  return design;
}

}  // namespace

DesignAccount design_account(const Decomposition& decomposition, const Dependencies& dependencies,
                             const DesignFacts& facts, const DesignLimits& limits) {
  std::promise<DesignFacts> given;
  given.set_value(facts);
  return design_account(decomposition, dependencies, given.get_future().share(), limits);
}

DesignAccount design_account(const Decomposition& decomposition, const Dependencies& dependencies,
                             std::shared_future<DesignFacts> facts, const DesignLimits& limits) {
  DesignAccount account;
  const std::size_t nameCount = decomposition.table()->size();
  // The cover may take half the budget: where it cannot finish, the
  // schemas and designs still get the rest, and they stop at the names
  // of a schema where the cover's closures go on. Its list may hold no
  // more names than that half.
  const std::uint64_t coverLimit = limits.totalBudget / 2;
  bool listed = false;
  auto list = [&] { listed = cover_candidates(dependencies, coverLimit, account.cover); };
  // On a large problem the cover's candidates are listed on a thread of
  // their own while the closure is built; each takes a while, and neither
  // needs the other.
  const bool threads = limits.sideThreads && worth_side_threads(decomposition, dependencies);
  std::optional<SideThread> listing;
  if (threads) {
    listing.emplace(list);
  } else {
    list();
  }
  Closure original(dependencies, nameCount);
  if (listing) listing->join();
  CoverRun coverRun;
  account.coverDone = listed && reduce_to_minimal_cover(original, coverLimit, limits.totalBudget,
                                                        account.cover, coverRun);
  const std::uint64_t coverWork = coverRun.ownWork + original.work();
  // Everything else closes under the cover when there is one: equivalent,
  // and smaller.
  Closure cover(nameCount);
  add_cover(account.cover, cover);
  Closure& closure = account.coverDone ? cover : original;
  // Steps the schemas' judgements took outside the closures.
  std::uint64_t judged = 0;
  // The key searches' and the forms' set operations.
  std::uint64_t searched = 0;
  // Work done so far, by every closure engine of the account.
  auto used = [&] { return coverRun.ownWork + original.work() + cover.work() + judged + searched; };
  // A hopeless cover ends the account: the schemas close with the same
  // dear closures, and would spend the budget deciding nothing.
  auto spent = [&] { return coverRun.hopeless || used() > limits.totalBudget; };
  auto budgetLeft = [&] { return limits.totalBudget - std::min(limits.totalBudget, used()); };
  std::vector<std::uint32_t> localOf(nameCount, 0);
  auto cut = [] {
    SchemaDesign design;
    design.keysComplete = false;
    design.budgetSpent = true;
    return design;
  };

  account.universe.resize(nameCount);
  for (std::size_t a = 0; a < nameCount; ++a) account.universe[a] = static_cast<NameId>(a);
  // The BCNF design closes on an engine of its own, fresh from the cover,
  // so that on a large problem it runs beside the rest of the account. Its
  // limit depends on what the rest spends: until that is known it runs
  // under the most the limit can be, and its answer is then taken as the
  // limit, once known, gives it.
  BcnfRun bcnf(limits.totalBudget - std::min(limits.totalBudget, coverWork));
  auto designBcnf = [&] {
    if (account.coverDone) {
      bcnf.engine = std::make_unique<Closure>(nameCount);
      add_cover(account.cover, *bcnf.engine);
    } else {
      bcnf.engine = std::make_unique<Closure>(dependencies, nameCount);
    }
    bcnf.done =
        bcnf_split(account.universe, *bcnf.engine, bcnf.limit, account.bcnf) &&
        lost_dependencies(account.bcnf, original, *bcnf.engine, bcnf.limit, account.bcnfLost);
  };
  std::optional<SideThread> bcnfAhead;
  if (threads && !spent()) bcnfAhead.emplace(designBcnf);
  // A failure of the rest stops the split at its next check, rather than
  // at the most it may spend.
  struct StopOnLeaving {
    WorkLimit& limit;
    ~StopOnLeaving() { limit.lower(0); }
  } stopOnLeaving{bcnf.limit};

  const IdLists byRight = IdLists::transposeOf(
      closure.count(), nameCount, [&closure](std::size_t d) { return closure.rightIds(d); });
  std::vector<std::uint32_t> seen(closure.count(), 0);
  std::uint32_t mark = 0;
  // A line repeated word for word gets the same judgement: many copies of
  // a schema whose names sit on many dependencies would each walk them
  // again. The line's own order counts, as it places the names. A copy is
  // charged what its first judgement's closures cost, so the account runs
  // out of budget where judging it again would have.
  const std::vector<std::uint32_t> firstOf = first_of_each_line(decomposition);
  std::vector<std::uint64_t> closureWork(firstOf.size(), 0);
  account.schemas.reserve(firstOf.size());
  account.sameAs.assign(firstOf.size(), -1);
  for (std::size_t j = 0; j < firstOf.size(); ++j) {
    if (spent()) {
      account.schemas.push_back(cut());
      continue;
    }
    if (firstOf[j] != j) {
      account.schemas.push_back(account.schemas[firstOf[j]]);
      account.sameAs[j] = static_cast<int>(firstOf[j]);
      judged += closureWork[firstOf[j]];
      continue;
    }
    const IdSpan ids = decomposition.ids(static_cast<int>(j));
    const std::uint64_t before = used();
    std::uint64_t walked = 0, keySearch = 0;
    SchemaScope schema(closure, original, localOf, ids.begin(), ids.end());
    account.schemas.push_back(
        judge(schema, false, limits, byRight, seen, ++mark, walked, keySearch));
    closureWork[j] = used() - before;
    judged += walked;
    searched += keySearch;
  }

  SchemaScope universe(closure, original, localOf, account.universe.data(),
                       account.universe.data() + nameCount);
  // No walk: the universe holds every dependency. Its key search, one and
  // bounded by its own budget, is left out of the total: it decides how
  // much of the total is left for the designs after it.
  std::uint64_t walked = 0, keySearch = 0;
  account.universeDesign =
      spent() ? cut() : judge(universe, true, limits, byRight, seen, ++mark, walked, keySearch);
  NameList universeKey;
  if (!account.universeDesign.keys.empty()) {
    universeKey = account.universeDesign.keys.front();
  } else if (!spent()) {
    Budget rest(closure, budgetLeft());
    LocalSet key = LocalSet::full(nameCount);
    // Cut short, it leaves the account's budget spent, and no key.
    if (reduce_to_key(universe, key, rest)) universeKey = universe.ids(key);
  }
  closure.setScope(account.universe);
  account.synthesisDone =
      account.coverDone && !spent() &&
      synthesize(account.cover, universeKey, closure, budgetLeft(), account.synthesis);
  account.repairDone = false;
  if (!spent()) {
    const DesignFacts& found = facts.get();
    account.repairDone = repair(decomposition, dependencies, found.lostDependencies, found.lossless,
                                universeKey, closure, budgetLeft(), account.repair);
  }
  // The BCNF design may take what is left, but no more than four times
  // what the account took since the cover in closures and walks (the key
  // searches' set operations aside), and a million steps: a split
  // along a chain holds all below each link, n^2 names in all, and would
  // spend what is left deciding nothing (8,000 names: four times as long
  // as the schemas' judgements and everything else). The splits that
  // finish on the bench's shapes take less than twice that.
  const bool bcnfTried = !spent();
  const std::uint64_t bcnfShare = 4 * (used() - searched - coverWork) + (std::uint64_t{1} << 20);
  const std::uint64_t bcnfLimit = bcnfTried ? std::min(budgetLeft(), bcnfShare) : 0;
  bcnf.limit.lower(bcnfLimit);
  if (bcnfAhead) {
    bcnfAhead->join();
  } else if (bcnfTried) {
    designBcnf();
  }
  account.bcnfDone = bcnfTried && bcnf.done && bcnf.limit.highestChecked() <= bcnfLimit;
  if (!account.bcnfDone) {
    account.bcnf.clear();
    account.bcnfLost.clear();
  }
  const std::uint64_t bcnfWork = account.bcnfDone ? bcnf.engine->work() : 0;
  account.complete = account.coverDone && account.synthesisDone && account.repairDone &&
                     account.bcnfDone && !spent() && used() + bcnfWork <= limits.totalBudget;
  return account;
}

}  // namespace depkeep
