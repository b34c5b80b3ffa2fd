#include "design/Cover.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "base/Hash.h"
#include "base/KeepMarked.h"
#include "base/Repeats.h"
#include "problem/Dependencies.h"

namespace depkeep {

namespace {

// Keeps the first of each set of equal dependencies, in order. The hash
// is keyed, so that no input can make many unequal ones collide. (Indexes
// fit 32 bits: the closures index every name of every side in 32 bits.)
void drop_repeats(std::vector<CoverDependency>& cover) {
  const std::uint64_t key = process_hash_key();
  std::vector<std::uint32_t> items(cover.size());
  std::iota(items.begin(), items.end(), 0U);
  auto hash = [&](std::uint32_t i) { return mix_ids(mix64(key ^ cover[i].right), cover[i].left); };
  auto same = [&](std::uint32_t i, std::uint32_t k) {
    return cover[i].right == cover[k].right && cover[i].left == cover[k].left;
  };
  std::vector<bool> keep(cover.size(), true);
  for (const Repeat& repeat : find_repeats(items, hash, same)) keep[repeat.item] = false;
  keep_marked(cover, keep);
}

// Whether a pass over `total` dependencies, `done` of them having cost
// `work` after `before` was spent, is bound to pass `limit`, spread evenly;
// asked at each eighth of the pass, and at 16, 32, 64, ... before the
// first eighth: there for passing eight times `budget` (`hopeless`), or,
// from 64 on, four times the limit. On problems whose closures reach most
// names the cover cannot finish, and finding that out only at the limit,
// or at the first eighth of a long pass, spends the account's budget for
// nothing (a random problem of 20,000 dependencies spent half of it
// before its first eighth, on a pass bound to need nine times the limit).
bool bound_to_pass(std::uint64_t before, std::uint64_t work, std::size_t done, std::size_t total,
                   std::uint64_t limit, std::uint64_t budget, bool& hopeless) {
  const std::size_t eighth = std::max<std::size_t>(total / 8, 1);
  if (done == 0) return false;
  const std::uint64_t projected = before + work * total / done;
  if (done < eighth && done >= 16 && (done & (done - 1)) == 0) {
    if (projected / 8 > budget) {
      hopeless = true;
      return true;
    }
    return done >= 64 && projected / 4 > limit;
  }
  return done % eighth == 0 && projected > limit;
}

}  // namespace

bool cover_candidates(const Dependencies& dependencies, std::uint64_t nameLimit,
                      std::vector<CoverDependency>& candidates) {
  candidates.clear();
  std::uint64_t listed = 0;
  std::size_t rights = 0;
  for (int d = 0; d < dependencies.count(); ++d) rights += dependencies.rightIds(d).size();
  candidates.reserve(rights);
  NameList outside;
  for (int d = 0; d < dependencies.count(); ++d) {
    const IdSpan left = dependencies.leftIds(d);
    NameList sorted(left.begin(), left.end());
    std::sort(sorted.begin(), sorted.end());
    outside.clear();
    for (NameId a : dependencies.rightIds(d))
      if (!std::binary_search(sorted.begin(), sorted.end(), a)) outside.push_back(a);
    listed += std::uint64_t{sorted.size()} * outside.size();
    if (listed > nameLimit) {
      candidates.clear();
      return false;
    }
    // The last takes the sorted side itself: millions of small lists are
    // most of the listing's time.
    for (std::size_t k = 0; k + 1 < outside.size(); ++k) candidates.push_back({sorted, outside[k]});
    if (!outside.empty()) candidates.push_back({std::move(sorted), outside.back()});
  }
  drop_repeats(candidates);
  return true;
}

bool minimal_cover(const Dependencies& dependencies, Closure& closure, std::uint64_t workLimit,
                   std::vector<CoverDependency>& cover, CoverRun& run) {
  run = CoverRun{};
  return cover_candidates(dependencies, workLimit, cover) &&
         reduce_to_minimal_cover(closure, workLimit, workLimit, cover, run);
}

bool reduce_to_minimal_cover(Closure& closure, std::uint64_t workLimit, std::uint64_t budget,
                             std::vector<CoverDependency>& cover, CoverRun& run) {
  run = CoverRun{};
  // Left names that the rest of the left side does without: the list is
  // equivalent to the cover throughout, so its closures serve.
  const std::uint64_t before = closure.work();
  for (std::size_t d = 0; d < cover.size(); ++d) {
    if (closure.work() > workLimit ||
        bound_to_pass(before, closure.work() - before, d, cover.size(), workLimit, budget,
                      run.hopeless)) {
      cover.clear();
      return false;
    }
    CoverDependency& dependency = cover[d];
    if (dependency.left.size() < 2) {
      if (dependency.left.size() == 1 && closure.reaches({}, dependency.right))
        dependency.left.clear();
      continue;
    }
    // Once the rest of the side derives the right one, a name that
    // derivation does without goes without a closure of its own: the rest
    // still derives it. The same names go as when each is tried, never
    // with more closures, and a wide side with a narrow derivation inside
    // costs a few, not one a name. One that needs a closure a name is
    // checked against the limit name by name.
    // Reading a derivation costs what it holds: on a side of a few names
    // each is tried.
    constexpr std::size_t kWide = 16;
    const NameList& left = dependency.left;  // ascending
    std::vector<bool> kept(left.size(), true), needed(left.size(), true);
    NameList seed;
    auto derives = [&](std::size_t without) {
      seed.clear();
      for (std::size_t k = 0; k < left.size(); ++k)
        if (kept[k] && k != without) seed.push_back(left[k]);
      if (!closure.reaches(seed, dependency.right)) return false;
      if (left.size() <= kWide) return true;
      needed.assign(left.size(), false);
      for (NameId a : closure.support(dependency.right))
        needed[static_cast<std::size_t>(std::lower_bound(left.begin(), left.end(), a) -
                                        left.begin())] = true;
      return true;
    };
    for (std::size_t i = left.size(); i-- > 0;) {
      if (needed[i]) {
        if (closure.work() > workLimit) {
          cover.clear();
          return false;
        }
        if (!derives(i)) continue;
      }
      kept[i] = false;
    }
    NameList reduced;
    for (std::size_t k = 0; k < left.size(); ++k)
      if (kept[k]) reduced.push_back(left[k]);
    dependency.left = std::move(reduced);
  }
  drop_repeats(cover);
  // Dependencies that the others imply, dropped one at a time in order.
  Closure own(closure.nameCount());
  for (const CoverDependency& dependency : cover)
    own.add(dependency.left.data(), dependency.left.data() + dependency.left.size(),
            &dependency.right, &dependency.right + 1);
  own.ready();
  std::vector<bool> keep(cover.size(), true);
  // A name that only one kept dependency gives can come from no other:
  // that dependency stays, without a closure (a ring's each).
  std::vector<std::uint32_t> givers(closure.nameCount(), 0);
  for (const CoverDependency& dependency : cover) ++givers[dependency.right];
  for (std::size_t i = 0; i < cover.size(); ++i) {
    if (givers[cover[i].right] == 1) continue;
    if (own.work() + closure.work() > workLimit ||
        bound_to_pass(closure.work(), own.work(), i, cover.size(), workLimit, budget,
                      run.hopeless)) {
      run.ownWork = own.work();
      cover.clear();
      return false;
    }
    own.enable(i, false);
    if (own.reaches(cover[i].left, cover[i].right)) {
      keep[i] = false;
      --givers[cover[i].right];
    } else {
      own.enable(i, true);
    }
  }
  keep_marked(cover, keep);
  run.ownWork = own.work();
  return true;
}

}  // namespace depkeep
