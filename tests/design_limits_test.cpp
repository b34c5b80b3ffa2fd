// The design account within its limits: keys cut at a count, closures
// that would go round a ring, long walks for a schema's hints, splits that
// peel one dependency at a time, walks for lost dependencies, a repair
// over many lost dependencies, and the search for a schema holding a key
// each stop at their budgets and say so.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "design/BcnfSplit.h"
#include "design/Closure.h"
#include "design/Cover.h"
#include "design/Design.h"
#include "design/LostDependencies.h"
#include "design/Repair.h"
#include "design/Synthesis.h"
#include "design/WorkLimit.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"
#include "problem/Problem.h"

namespace depkeep {
namespace {

TEST(DesignLimitsTest, KeysCutAtTheLimitStillDecideTheForm) {
  // Pairs A_i <-> B_i: 2^12 keys, every name prime, each A_i -> B_i breaks BCNF.
  std::string text = "(";
  std::string deps;
  for (int i = 0; i < 12; ++i) {
    text += (i ? ", A" : "A") + std::to_string(i) + ", B" + std::to_string(i);
    deps += "A" + std::to_string(i) + " -> B" + std::to_string(i) + "\n";
    deps += "B" + std::to_string(i) + " -> A" + std::to_string(i) + "\n";
  }
  text += ")\n\n" + deps;
  const Problem problem = read_problem(text);
  DesignLimits limits;
  limits.maxKeys = 50;
  const DesignAccount account =
      design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
  const SchemaDesign& schema = account.schemas[0];
  EXPECT_EQ(schema.keys.size(), 50u);
  EXPECT_FALSE(schema.keysComplete);
  EXPECT_FALSE(schema.budgetSpent);
  EXPECT_EQ(schema.normalForm, NormalForm::k3NF);
  EXPECT_TRUE(schema.fails[0]);
}

TEST(DesignLimitsTest, RingsAreJudgedWithoutGoingRound) {
  // Every name of a ring implies all the others: each closure would go
  // round the whole ring, n steps, for each of n dependencies and schemas.
  const int n = 3000;
  std::string text;
  for (int i = 0; i < n; ++i)
    text += "(A" + std::to_string(i) + ", A" + std::to_string((i + 1) % n) + ")\n";
  text += "\n";
  for (int i = 0; i < n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string((i + 1) % n) + "\n";
  const Problem problem = read_problem(text);
  DesignLimits limits;
  limits.totalBudget = 200'000;
  limits.budget = 1'000'000;
  const DesignAccount account =
      design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
  EXPECT_TRUE(account.complete);
  EXPECT_EQ(account.cover.size(), static_cast<std::size_t>(n));
  for (const SchemaDesign& schema : account.schemas) {
    EXPECT_EQ(schema.keys.size(), 2u);
    EXPECT_EQ(schema.normalForm, NormalForm::kBCNF);
  }
  // Every name is a key of the whole; the search lists as many as its own
  // budget allows, counting each set operation over 3,000 names as the 47
  // words it reads (as one step each, it listed 26 keys, and on a ring of
  // 10,000 ran 4 s on a budget of 20,000,000).
  ASSERT_FALSE(account.universeDesign.keys.empty());
  EXPECT_LE(account.universeDesign.keys.size(), 10u);
  EXPECT_TRUE(account.universeDesign.budgetSpent);
  for (const NameList& key : account.universeDesign.keys) EXPECT_EQ(key.size(), 1u);
  ASSERT_EQ(account.bcnf.size(), 1u);
  EXPECT_EQ(account.bcnf[0].size(), static_cast<std::size_t>(n));
  EXPECT_TRUE(account.bcnfLost.empty());
  EXPECT_EQ(account.synthesis.size(), static_cast<std::size_t>(n));

  // Beside the ring, D -> C: the cycles alone no longer hold the universe,
  // but still a name of the ring stands for all of it in the universe's
  // key, its BCNF split keeps it whole, and no schema of its synthesis is
  // taken for a key schema, each without a closure of the ring per name.
  const Problem beside = read_problem(text + "D -> C\n");
  const DesignAccount besideAccount =
      design_account(*beside.decomposition, *beside.dependencies, DesignFacts{}, limits);
  EXPECT_TRUE(besideAccount.complete);
  ASSERT_EQ(besideAccount.bcnf.size(), 3u);  // the ring, {C, D} and {D, A0}
  EXPECT_EQ(besideAccount.synthesis.size(), n + 2u);
}

TEST(DesignLimitsTest, StarsAlongAChainCloseTheHubOnce) {
  // Schemas (K, A_i) with K -> A1 and a chain A_i -> A_i+1: each schema's
  // key K reaches its A_i only down the chain, i steps, n^2 / 2 in all,
  // unless the hub's closure, asked for again and again, is remembered.
  const int n = 3000;
  std::string text;
  for (int i = 1; i <= n; ++i) text += "(K, A" + std::to_string(i) + ")\n";
  text += "(A1, C)\n\nK -> A1\nC -> K\n";
  for (int i = 1; i < n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  const Problem problem = read_problem(text);
  DesignLimits limits;
  limits.totalBudget = 1'000'000;  // n^2 / 2 is 4,500,000
  const DesignAccount account =
      design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
  ASSERT_EQ(account.schemas.size(), n + 1u);
  for (int i = 0; i < n; ++i) {
    const SchemaDesign& schema = account.schemas[i];
    ASSERT_FALSE(schema.budgetSpent) << "schema " << i + 1;
    ASSERT_EQ(schema.keys.size(), 1u);
    EXPECT_EQ(schema.keys[0], (NameList{problem.decomposition->table()->find("K")}));
    EXPECT_EQ(schema.normalForm, NormalForm::kBCNF);
  }
}

// K on the left of many dependencies sends each schema holding it to find
// its hints through the dependencies that add to its names; B on the
// right of many makes that walk long, and it used to be uncounted and
// done again for every copy of a line.
std::string schemas_on_long_walks(const std::vector<std::string>& lines, int walk) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  text += "\nK -> B\nB -> K\n";
  for (int j = 0; j < 4300; ++j)
    text += "K, X" + std::to_string(j) + " -> Y" + std::to_string(j) + "\n";
  for (int j = 0; j < walk; ++j)
    text += "Z" + std::to_string(j) + ", W" + std::to_string(j) + " -> B\n";
  return text;
}

TEST(DesignLimitsTest, WalksForHintsAreCountedAndNotRepeated) {
  // Each walk reads 20,000 dependencies and their left sides, some 60,000
  // steps: 300 of them pass the total. The cover gives up within its
  // first hundred dependencies, so little goes before the first schema.
  const int walk = 20'000;
  const std::vector<std::string> copies(300, "K B");
  std::vector<std::string> distinct;
  for (int i = 0; i < 300; ++i) distinct.push_back("K B C" + std::to_string(i));
  enum class Expect { kAllDecided, kSomeCut, kFirstSpent };
  const struct {
    const char* what;
    const std::vector<std::string>& lines;
    std::uint64_t budget;
    Expect expect;
  } cases[] = {
      // One walk for all the copies: 300 would pass the total.
      {"copies", copies, 1'000'000, Expect::kAllDecided},
      // Each distinct line walks again, and the account pays for it.
      {"distinct", distinct, 1'000'000, Expect::kSomeCut},
      // A walk longer than the schema's own budget leaves it undecided.
      {"short budget", copies, walk / 2, Expect::kFirstSpent},
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(schemas_on_long_walks(c.lines, walk));
    DesignLimits limits;
    limits.budget = c.budget;
    limits.totalBudget = 18'000'000;
    const DesignAccount account =
        design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
    ASSERT_EQ(account.schemas.size(), c.lines.size()) << c.what;
    std::size_t decided = 0;
    for (const SchemaDesign& schema : account.schemas)
      if (schema.normalForm != NormalForm::kUndecided) ++decided;
    EXPECT_EQ(account.schemas[0].budgetSpent, c.expect == Expect::kFirstSpent) << c.what;
    switch (c.expect) {
      case Expect::kAllDecided:
        EXPECT_EQ(decided, c.lines.size()) << c.what;
        break;
      case Expect::kSomeCut:
        EXPECT_GT(decided, 0u) << c.what;
        EXPECT_LT(decided, c.lines.size()) << c.what;
        break;
      case Expect::kFirstSpent:
        // The copies share the first one's judgement.
        EXPECT_EQ(decided, 0u) << c.what;
        break;
    }
  }
}

TEST(DesignLimitsTest, HintsOfNestedSchemasAreCounted) {
  // Schemas {A0 ... A(10k - 1)}, each inside the next, over a chain
  // Ai -> Ai+1: every schema's key is {A0} at once, but its hints are the
  // chain's links inside it, each two bitsets of the schema's size, n^3
  // words in all that no budget counted.
  const int n = 100;
  std::string text;
  for (int k = 1; k <= n; ++k) {
    text += "(A0";
    for (int i = 1; i < 10 * k; ++i) text += ", A" + std::to_string(i);
    text += ")\n";
  }
  text += "\n";
  for (int i = 0; i + 1 < 10 * n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  const Problem problem = read_problem(text);
  // The closures alone take well under a million steps; the hints, some
  // 1.2 million words.
  const struct {
    std::uint64_t budget;
    bool allDecided;
  } cases[] = {{1'000'000, false}, {4'000'000, true}};
  for (const auto& c : cases) {
    DesignLimits limits;
    limits.totalBudget = c.budget;
    const DesignAccount account =
        design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
    std::size_t decided = 0;
    for (const SchemaDesign& schema : account.schemas)
      if (schema.normalForm != NormalForm::kUndecided) ++decided;
    EXPECT_GT(decided, 0u) << c.budget;
    EXPECT_EQ(decided == account.schemas.size(), c.allDecided) << c.budget;
  }
}

// Schemas of every name of a ring but one: each name of such a schema is
// a key of it, and each key search spends the schema's own budget on set
// operations, which the account's total once did not count: n schemas
// ran n budgets, whatever the total.
TEST(DesignLimitsTest, KeySearchesCountAgainstTheTotal) {
  const int n = 300;
  auto a = [](int i) { return "A" + std::to_string(i); };
  std::string text;
  for (int k = 0; k < n; ++k) {
    std::string line;
    for (int i = 0; i < n; ++i)
      if (i != k) line += (line.empty() ? "" : ", ") + a(i);
    text += "(" + line + ")\n";
  }
  text += "\n";
  for (int i = 0; i < n; ++i) text += a(i) + " -> " + a((i + 1) % n) + "\n";
  const Problem problem = read_problem(text);
  // The default budgets: closures alone stay far within the total.
  const DesignLimits limits;
  const DesignAccount account =
      design_account(*problem.decomposition, *problem.dependencies, DesignFacts{}, limits);
  ASSERT_EQ(account.schemas.size(), static_cast<std::size_t>(n));
  // The first schemas spend their own budgets listing keys; past a few of
  // them the total is spent, and the rest are cut with no key listed
  // (uncounted, each of the 300 listed 160 keys, 1.8 s in all).
  EXPECT_TRUE(account.schemas.front().budgetSpent);
  EXPECT_FALSE(account.schemas.front().keys.empty());
  EXPECT_TRUE(account.schemas.back().keys.empty());
  EXPECT_FALSE(account.complete);
}

TEST(DesignLimitsTest, BcnfSplitsStopAtTheirLimit) {
  // Pairs A_i -> B_i: each split peels one pair off a schema of up to 2n
  // names, and each pair's piece tried every dependency after its own;
  // the last piece, the key A_0 ... A_n-1, where no name implies another,
  // cost Tsou and Fischer a closure of it per name, 5n^2 steps in all.
  // Beside it, a hub: schemas (B, C_i) and Z_j W_j -> B, whose lost
  // dependencies each walked the one large schema of the split.
  const int n = 3000;
  std::string pairs = "(A0)\n\n";
  for (int i = 0; i < n; ++i) pairs += "A" + std::to_string(i) + " -> B" + std::to_string(i) + "\n";
  std::string hub;
  for (int i = 0; i < n; ++i) hub += "(B, C" + std::to_string(i) + ")\n";
  hub += "\n";
  for (int j = 0; j < n; ++j) hub += "Z" + std::to_string(j) + " W" + std::to_string(j) + " -> B\n";
  const struct {
    const std::string& text;
    std::uint64_t limit;
    bool done;
    std::size_t schemas, lost;  // when done
  } cases[] = {
      {pairs, 1'000, false, 0, 0},
      {pairs, 40 * n, true, n + 1u, 0},  // a schema for each pair, and the key
      {hub, 1'000, false, 0, 0},
      {hub, 40 * n, true, 2, n - 1u},  // {Z_0, W_0, B} and the rest
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.text);
    const std::size_t names = problem.dependencies->table()->size();
    NameList universe;
    for (std::size_t a = 0; a < names; ++a) universe.push_back(static_cast<NameId>(a));
    Closure closure(*problem.dependencies, names);
    const Closure list(*problem.dependencies, names);
    std::vector<NameList> schemas;
    std::vector<int> lost;
    WorkLimit limit(c.limit);
    const bool done = bcnf_split(universe, closure, limit, schemas) &&
                      lost_dependencies(schemas, list, closure, limit, lost);
    EXPECT_EQ(done, c.done) << c.limit;
    EXPECT_EQ(schemas.size(), c.schemas) << c.limit;
    if (done) {
      EXPECT_EQ(lost.size(), c.lost) << c.limit;
    }
  }
}

TEST(DesignLimitsTest, LostDependenciesPayForTheirWalks) {
  // A chain of schemas (Ai, Ai+1) with Ai -> Ai+1: a dependency from A1
  // walks all n schemas, whose closures are found once. Copies of one left
  // side share a walk, where each used to walk again for free; distinct
  // left sides each walk, and now pay for it.
  const int n = 400, copies = 5000;
  auto name = [](int i) { return "A" + std::to_string(i); };
  std::string chain;
  for (int i = 1; i < n; ++i) chain += name(i) + " " + name(i + 1) + "\n";
  chain += "\n";
  for (int i = 1; i < n; ++i) chain += name(i) + " -> " + name(i + 1) + "\n";
  std::string sameLeft = chain + "A1 -> A3\nA1 -> Z\n";
  for (int j = 0; j < copies; ++j) sameLeft += "A1 -> " + name(n) + "\n";
  std::string distinctLeft = chain;
  for (int j = 0; j < copies; ++j)
    distinctLeft += "A1, B" + std::to_string(j) + " -> " + name(n) + "\n";
  // A1 -> Z, after A1 -> A3 stopped its walk early, is the one lost.
  const std::vector<int> lostZ{n};
  const struct {
    const char* what;
    const std::string& text;
    std::uint64_t limit;
    bool done;
  } cases[] = {
      {"same left", sameLeft, 1'000'000, true},
      {"distinct left", distinctLeft, 1'000'000, false},
      {"distinct left, room", distinctLeft, 100'000'000, true},
  };
  for (const auto& c : cases) {
    const Problem problem = read_problem(c.text);
    const std::size_t names = problem.dependencies->table()->size();
    std::vector<NameList> schemas;
    for (int j = 0; j < problem.decomposition->count(); ++j) {
      const IdSpan ids = problem.decomposition->ids(j);
      schemas.emplace_back(ids.begin(), ids.end());
      std::sort(schemas.back().begin(), schemas.back().end());
    }
    const Closure list(*problem.dependencies, names);
    Closure closure(*problem.dependencies, names);
    std::vector<int> lost;
    WorkLimit limit(c.limit);
    EXPECT_EQ(lost_dependencies(schemas, list, closure, limit, lost), c.done) << c.what;
    if (c.done) {
      EXPECT_EQ(lost, &c.text == &sameLeft ? lostZ : std::vector<int>{}) << c.what;
    }
  }
}

TEST(DesignLimitsTest, RepairStopsAtItsLimit) {
  // n lost dependencies K, Xi -> Yi: each schema was compared with every
  // earlier one, and each closure that looks for a key schema counts down
  // all n dependencies of K, so both were quadratic. Yi -> Xi, not lost,
  // makes every name but K derivable, so that no schema can be passed
  // over without its closure.
  const int n = 2000;
  std::string text = "(K)\n\n";
  std::vector<int> lost;
  for (int i = 0; i <= n; ++i) {
    // The last is K -> X0, whose schema the first one's holds.
    text += i < n ? "K, X" + std::to_string(i) + " -> Y" + std::to_string(i) + "\n" : "K -> X0\n";
    lost.push_back(i);
  }
  for (int i = 0; i < n; ++i) text += "Y" + std::to_string(i) + " -> X" + std::to_string(i) + "\n";
  const Problem problem = read_problem(text);
  const std::size_t names = problem.dependencies->table()->size();
  const struct {
    std::uint64_t limit;
    bool done;
  } cases[] = {{100'000, false}, {100'000'000, true}};
  for (const auto& c : cases) {
    Closure closure(*problem.dependencies, names);
    std::vector<NameList> added;
    EXPECT_EQ(repair(*problem.decomposition, *problem.dependencies, lost, false, NameList{0},
                     closure, c.limit, added),
              c.done)
        << c.limit;
    EXPECT_LE(closure.work(), c.limit + 2 * n) << c.limit;
    // Done: a schema for each K, Xi -> Yi, and the key, as none reaches
    // every name.
    EXPECT_EQ(added.size(), c.done ? n + 1u : 0u) << c.limit;
  }
}

TEST(DesignLimitsTest, KeySchemasNeedNoClosureWhenTheyLackAnUnderivedName) {
  // A ring A1 -> ... -> An -> A1 beside D -> C: the synthesis' schemas
  // {Ai, Ai+1} each reach the ring, but none holds D, which nothing
  // derives, so none holds a key and the key {A1, D} is added, with no
  // closure; a closure for each took n steps, n^2 in all. Two rings, every
  // name derivable and D within reach of A1 as names are ranked (A1, E ->
  // D, which the ring never fires), still need their closures, and stop
  // at the limit.
  const int n = 20000;
  for (const bool twoRings : {false, true}) {
    std::string text = "(A1)\n\n";
    for (int i = 1; i <= n; ++i)
      text += "A" + std::to_string(i) + " -> A" + std::to_string(i % n + 1) + "\n";
    text += twoRings ? "D -> C\nC -> D\nA1, E -> D\nD -> E\n" : "D -> C\n";
    const Problem problem = read_problem(text);
    const std::size_t names = problem.dependencies->table()->size();
    Closure closure(*problem.dependencies, names);
    const std::uint64_t limit = 10 * n;
    std::vector<CoverDependency> cover;
    ASSERT_TRUE(cover_candidates(*problem.dependencies, limit, cover));
    NameList universe(names);
    for (std::size_t a = 0; a < names; ++a) universe[a] = static_cast<NameId>(a);
    closure.setScope(universe);
    const NameList key = {problem.dependencies->table()->find("A1"),
                          problem.dependencies->table()->find("D")};
    std::vector<NameList> schemas;
    EXPECT_EQ(synthesize(cover, key, closure, limit, schemas), !twoRings);
    EXPECT_LE(closure.work(), limit + 4 * n);  // past it by one closure at most
    EXPECT_EQ(schemas.size(), twoRings ? 0u : n + 2u);
  }
}

}  // namespace
}  // namespace depkeep
