// The minimal cover within its limits: a pass bound to pass the limit
// gives up early, a wide left side is reduced closure by closure against
// the limit, a target that no seed can reach costs no closure, the list
// of candidates holds no more names than it, and a cover cut short leaves
// the rest of the account its half of the budget.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "design/Closure.h"
#include "design/Cover.h"
#include "design/Design.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/Problem.h"

namespace depkeep {
namespace {

TEST(CoverLimitsTest, ACoverThatCannotFinishGivesUpEarly) {
  // Each Ai, Bi -> Ci first: dropping Bi closes {Ai} round the whole cycle
  // A0 -> A1 -> ... -> A0, so every one costs about n steps. (Ci -> Bi
  // gives Bi: a name that none gives would tell at once that {Ai} cannot
  // reach Ci.)
  const int n = 1000;
  std::string text = "(A0)\n\n";
  for (int i = 0; i < n; ++i)
    text +=
        "A" + std::to_string(i) + ", B" + std::to_string(i) + " -> C" + std::to_string(i) + "\n";
  for (int i = 0; i < n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string((i + 1) % n) + "\n";
  for (int i = 0; i < n; ++i) text += "C" + std::to_string(i) + " -> B" + std::to_string(i) + "\n";
  const Problem problem = read_problem(text);
  const std::size_t names = problem.decomposition->table()->size();
  const struct {
    std::uint64_t limit;
    bool done;
    std::uint64_t mostWork;
    bool hopeless;
  } cases[] = {
      // bound to pass eight times the limit: stops at 16 dependencies
      {200'000, false, 80'000, true},
      // bound to pass the limit: stops at the first eighth
      {2'000'000, false, 1'200'000, false},
      {20'000'000, true, 20'000'000, false},
  };
  for (const auto& c : cases) {
    Closure closure(*problem.dependencies, names);
    std::vector<CoverDependency> cover;
    CoverRun run;
    EXPECT_EQ(minimal_cover(*problem.dependencies, closure, c.limit, cover, run), c.done)
        << c.limit;
    EXPECT_LE(closure.work() + run.ownWork, c.mostWork) << c.limit;
    EXPECT_EQ(run.hopeless, c.hopeless) << c.limit;
    EXPECT_EQ(cover.empty(), !c.done) << c.limit;
  }
}

TEST(CoverLimitsTest, AWideLeftSideIsReducedWithinTheLimit) {
  // X1 ... Xn -> Y: trying each left name for extraneous costs a closure
  // of n names, and the limit was checked only between dependencies, so
  // one such side took n^2 steps whatever the limit. With X1 -> Y beside
  // it, the derivation of Y uses X1 alone, and the rest go at once.
  const int n = 3000;
  std::string wide;
  for (int i = 1; i <= n; ++i) wide += (i > 1 ? ", X" : "X") + std::to_string(i);
  wide += " -> Y\n";
  const struct {
    const char* what;
    std::string text;
    bool done;
    std::size_t coverSize;  // when done
  } cases[] = {
      {"needs every name", "(Y)\n\n" + wide, false, 0},
      {"one name derives it", "(Y)\n\n" + wide + "X1 -> Y\n", true, 1},
  };
  const std::uint64_t limit = 1'000'000;
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.text);
    Closure closure(*problem.dependencies, problem.decomposition->table()->size());
    std::vector<CoverDependency> cover;
    CoverRun run;
    EXPECT_EQ(minimal_cover(*problem.dependencies, closure, limit, cover, run), c.done) << c.what;
    // One closure past the limit at most.
    EXPECT_LE(closure.work() + run.ownWork, limit + 4 * n) << c.what;
    EXPECT_EQ(cover.size(), c.coverSize) << c.what;
  }
}

TEST(CoverLimitsTest, ATargetWhoseGiversNeedNamesNoneGivesCostsNoClosure) {
  // A chain Ai, Bi -> Ai+1, Bi+1 with Ai, Bi, Ci -> U beside each link, Ci
  // given by none: trying Ci for extraneous closed Ai, Bi down the rest of
  // the chain, and so did dropping Ai, Bi, Ci -> U when the others could
  // give U: n^2 steps. No seed without some Cj fires a dependency that
  // gives U.
  const int n = 2000;
  std::string text = "(U)\n\n";
  auto named = [](char c, int i) { return std::string(1, c) + std::to_string(i); };
  auto side = [&](int i) { return named('A', i) + ", " + named('B', i); };
  for (int i = 0; i < n; ++i)
    text += side(i) + " -> " + named('A', i + 1) + ", " + named('B', i + 1) + "\n";
  for (int i = 0; i < n; ++i) text += side(i) + ", " + named('C', i) + " -> U\n";
  const Problem problem = read_problem(text);
  Closure closure(*problem.dependencies, problem.decomposition->table()->size());
  std::vector<CoverDependency> cover;
  CoverRun run;
  const std::uint64_t limit = 100 * n;
  ASSERT_TRUE(minimal_cover(*problem.dependencies, closure, limit, cover, run));
  EXPECT_LE(closure.work() + run.ownWork, limit);
  // Each link's two names and U: none is implied by the rest.
  EXPECT_EQ(cover.size(), static_cast<std::size_t>(3 * n));
}

TEST(CoverLimitsTest, ACoverListsNoMoreLeftNamesThanItsLimit) {
  // X1 ... Xn -> Y1 ... Yn: a copy of the left side for each right name,
  // n^2 names, was listed before any limit was looked at (40,000 names of
  // input took 1.5 GB).
  const int n = 200;
  std::string left, right;
  for (int i = 1; i <= n; ++i) {
    left += (i > 1 ? ", X" : "X") + std::to_string(i);
    right += (i > 1 ? ", Y" : "Y") + std::to_string(i);
  }
  const Problem problem = read_problem("(X1)\n\n" + left + " -> " + right + "\n");
  std::vector<CoverDependency> cover;
  EXPECT_FALSE(cover_candidates(*problem.dependencies, n * n - 1, cover));
  EXPECT_TRUE(cover.empty());
  EXPECT_TRUE(cover_candidates(*problem.dependencies, n * n, cover));
  EXPECT_EQ(cover.size(), static_cast<std::size_t>(n));
}

TEST(CoverLimitsTest, ACoverCutShortLeavesTheSchemasHalfTheBudget) {
  // Dense random dependencies over 200 names: the cover's closures cost
  // far more than the schemas', which stop at their 30 names. A cover that
  // spent most of the budget before it ran out left the schemas too
  // little, so that a larger budget decided fewer of them.
  std::mt19937_64 random(2000);
  auto below = [&](std::uint64_t n) { return random() % n; };
  auto name = [](std::uint64_t a) { return "N" + std::to_string(a); };
  std::string text;
  for (int s = 0; s < 20; ++s) {
    text += "(" + name(static_cast<std::uint64_t>(s));
    for (int k = 1; k < 30; ++k) text += ", " + name(below(200));
    text += ")\n";
  }
  text += "\n";
  for (int d = 0; d < 2000; ++d) {
    const std::uint64_t left = 1 + below(3), right = 1 + below(2);
    for (std::uint64_t k = 0; k < left; ++k) text += (k ? ", " : "") + name(below(200));
    text += " ->";
    for (std::uint64_t k = 0; k < right; ++k) text += (k ? ", " : " ") + name(below(200));
    text += "\n";
  }
  const Problem problem = read_problem(text);
  for (const std::uint64_t budget : {3'000'000u, 4'000'000u, 6'000'000u}) {
    DesignLimits limits;
    limits.totalBudget = budget;
    const DesignAccount account =
        design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
    EXPECT_FALSE(account.coverDone) << budget;
    for (const SchemaDesign& schema : account.schemas)
      EXPECT_NE(schema.normalForm, NormalForm::kUndecided) << budget;
  }
}

}  // namespace
}  // namespace depkeep
