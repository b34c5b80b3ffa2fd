// The design account of random small problems passes the independent
// checker, with the default key limit and with a tight one.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "analysis/Analysis.h"
#include "reference/design_checker.h"
#include "reference/reference.h"

namespace depkeep {
namespace {

TEST(DesignPropertyTest, RandomProblemsHaveSoundDesignAccounts) {
  const reference::Names pool = {"A", "a", "B", "'A'", "C", "D", "b", "'x y'"};
  const struct {
    reference::Shape shape;
    int rounds;
    std::size_t maxKeys;
  } runs[] = {
      {{4, 5, 5, 3, 3}, 600, 1000},  // all sorts of sides
      {{5, 4, 8, 1, 2}, 600, 1000},  // single-name left sides: cycles, many keys
      {{3, 8, 6, 2, 1}, 300, 1000},  // wide schemas
      {{0, 0, 4, 2, 2}, 100, 1000},  // no schemas at all
      {{3, 6, 8, 1, 1}, 300, 2},     // keys cut at the limit
  };
  std::mt19937 random(20261215);
  for (const auto& run : runs) {
    const DesignLimits limits{run.maxKeys};
    for (int round = 0; round < run.rounds && !HasFailure(); ++round) {
      const std::string text =
          reference::to_text(reference::random_problem(random, pool, run.shape));
      const Problem problem = read_problem(text);
      const Analysis analysis = analyze(problem, limits);
      for (const std::string& fault : check_design(problem, analysis.design, limits))
        ADD_FAILURE() << fault << "\n" << text;
      // Small problems are decided within the budgets.
      EXPECT_NE(analysis.design.universeDesign.normalForm, NormalForm::kUndecided) << text;
      for (const SchemaDesign& schema : analysis.design.schemas)
        EXPECT_NE(schema.normalForm, NormalForm::kUndecided) << text;
    }
  }
}

}  // namespace
}  // namespace depkeep
