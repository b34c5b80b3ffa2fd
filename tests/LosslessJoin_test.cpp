#include "lossless/LosslessJoin.h"

#include <gtest/gtest.h>

#include <string>

#include "problem/Problem.h"
#include "reference/lossless_reference.h"
#include "reference/model.h"

namespace depkeep {
namespace {

using Certificate = LosslessAccount::Certificate;

using reference::model_of;

TEST(LosslessJoinTest, TextbookCases) {
  const struct {
    const char* what;
    std::string problem;
    Certificate certificate;
  } cases[] = {
      {"the intersection determines one side", "(A, B)\n(B, C)\n\nB -> C\n", Certificate::kSteps},
      {"the intersection determines neither side", "(A, B)\n(B, C)\n\nA -> B\n",
       Certificate::kOutside},
      // No pair of these schemas joins losslessly; all five together do.
      {"five schemas, only together",
       "(A, D)\n(A, B)\n(B, E)\n(C, D, E)\n(A, E)\n\nA -> C\nB -> C\nC -> D\nD E -> C\nC E -> A\n",
       Certificate::kSteps},
      {"preserves the dependencies, yet lossy", "(A, B)\n(C, D)\n\nA -> B\nC -> D\n",
       Certificate::kOutside},
      {"a name only in dependencies carries the chase", "(A, B)\n(A, C)\n\nA -> X\nX -> C\n",
       Certificate::kSteps},
      {"an empty left side makes every row agree", "(A)\n(B)\n\n-> A\n", Certificate::kSteps},
      // The first row's closure holds every name, but no row meets it.
      {"lossy with a reaching row", "(A, B)\n(C, D)\n\nA -> C\nC -> D\n", Certificate::kTableau},
      // Rows agree on a symbol that is not distinguished.
      {"shared symbols", "(A, B)\n(A, C)\n(D)\n\nA -> E\nE D -> C\nB -> D\n",
       Certificate::kTableau},
      {"no schemas", "\nA -> B\n", Certificate::kTableau},
      {"schemas without names", "( )\n( )\n\nA -> B\n", Certificate::kSteps},
      {"one schema holds every name", "(A)\n(A, B)\n\n", Certificate::kSteps},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Problem problem = read_problem(c.problem);
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies);
    const reference::Problem model = model_of(problem);
    EXPECT_EQ(account.certificate, c.certificate);
    EXPECT_EQ(account.lossless, reference::lossless_by_chase(model));
    EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "");
  }
}

TEST(LosslessJoinTest, CertificatesInDetail) {
  {
    const Problem problem = read_problem("(A, B)\n(A, C)\n\nA -> X\nX -> C\n");
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies);
    ASSERT_TRUE(account.lossless);
    EXPECT_EQ(account.row, 0);
    ASSERT_EQ(account.steps.size(), 2u);
    const NameTable& names = *problem.decomposition->table();
    EXPECT_EQ(account.steps[0].dependency, 0);
    EXPECT_EQ(account.steps[1].dependency, 1);
    ASSERT_EQ(account.steps[1].names.size(), 1u);
    EXPECT_EQ(names.name(account.steps[1].names[0]), "C");
  }
  {
    const Problem problem = read_problem("(A, B)\n(B, C)\n(D)\n\nB -> C\n");
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies);
    ASSERT_EQ(account.certificate, Certificate::kOutside);
    const NameTable& names = *problem.decomposition->table();
    // A, B and D are on no right side: rows reach none they lack.
    EXPECT_EQ(names.name(account.outside[0]), "D");
    EXPECT_EQ(names.name(account.outside[1]), "A");
    EXPECT_EQ(names.name(account.outside[2]), "A");
  }
  {
    const Problem problem = read_problem("(A, B)\n(A, C)\n(D)\n\nA -> E\nE D -> C\nB -> D\n");
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies);
    ASSERT_EQ(account.certificate, Certificate::kTableau);
    const NameTable& names = *problem.decomposition->table();
    // Rows 0 and 1 agree on A, so they share a symbol in E.
    ASSERT_EQ(account.tableau[0].shared.size(), 1u);
    EXPECT_EQ(names.name(account.tableau[0].shared[0].first), "E");
    EXPECT_EQ(account.tableau[0].shared, account.tableau[1].shared);
    EXPECT_TRUE(account.tableau[2].shared.empty());
  }
}

// A long chain with a gap: the chase would fill a quadratic tableau, but the
// schemas on either side of the gap share no name, so two tuples refute it.
TEST(LosslessJoinTest, SchemasThatFallApartNeedNoChase) {
  const int n = 40;
  reference::Problem model;
  for (int i = 1; i < n; ++i)
    if (i != n / 2) model.schemas.push_back({"A" + std::to_string(i), "A" + std::to_string(i + 1)});
  for (int i = 1; i < n; ++i)
    model.fds.push_back({{"A" + std::to_string(i)}, {"A" + std::to_string(i + 1)}});
  for (int j = 3; j <= n; ++j) model.fds.push_back({{"A1"}, {"A" + std::to_string(j)}});
  const Problem problem = read_problem(reference::to_text(model));
  const LosslessAccount account =
      decide_lossless(*problem.decomposition, *problem.dependencies, {true, 0});
  EXPECT_FALSE(account.lossless);
  ASSERT_EQ(account.certificate, LosslessAccount::Certificate::kTableau);
  // Two tuples: each row is distinguished on its side of the gap only.
  EXPECT_EQ(account.tableau.front().distinguished.size(), static_cast<std::size_t>(n / 2));
  EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "");
}

}  // namespace
}  // namespace depkeep
