#include "problem/Decomposition.h"

#include <gtest/gtest.h>

#include <string>

#include "base/AdbException.h"
#include "expect_failure.h"
#include "problem/Problem.h"

namespace depkeep {
namespace {

TEST(DecompositionTest, KeepsTable) {
  const struct {
    std::string problem;
    bool preserved;
  } cases[] = {
      {"", true},
      {"(A, B)\n(B, C)\n\nA -> B\nB -> C\nC -> A\n", true},  // C -> A through B
      {"(A, B)\n(A, C)\n\nA -> B\nB -> C\n", false},
      {"(A, B)\n(A, C)\n\nA -> B\n", true},
      {"\nA B -> A\n", true},   // right side inside the left side, no schemas
      {"\nA -> B\n", false},    // no schemas
      {"\nA ->\n", true},       // empty right side
      {"(A)\n\n-> A\n", true},  // empty left side, reached through a schema
      {"\n-> A\n", false},
      {"(A, B)\n\nA -> b\n", false},  // case matters
      {"(A, 'B')\n\nA -> 'B'\nA -> B\n", false},
      // Several schemas in turn: A -> D needs (A,B), (B,C), (C,D).
      {"(C, D)\n(B, C)\n(A, B)\n\nA -> B\nB -> C\nC -> D\nA -> D\n", true},
      // A pair inside one schema implies what a single name cannot.
      {"(A, B, C)\n(C, D)\n\nA B -> C\nC -> D\nA B -> D\n", true},
      {"(A, C)\n(B, C)\n\nA B -> C\n", false},
      // Names that imply each other, together on one left side.
      {"(A, C)\n(A, B)\n\nA -> B\nB -> A\nA B -> C\n", true},
      // A long cycle, closed only through every schema in turn.
      {"(A, B)\n(B, C)\n(C, D)\n(D, E)\n\nA -> B\nB -> C\nC -> D\nD -> E\nE -> A\n", true},
      {"(A, B)\n(B, C)\n(C, D)\n\nA -> B\nB -> C\nC -> D\nD -> E\nE -> A\n", false},
      // Schemas that share no name: Z stays within those its left side meets ...
      {"(A, B)\n(C, D)\n\nA -> C\n", false},
      {"(A, C)\n(B, D)\n\nB -> D\nA B -> D\n", true},  // met through B
      // ... and those that what the empty set implies meets.
      {"(A, B)\n(C, D)\n\n-> C\nC -> D\nA -> D\n", true},
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.problem);
    EXPECT_EQ(problem.decomposition->keeps(*problem.dependencies), c.preserved) << c.problem;
  }
}

TEST(DecompositionTest, KeepsLargeProblemsSplitBetweenThreads) {
  // Enough dependencies for two threads to share deciding which lie inside
  // one schema; the one that does not sits in either half, or in none.
  constexpr int kCount = 100000;
  for (int outside : {-1, 7, kCount - 7}) {
    std::string text;
    for (int i = 0; i < kCount; ++i)
      text += "(A" + std::to_string(i) + ", B" + std::to_string(i) + ")\n";
    text += "\n";
    for (int i = 0; i < kCount; ++i)
      text += "A" + std::to_string(i) + " -> B" + std::to_string(i == outside ? i + 1 : i) + "\n";
    const Problem problem = read_problem(text);
    EXPECT_EQ(problem.decomposition->keeps(*problem.dependencies), outside < 0) << outside;
    if (outside >= 0) {
      EXPECT_FALSE(problem.decomposition->keeps(*problem.dependencies, outside));
      EXPECT_TRUE(problem.decomposition->keeps(*problem.dependencies, kCount - 1 - outside));
    }
  }
}

TEST(DecompositionTest, KeepsOneDependency) {
  const Problem problem = read_problem("(A, B)\n(A, C)\n\nA -> B\nB -> C\nA -> C\n");
  EXPECT_TRUE(problem.decomposition->keeps(*problem.dependencies, 0));
  EXPECT_FALSE(problem.decomposition->keeps(*problem.dependencies, 1));
  EXPECT_TRUE(problem.decomposition->keeps(*problem.dependencies, 2));
  // The closure inside a schema may run through names of no schema.
  const Problem outside = read_problem("(A, C)\n\nA -> X\nX -> C\nA -> C\n");
  EXPECT_FALSE(outside.decomposition->keeps(*outside.dependencies, 0));
  EXPECT_TRUE(outside.decomposition->keeps(*outside.dependencies, 2));
  for (int bad : {-1, 3})
    expect_failure([&] { problem.decomposition->keeps(*problem.dependencies, bad); },
                   "Dependencies::get() - Tulindexeles");
}

TEST(DecompositionTest, GetChecksItsIndex) {
  const Problem problem = read_problem("(A, B)\n\n");
  EXPECT_EQ(problem.decomposition->get(0).toString(), "A,B");
  for (int bad : {-1, 1})
    expect_failure([&] { problem.decomposition->get(bad); }, "Decomposition::get() - Tulindexeles");
}

}  // namespace
}  // namespace depkeep
