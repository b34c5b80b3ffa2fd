// The design account on threads beside the caller's gives the answers it
// gives on one thread.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "design/Design.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/Problem.h"

namespace depkeep {
namespace {

// On a large problem the BCNF design runs beside the rest of the account,
// before its limit is known; its answer must be the one the limit gives,
// as when everything runs on one thread: at the least budget where the
// split finishes, at one step less, where it is cut after the rest is
// done, and where it never finishes (a chain of rings, each link's
// closure holding all the rings after it, stops at its share). Splits
// that peel pairs, and that leave dependencies lost.
TEST(DesignThreadsTest, ABcnfDesignRunAheadTakesTheLimitItIsGiven) {
  const int n = 2100;
  auto name = [](char letter, int i) { return letter + std::to_string(i); };
  std::string pairs = "(A0)\n\n";
  for (int i = 0; i < n; ++i) pairs += name('A', i) + " -> " + name('B', i) + "\n";
  std::string hub;
  for (int i = 0; i < n; ++i) hub += "(B, " + name('C', i) + ")\n";
  hub += "\n";
  for (int j = 0; j < n; ++j) hub += name('Z', j) + " " + name('W', j) + " -> B\n";
  std::string rings, ringDependencies;
  const int ringSize = 10;
  for (int first = 0; first < n; first += ringSize) {
    for (int i = 0; i < ringSize; ++i) {
      const int next = first + (i + 1) % ringSize;
      rings += name('A', first + i) + " " + name('A', next) + "\n";
      ringDependencies += name('A', first + i) + " -> " + name('A', next) + "\n";
    }
    if (first + ringSize < n)
      ringDependencies += name('A', first) + " -> " + name('A', first + ringSize) + "\n";
  }
  rings += "\n" + ringDependencies;
  const struct {
    const char* what;
    const std::string& text;
    bool finishes;
  } cases[] = {{"pairs", pairs, true}, {"hub", hub, true}, {"rings", rings, false}};
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.text);
    ASSERT_TRUE(worth_side_threads(problem)) << c.what;
    auto account = [&](std::uint64_t budget, bool sideThreads) {
      DesignLimits limits;
      limits.totalBudget = budget;
      limits.sideThreads = sideThreads;
      return design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
    };
    // Budgets, and whether the split finishes within each.
    std::vector<std::pair<std::uint64_t, bool>> budgets{{DesignLimits{}.totalBudget, c.finishes}};
    if (c.finishes) {
      std::uint64_t cut = 1, done = DesignLimits{}.totalBudget;
      while (done - cut > 1) {
        const std::uint64_t middle = cut + (done - cut) / 2;
        (account(middle, false).bcnfDone ? done : cut) = middle;
      }
      const DesignAccount justCut = account(cut, false);
      EXPECT_TRUE(justCut.synthesisDone && justCut.repairDone) << c.what;
      budgets.insert(budgets.end(), {{cut, false}, {done, true}});
    }
    for (const auto& [budget, finishes] : budgets) {
      const DesignAccount beside = account(budget, true);
      const DesignAccount alone = account(budget, false);
      EXPECT_EQ(alone.bcnfDone, finishes) << c.what << " " << budget;
      EXPECT_EQ(beside.bcnfDone, alone.bcnfDone) << c.what << " " << budget;
      EXPECT_EQ(beside.bcnf, alone.bcnf) << c.what << " " << budget;
      EXPECT_EQ(beside.bcnfLost, alone.bcnfLost) << c.what << " " << budget;
      EXPECT_EQ(beside.complete, alone.complete) << c.what << " " << budget;
    }
  }
}

}  // namespace
}  // namespace depkeep
