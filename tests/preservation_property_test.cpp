// Differential tests on random problems: the program's answers against the
// literal algorithm and against the definition of preservation.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"
#include "reference/model.h"
#include "reference/reference.h"

namespace depkeep {
namespace {

// Names that differ only in case or apostrophes are different names.
const reference::Names kSmallPool = {"A", "a", "B", "'A'", "C", "D", "b", "'x y'"};

using reference::names_of;

reference::Names numbered_pool(int size) {
  reference::Names pool;
  for (int i = 0; i < size; ++i) pool.push_back("n" + std::to_string(i));
  return pool;
}

// Checks keeps, on the whole list and on each dependency, against the
// literal algorithm, and against the definition when `byDefinition`.
// Returns the verdict.
bool check(const reference::Problem& expected, bool byDefinition) {
  const std::string text = reference::to_text(expected);
  const Problem problem = read_problem(text);
  const bool literal = reference::keeps_all(expected);
  if (byDefinition) {
    EXPECT_EQ(reference::preserved_by_definition(expected), literal) << text;
  }
  EXPECT_EQ(problem.decomposition->keeps(*problem.dependencies), literal) << text;
  for (int i = 0; i < problem.dependencies->count(); ++i)
    EXPECT_EQ(problem.decomposition->keeps(*problem.dependencies, i),
              reference::keeps(expected, static_cast<std::size_t>(i)))
        << text << "dependency " << i;
  return literal;
}

TEST(PreservationPropertyTest, SmallProblemsAgreeWithDefinitionAndLiteralAlgorithm) {
  const struct {
    reference::Shape shape;
    int rounds;
  } runs[] = {
      {{4, 5, 5, 3, 3}, 3000},   // all sorts of sides
      {{5, 4, 8, 1, 2}, 2000},   // single-name left sides: implication cycles
      {{3, 8, 4, 2, 4}, 1000},   // wide schemas
      {{4, 4, 10, 2, 2}, 1000},  // many dependencies
  };
  std::mt19937 random(20261215);
  for (const auto& run : runs) {
    int preserved = 0;
    for (int round = 0; round < run.rounds && !HasFailure(); ++round)
      preserved += check(reference::random_problem(random, kSmallPool, run.shape), true);
    // Both verdicts must be well represented for the comparison to mean much.
    EXPECT_GT(preserved, run.rounds / 10);
    EXPECT_LT(preserved, run.rounds * 9 / 10);
  }
}

TEST(PreservationPropertyTest, MediumProblemsAgreeWithLiteralAlgorithm) {
  const struct {
    int names;
    reference::Shape shape;
    int rounds;
  } runs[] = {
      {30, {12, 10, 40, 2, 2}, 150},
      {40, {20, 4, 60, 1, 1}, 150},  // long implication chains and cycles
      {20, {8, 12, 30, 3, 3}, 150},
  };
  std::mt19937 random(42);
  for (const auto& run : runs) {
    const reference::Names pool = numbered_pool(run.names);
    int preserved = 0;
    for (int round = 0; round < run.rounds && !HasFailure(); ++round)
      preserved += check(reference::random_problem(random, pool, run.shape), false);
    EXPECT_GT(preserved, 0);
    EXPECT_LT(preserved, run.rounds);
  }
}

// The engine remembers closures that proved costly; with the threshold at
// one node it does so all the time, and one engine answers every question,
// so what it remembered and proved carries from one to the next.
TEST(PreservationPropertyTest, RememberedClosuresChangeNoAnswer) {
  const struct {
    int names;
    reference::Shape shape;
    int rounds;
  } runs[] = {
      {8, {4, 5, 8, 2, 2}, 1500},
      {30, {12, 10, 40, 2, 2}, 100},
      {40, {20, 4, 60, 1, 1}, 100},
  };
  std::mt19937 random(99);
  for (const auto& run : runs) {
    const reference::Names pool = numbered_pool(run.names);
    for (int round = 0; round < run.rounds && !HasFailure(); ++round) {
      const reference::Problem expected = reference::random_problem(random, pool, run.shape);
      const std::string text = reference::to_text(expected);
      const Problem problem = read_problem(text);
      EXPECT_EQ(PreservationEngine(*problem.decomposition, *problem.dependencies, 1).preservesAll(),
                reference::keeps_all(expected))
          << text;
      PreservationEngine engine(*problem.decomposition, *problem.dependencies, 1);
      for (int i = problem.dependencies->count() - 1; i >= 0; --i)
        EXPECT_EQ(engine.preserves(i), reference::keeps(expected, static_cast<std::size_t>(i)))
            << text << "dependency " << i;
    }
  }
}

// Chains over pairs of names, in random orders: walks whose Z comes to hold
// the left sides of other walks, so that what those proved or reached
// carries over. With the threshold at one, every walk's Z is remembered;
// with higher ones, cheap walks take in what costly ones remembered. One
// engine also answers each question, in both orders.
TEST(PreservationPropertyTest, ChainsOfPairsAgreeWhateverIsRemembered) {
  const struct {
    int fewestSteps, mostSteps, rounds;
    bool byDefinition;
  } runs[] = {{2, 4, 1500, true}, {5, 16, 400, false}};
  std::mt19937 random(1216);
  for (const auto& run : runs) {
    int preserved = 0;
    for (int round = 0; round < run.rounds && !HasFailure(); ++round) {
      const int steps = run.fewestSteps + round % (run.mostSteps - run.fewestSteps + 1);
      const reference::Problem expected = reference::random_chain_problem(random, steps);
      const std::string text = reference::to_text(expected);
      const Problem problem = read_problem(text);
      const bool literal = reference::keeps_all(expected);
      if (run.byDefinition) {
        EXPECT_EQ(reference::preserved_by_definition(expected), literal) << text;
      }
      for (std::size_t memoAfter : {1, 4, 16, 64, 256})
        EXPECT_EQ(PreservationEngine(*problem.decomposition, *problem.dependencies, memoAfter)
                      .preservesAll(),
                  literal)
            << text << "remembering after " << memoAfter;
      const int count = problem.dependencies->count();
      for (bool backwards : {true, false}) {
        PreservationEngine engine(*problem.decomposition, *problem.dependencies, 1);
        for (int k = 0; k < count; ++k) {
          const int i = backwards ? count - 1 - k : k;
          EXPECT_EQ(engine.preserves(i), reference::keeps(expected, static_cast<std::size_t>(i)))
              << text << "dependency " << i;
        }
      }
      preserved += literal;
    }
    EXPECT_GT(preserved, run.rounds / 10);
    EXPECT_LT(preserved, run.rounds * 9 / 10);
  }
}

TEST(PreservationPropertyTest, ClosureOrderAgreesWithFullPasses) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000 && !HasFailure(); ++round) {
    const reference::Problem expected =
        reference::random_problem(random, kSmallPool, {0, 0, 8, 3, 3});
    const Problem problem = read_problem(reference::to_text(expected));
    const reference::Problem start = reference::random_problem(random, kSmallPool, {1, 4, 0, 0, 0});
    AttributeSet set(problem.dependencies->table());
    const reference::Names seed = start.schemas.empty() ? reference::Names{} : start.schemas[0];
    for (const auto& name : seed) set.add(name);
    ASSERT_EQ(names_of(*problem.dependencies->close_set(set)), reference::close(expected.fds, seed))
        << reference::to_text(expected);
  }
}

