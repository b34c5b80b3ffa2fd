// The forms of schemas of many names, within a budget far below what
// trying each name of a key in turn would cost.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "design/Design.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/NameTable.h"
#include "problem/Problem.h"

namespace depkeep {
namespace {

TEST(DesignFormsTest, WideSchemasAreJudgedWithoutAClosurePerName) {
  const int n = 3000;
  std::string names;
  for (int i = 0; i < n; ++i) names += ", X" + std::to_string(i);
  const struct {
    const char* what;
    std::string text;
    NormalForm form;
    const char* left;  // of the witness of 2NF, when it fails
  } cases[] = {
      // Only trivial dependencies hold: BCNF, where closing the key less
      // each name would find nothing, n closures of n names.
      {"no dependency", "(A" + names + ")\n", NormalForm::kBCNF, nullptr},
      {"none inside", "(A" + names + ")\n\nB -> C\n", NormalForm::kBCNF, nullptr},
      // K -> B is the witness; the key's other names, n of them, each
      // tried, cost a closure of the key apiece.
      {"one partial dependency", "(K, B" + names + ")\n\nK -> B\n", NormalForm::k1NF, "K"},
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.text);
    DesignLimits limits;
    limits.budget = 1'000'000;
    const DesignAccount account =
        design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
    const SchemaDesign& schema = account.schemas[0];
    EXPECT_FALSE(schema.budgetSpent) << c.what;
    EXPECT_EQ(schema.normalForm, c.form) << c.what;
    if (c.left) {
      ASSERT_TRUE(schema.fails[2]) << c.what;
      const Violation& witness = schema.violations[2];
      ASSERT_EQ(witness.left.size(), 1u) << c.what;
      EXPECT_EQ(problem.decomposition->table()->name(witness.left[0]), c.left) << c.what;
    }
  }
}

}  // namespace
}  // namespace depkeep
