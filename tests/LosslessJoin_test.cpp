#include "lossless/LosslessJoin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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
  ASSERT_EQ(account.certificate, LosslessAccount::Certificate::kTwoTuples);
  // The tuples agree on nothing; each is distinguished on its side of the gap.
  EXPECT_TRUE(account.agree.empty());
  EXPECT_EQ(account.first.size(), static_cast<std::size_t>(n / 2));
  EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "");
}

std::string star(int n, bool chain) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "K A" + std::to_string(i) + "\n";
  text += "A1 C\n\n";
  if (chain) {
    text += "K -> A1\n";
    for (int i = 1; i < n; ++i)
      text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  } else {
    text += "K ->";
    for (int i = 1; i <= n; ++i) text += " A" + std::to_string(i);
    text += "\n";
  }
  return text + "C -> K\n";
}

std::string ring(int n, bool backward) {
  std::string text;
  auto a = [](int i) { return "A" + std::to_string(i); };
  for (int i = 1; i <= n; ++i) text += a(i) + " " + a(i % n + 1) + "\n";
  text += "\n";
  for (int i = 1; i <= n; ++i)
    text += backward ? a(i % n + 1) + " -> " + a(i) + "\n" : a(i) + " -> " + a(i % n + 1) + "\n";
  return text;
}

// The star: the row {A1, C} reaches every name, yet no row meets it; the
// chase would make every other row distinguished on every A. Two tuples
// that agree exactly on a closed set around A1 refute it at once.
TEST(LosslessJoinTest, StarIsRefutedByTwoTuplesOnAClosedSet) {
  for (bool chain : {false, true}) {
    SCOPED_TRACE(chain ? "the star with the chain hidden" : "the star");
    const std::string text = star(30, chain);
    const Problem problem = read_problem(text);
    const reference::Problem model = model_of(problem);
    const LosslessAccount account =
        decide_lossless(*problem.decomposition, *problem.dependencies, {true, 0});
    ASSERT_EQ(account.certificate, Certificate::kTwoTuples);
    EXPECT_FALSE(reference::lossless_by_chase(model));
    EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "");
    // Small problems still get the chase's final tableau.
    EXPECT_EQ(decide_lossless(*problem.decomposition, *problem.dependencies).certificate,
              Certificate::kTableau);
  }
}

// Nine rows {K, Ai} reach every name (K -> A1 ... A9, K A1 -> P), so the
// closures of their shared names cover everything; the row {A1, P}
// shares only A1, whose closure leaves P, its own name, outside: two
// tuples agreeing on {A1} refute the join before any chase. Schemas that
// lie inside the row's, a copy of its line or one less a name, agree with
// its tuple: they leave P its own (they left every row without a name of
// its own, and a chase of minutes to large problems written so).
TEST(LosslessJoinTest, ARowWithANameOfItsOwnSplitsOffBeforeAChase) {
  std::string rows;
  for (int i = 1; i <= 9; ++i) rows += "(K, A" + std::to_string(i) + ")\n";
  rows += "(A1, P)\n";
  std::string copies = rows;
  for (int i = 1; i <= 9; ++i) copies += "(A" + std::to_string(i) + ")\n";
  copies += "(P)\n";
  for (const std::string& schemas : {rows, rows + rows, rows + copies}) {
    SCOPED_TRACE(schemas);
    const Problem problem =
        read_problem(schemas + "\nK -> A1 A2 A3 A4 A5 A6 A7 A8 A9\nK A1 -> P\n");
    const reference::Problem model = model_of(problem);
    EXPECT_FALSE(reference::lossless_by_chase(model));
    const LosslessAccount account =
        decide_lossless(*problem.decomposition, *problem.dependencies, {true, 0});
    ASSERT_EQ(account.certificate, Certificate::kTwoTuples);
    EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "");
    EXPECT_EQ(account.agree.size(), 1u);
  }
}

// A ring is closed by n - 2 short steps; the walk the long way round, from
// the schema that closes it, must not be what the proof is made of.
TEST(LosslessJoinTest, RingProofsStayLinear) {
  const int n = 200;
  for (bool backward : {false, true}) {
    SCOPED_TRACE(backward ? "written backwards" : "forwards");
    const Problem problem = read_problem(ring(n, backward));
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies);
    ASSERT_TRUE(account.lossless);
    EXPECT_LE(account.steps.size(), 2u * n);
    EXPECT_EQ(
        reference::certificate_fault(model_of(problem), account, *problem.decomposition->table()),
        "");
  }
}