// Funnels: many walks Xi -> T run into one path A1 ... An that gives T,
// where a walk may take in the remembered Z of the name it met the path
// at. A broken link, or walks that join the path further down, must change
// the answers as the literal algorithm says, whatever is remembered.
TEST(PreservationPropertyTest, FunnelsAgreeWhateverIsRemembered) {
  std::mt19937 random(1612);
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    const int n = 3 + round % 20, walks = 2 + round % 7;
    const int broken = random() % 3 == 0 ? 1 + static_cast<int>(random() % n) : 0;
    const reference::Problem expected =
        reference::funnel_problem(random, n, walks, broken, true, true);
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    for (std::size_t memoAfter : {1, 4, 16, 256}) {
      EXPECT_EQ(PreservationEngine(*problem.decomposition, *problem.dependencies, memoAfter)
                    .preservesAll(),
                reference::keeps_all(expected))
          << text << "remembering after " << memoAfter;
      PreservationEngine engine(*problem.decomposition, *problem.dependencies, memoAfter);
      for (int i = 0; i < problem.dependencies->count(); ++i)
        EXPECT_EQ(engine.preserves(i), reference::keeps(expected, static_cast<std::size_t>(i)))
            << text << "dependency " << i << ", remembering after " << memoAfter;
    }
  }
}

}  // namespace
}  // namespace depkeep
