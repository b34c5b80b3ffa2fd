// Differential tests on random problems: the program's answers against the
// literal algorithm and against the definition of preservation.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Problem.h"
#include "reference.h"

namespace depkeep {
namespace {

// Names that differ only in case or apostrophes are different names.
const reference::Names kPool = {"A", "a", "B", "'A'", "C", "D", "b", "E"};

reference::Names names_of(const AttributeSet& set) {
  reference::Names names;
  for (int i = 0; i < set.count(); ++i) names.push_back(set.get(i));
  return names;
}

TEST(PreservationPropertyTest, SmallProblemsAgreeWithDefinitionAndLiteralAlgorithm) {
  std::mt19937 random(20261215);
  int preservedCount = 0;
  for (int round = 0; round < 3000; ++round) {
    const reference::Problem expected = reference::random_problem(random, kPool, 4, 5, 3);
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    const bool byDefinition = reference::preserved_by_definition(expected);
    ASSERT_EQ(reference::keeps_all(expected), byDefinition) << text;
    ASSERT_EQ(problem.decomposition->keeps(*problem.dependencies), byDefinition) << text;
    preservedCount += byDefinition;
    for (int i = 0; i < problem.dependencies->count(); ++i)
      ASSERT_EQ(problem.decomposition->keeps(*problem.dependencies, i),
                reference::keeps(expected, static_cast<std::size_t>(i)))
          << text << "dependency " << i;
  }
  // Both verdicts must be well represented for the comparison to mean much.
  EXPECT_GT(preservedCount, 300);
  EXPECT_LT(preservedCount, 2700);
}

TEST(PreservationPropertyTest, ClosureOrderAgreesWithFullPasses) {
  std::mt19937 random(7);
  for (int round = 0; round < 3000; ++round) {
    const reference::Problem expected = reference::random_problem(random, kPool, 0, 8, 3);
    const Problem problem = read_problem(reference::to_text(expected));
    const reference::Problem start = reference::random_problem(random, kPool, 1, 0, 4);
    AttributeSet set(problem.dependencies->table());
    const reference::Names seed = start.schemas.empty() ? reference::Names{} : start.schemas[0];
    for (const auto& name : seed) set.add(name);
    ASSERT_EQ(names_of(*problem.dependencies->close_set(set)), reference::close(expected.fds, seed))
        << reference::to_text(expected);
  }
}

}  // namespace
}  // namespace depkeep