// A chain of pairs Ai, Bi -> Ai+1 and -> Bi+1, where each Ti comes only
// from the far end: An, Bn -> T1 ... Tn, each in a schema (An, Bn, Ti). A
// visit of such a schema closing An, Bn counted down half their
// dependencies each time, which outgrew the pairwise budget and left a
// chase of every row, whose proof listed n^2 steps.
TEST(LosslessJoinTest, PairsWithTargetsAtTheFarEndStayLinear) {
  auto name = [](char c, int i) { return c + std::to_string(i); };
  for (int n : {60, 1000}) {
    std::string schemas, dependencies;
    for (int i = 1; i < n; ++i) {
      const std::string pair = name('A', i) + ", " + name('B', i);
      schemas +=
          "(" + pair + ", " + name('A', i + 1) + ")\n(" + pair + ", " + name('B', i + 1) + ")\n";
      dependencies += pair + " -> " + name('A', i + 1) + "\n" + pair + " -> " + name('B', i + 1) +
                      "\n" + pair + " -> " + name('T', i) + "\n";
    }
    const std::string end = name('A', n) + ", " + name('B', n);
    for (int i = 1; i < n; ++i) {
      schemas += "(" + end + ", " + name('T', i) + ")\n";
      dependencies += end + " -> " + name('T', i) + "\n";
    }
    const Problem problem = read_problem(schemas + "\n" + dependencies);
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies);
    ASSERT_TRUE(account.lossless) << n;
    EXPECT_LE(account.steps.size(), 4u * static_cast<std::size_t>(n));
    // The reference checker replays the chase cell by cell: small only.
    if (n <= 100) {
      EXPECT_EQ(
          reference::certificate_fault(model_of(problem), account, *problem.decomposition->table()),
          "");
    }
  }
}

// Rows whose names lie on one ring of single-name dependencies all have the
// ring for closure. Each such closure used to be computed anew, n rows of n
// steps each; the work must now follow the problem's size.
TEST(LosslessJoinTest, RowsOnOneRingShareTheirClosure) {
  auto a = [](int i) { return "A" + std::to_string(i); };
  auto problemText = [&](int n, int width, const std::string& lastSchema) {
    std::string text;
    for (int i = 0; i < n; ++i) {
      text += a(i);
      for (int k = 1; k < width; ++k) text += " " + a((i + k) % n);
      text += "\n";
    }
    text += "C\n" + lastSchema + "\n";
    for (int i = 0; i < n; ++i) text += a(i) + " -> " + a((i + 1) % n) + "\n";
    return text + "D -> C\n";
  };
  const struct {
    const char* what;
    int width;
    std::string lastSchema;
    Certificate certificate;  // at the large size
  } cases[] = {
      {"one name a schema", 1, "", Certificate::kOutside},
      {"neighbours on the ring", 2, "", Certificate::kOutside},
      // The rows before it spend the budget, so the pairwise growth is skipped.
      {"a last row reaches every name", 1, "A0 C\n", Certificate::kTwoTuples},
  };
  for (const auto& c : cases) {
    for (int n : {30, 3000}) {
      SCOPED_TRACE(std::string(c.what) + ", n = " + std::to_string(n));
      const Problem problem = read_problem(problemText(n, c.width, c.lastSchema));
      const LosslessAccount account =
          decide_lossless(*problem.decomposition, *problem.dependencies);
      EXPECT_FALSE(account.lossless);
      EXPECT_LE(account.closureWork, 20u * static_cast<std::uint64_t>(n));
      const NameTable& names = *problem.decomposition->table();
      if (n <= 100) {
        EXPECT_EQ(reference::certificate_fault(model_of(problem), account, names), "");
        continue;
      }
      ASSERT_EQ(account.certificate, c.certificate);
      if (c.certificate != Certificate::kOutside) continue;
      // The first name of the schemas that each row's closure lacks.
      for (int j = 0; j < n; ++j)
        ASSERT_EQ(names.name(account.outside[static_cast<std::size_t>(j)]), "C") << j;
      EXPECT_EQ(names.name(account.outside[static_cast<std::size_t>(n)]), "A0");
    }
  }
}

// Takes `name` out of the two tuples' own lists.
NameId drop(LosslessAccount& account, NameId name) {
  for (auto* side : {&account.first, &account.second})
    side->erase(std::remove(side->begin(), side->end(), name), side->end());
  return name;
}

// The checker must reject two-tuple certificates that do not refute.
TEST(LosslessJoinTest, CheckerRejectsBrokenTwoTuples) {
  const Problem problem = read_problem(star(4, false));
  const reference::Problem model = model_of(problem);
  const LosslessAccount good =
      decide_lossless(*problem.decomposition, *problem.dependencies, {true, 0});
  ASSERT_EQ(good.certificate, Certificate::kTwoTuples);
  ASSERT_EQ(reference::certificate_fault(model, good, *problem.decomposition->table()), "");
  const NameTable& names = *problem.decomposition->table();
  auto id = [&](const char* name) { return names.find(name); };
  // The good one: X = {A1}; first = {K, A2, A3, A4}, second = {C}.
  const struct {
    const char* what;
    void (*breakIt)(LosslessAccount&, NameId k, NameId c);
  } cases[] = {
      {"a lossless verdict", [](LosslessAccount& a, NameId, NameId) { a.lossless = true; }},
      // Agreeing on K, the tuples must agree on A2 by K -> A1 ... A4.
      {"the agreed set is not closed",
       [](LosslessAccount& a, NameId k, NameId) { a.agree.push_back(drop(a, k)); }},
      {"a schema split between the tuples",
       [](LosslessAccount& a, NameId k, NameId) { a.second.push_back(drop(a, k)); }},
      {"a complete tuple",
       [](LosslessAccount& a, NameId, NameId c) { a.first.push_back(drop(a, c)); }},
      {"a name twice", [](LosslessAccount& a, NameId k, NameId) { a.agree.push_back(k); }},
  };
  for (const auto& c : cases) {
    LosslessAccount broken = good;
    c.breakIt(broken, id("K"), id("C"));
    EXPECT_NE(reference::certificate_fault(model, broken, names), "") << c.what;
  }
}

}  // namespace
}  // namespace depkeep
