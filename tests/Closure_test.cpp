// The design account's closures that stop early (at a target, at a marked
// name, once the scope is reached, or at names ranked out of reach)
// against closures run to the end, on problems with a name on many left
// sides, which such closures take up toward what they look for first, and
// on sparse ones.

#include "design/Closure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

namespace depkeep {
namespace {

struct Fd {
  NameList left, right;
};

// A derivation of `target` from `seed`: each step's dependency stands on
// what was reached before it and adds names of its right side.
bool derives(const std::vector<Fd>& fds, const NameList& seed, const std::vector<DesignStep>& steps,
             NameId target) {
  std::set<NameId> z(seed.begin(), seed.end());
  for (const DesignStep& step : steps) {
    const Fd& fd = fds[static_cast<std::size_t>(step.dependency)];
    for (NameId a : fd.left)
      if (z.count(a) == 0) return false;
    for (NameId a : step.adds) {
      if (std::find(fd.right.begin(), fd.right.end(), a) == fd.right.end()) return false;
      z.insert(a);
    }
  }
  return z.count(target) > 0;
}

TEST(ClosureTest, ClosuresThatStopEarlyAgreeWithClosuresToTheEnd) {
  constexpr NameId kNames = 24, kHub = 0;
  std::mt19937 random(20270104);
  auto below = [&](std::size_t n) { return static_cast<NameId>(random() % n); };
  auto some = [&](std::size_t most) {
    NameList names;
    for (std::size_t k = below(most + 1); k > 0; --k) {
      const NameId a = below(kNames);
      if (std::find(names.begin(), names.end(), a) == names.end()) names.push_back(a);
    }
    return names;
  };
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    // In even rounds the hub is on the left of most dependencies, often
    // with another name; odd rounds have few dependencies, whose names
    // rank apart.
    const bool hub = round % 2 == 0;
    std::vector<Fd> fds;
    for (std::size_t k = hub ? 64 + below(80) : 4 + below(20); k > 0; --k) {
      Fd fd{some(hub ? 1 : 2), some(2)};
      if (hub && below(8) != 0 && std::find(fd.left.begin(), fd.left.end(), kHub) == fd.left.end())
        fd.left.push_back(kHub);
      fds.push_back(fd);
    }
    Closure closure(kNames);
    for (const Fd& fd : fds)
      closure.add(fd.left.data(), fd.left.data() + fd.left.size(), fd.right.data(),
                  fd.right.data() + fd.right.size());
    closure.ready();
    std::vector<bool> on(fds.size(), true);
    for (std::size_t d = 0; d < fds.size(); ++d)
      if (below(10) == 0) {
        closure.enable(d, false);
        on[d] = false;
      }
    for (int question = 0; question < 60; ++question) {
      NameList seed = some(2);
      if (below(2) == 0) seed.push_back(kHub);
      std::sort(seed.begin(), seed.end());
      seed.erase(std::unique(seed.begin(), seed.end()), seed.end());
      const std::vector<NameId> all = closure.close(seed);
      const std::set<NameId> reach(all.begin(), all.end());

      const NameId target = below(kNames);
      ASSERT_EQ(closure.reaches(seed, target), reach.count(target) > 0);
      if (reach.count(target) > 0) {
        EXPECT_TRUE(derives(fds, seed, closure.derive(target), target));
      }

      NameList scope = some(6);
      closure.setScope(scope);
      // A name dropped from the scope, as the BCNF split drops them.
      if (!scope.empty() && below(2) == 0) {
        const std::size_t k = below(scope.size());
        closure.dropFromScope(scope[k]);
        scope.erase(scope.begin() + static_cast<std::ptrdiff_t>(k));
      }
      std::set<NameId> within;
      for (NameId a : closure.closeWithinScope(seed))
        if (closure.inScope(a)) within.insert(a);
      std::set<NameId> expected;
      for (NameId a : scope)
        if (reach.count(a) > 0) expected.insert(a);
      EXPECT_EQ(within, expected);
      EXPECT_EQ(closure.coversScope(seed),
                expected.size() == std::set<NameId>(scope.begin(), scope.end()).size());

      // Keys of the scope marked (by hand, or by covering it alone) stop
      // the searches that reach them with the same answers; switching a
      // dependency off forgets them.
      for (NameId k = 0; k < kNames; ++k) {
        if (below(3) != 0) continue;
        if (below(2) == 0) {
          closure.coversScope({k});
        } else {
          const std::vector<NameId> fromK = closure.close({k});
          const std::set<NameId> held(fromK.begin(), fromK.end());
          if (std::all_of(scope.begin(), scope.end(), [&](NameId a) { return held.count(a) > 0; }))
            closure.markScopeKey(k);
        }
      }
      const std::size_t off = below(fds.size());
      const bool switchOff = on[off] && below(3) == 0;
      if (switchOff) closure.enable(off, false);
      const std::vector<NameId> now = closure.close(seed);
      const std::set<NameId> reachNow(now.begin(), now.end());
      for (NameId a : scope) ASSERT_EQ(closure.reachesInScope(seed, a), reachNow.count(a) > 0);
      const bool covers =
          std::all_of(scope.begin(), scope.end(), [&](NameId a) { return reachNow.count(a); });
      EXPECT_EQ(closure.coversScope(seed), covers);
      // Stopped at a key, the seed covers the scope; otherwise the closure
      // went to the end.
      if (closure.closeUntilScopeKey(seed)) {
        EXPECT_TRUE(covers);
      } else {
        EXPECT_EQ(std::set<NameId>(closure.names().begin(), closure.names().end()), reachNow);
      }
      if (switchOff) closure.enable(off, true);
    }
  }
}

// Z -> X -> Y: Z ranks above X, so {X} cannot cover a scope with Z; once
// Z is dropped from the scope {X, Y, Z}, it covers what is left.
TEST(ClosureTest, ANameDroppedFromTheScopeRanksNoMore) {
  constexpr NameId kX = 0, kY = 1, kZ = 2;
  Closure closure(3);
  const NameId x[] = {kX}, y[] = {kY}, z[] = {kZ};
  closure.add(z, z + 1, x, x + 1);
  closure.add(x, x + 1, y, y + 1);
  closure.ready();
  // Ranked once searches that found nothing have cost a pass over the
  // dependencies.
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(closure.reaches({kY}, kZ));
  closure.setScope({kX, kY, kZ});
  EXPECT_FALSE(closure.coversScope({kX}));
  closure.dropFromScope(kZ);
  EXPECT_TRUE(closure.coversScope({kX}));
  std::set<NameId> within;
  for (NameId a : closure.closeWithinScope({kX}))
    if (closure.inScope(a)) within.insert(a);
  EXPECT_EQ(within, (std::set<NameId>{kX, kY}));
}

}  // namespace
}  // namespace depkeep
