// Every certificate that analyze() gives is checked by an independent
// checker on random problems, and each verdict against the literal
// algorithm and the definition.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>

#include "preserve/PreservationEngine.h"
#include "reference/certificate_checker.h"
#include "reference/reference.h"
#include "report/JsonReport.h"

namespace depkeep {
namespace {

reference::Names numbered_pool(int size) {
  reference::Names pool;
  for (int i = 0; i < size; ++i) pool.push_back("n" + std::to_string(i));
  return pool;
}

Analysis analyze_with_memo_after(const Problem& problem, std::size_t memoAfter) {
  Analysis analysis;
  analysis.dependencies =
      PreservationEngine(*problem.decomposition, *problem.dependencies, memoAfter).accountForAll();
  for (const auto& account : analysis.dependencies)
    analysis.preserved = analysis.preserved && account.preserved;
  return analysis;
}

// Checks the certificates of `analysis` and each verdict against the
// literal algorithm; returns the overall verdict.
bool check(const reference::Problem& expected, const Problem& problem, const Analysis& analysis,
           const std::string& text) {
  for (const auto& fault : check_certificates(problem, analysis))
    ADD_FAILURE() << fault << "\n" << text;
  std::ostringstream json;
  write_json(problem, analysis, json);
  for (const auto& fault : check_json_closures(problem, analysis, json.str()))
    ADD_FAILURE() << fault << "\n" << text << json.str();
  for (std::size_t i = 0; i < expected.fds.size(); ++i)
    EXPECT_EQ(analysis.dependencies[i].preserved, reference::keeps(expected, i))
        << text << "dependency " << i;
  return analysis.preserved;
}

// A left side as a set: sorted, each name once.
void as_set(reference::Names& side) {
  std::sort(side.begin(), side.end());
  side.erase(std::unique(side.begin(), side.end()), side.end());
}

// check() of `expected` as written, then with every walk remembered, so
// that a side taken too early would take in a Z.
void check_with_every_walk_remembered(const reference::Problem& expected) {
  const std::string text = reference::to_text(expected);
  const Problem problem = read_problem(text);
  check(expected, problem, analyze(problem), text);
  check(expected, problem, analyze_with_memo_after(problem, 0), text);
}

// Names in many schemas, and dependencies written many times over them:
// the answer for one set of names is found once and given again, and must
// name a schema that holds it, or none (H4 shares a schema with no other).
TEST(CertificatePropertyTest, HubNamesInManySchemas) {
  std::mt19937 random(77);
  const reference::Names hubs = {"H1", "H2", "H3", "H4"};
  for (int round = 0; round < 5 && !HasFailure(); ++round) {
    reference::Problem expected;
    for (int i = 0; i < 320; ++i) {
      reference::Names schema = {hubs[random() % 4], "X" + std::to_string(i % 40)};
      const std::string other = hubs[random() % 3];
      if (schema[0] != "H4" && schema[0] != other && random() % 3 == 0) schema.push_back(other);
      expected.schemas.push_back(schema);
    }
    for (int d = 0; d < 150; ++d) {
      reference::Fd fd{{hubs[random() % 4]}, {hubs[random() % 4]}};
      if (random() % 2) fd.right.push_back("X" + std::to_string(random() % 40));
      if (fd.right.size() == 2 && fd.right[0] == fd.left[0]) fd.right.erase(fd.right.begin());
      expected.fds.push_back(fd);
    }
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    check(expected, problem, analyze(problem), text);
  }
}

// Names in more than 64 left sides: a walk counts such a side down by its
// other names and checks the hub names once those are in, and takes the
// sides a name completes in the same order either way. Chains of schemas
// with random dependencies whose left sides all hold a hub or two.
TEST(CertificatePropertyTest, HubNamesInManyLeftSides) {
  std::mt19937 random(91);
  const reference::Names hubs = {"H1", "H2", "H3"};
  for (int round = 0; round < 4 && !HasFailure(); ++round) {
    reference::Problem expected;
    const int n = 12;
    auto a = [](int i) { return "A" + std::to_string(i); };
    for (int i = 1; i < n; ++i) expected.schemas.push_back({a(i), a(i + 1)});
    expected.schemas.push_back({"H1", "H2", a(1)});
    expected.schemas.push_back({"H3", a(n / 2)});
    for (int i = 1; i < n; ++i) expected.fds.push_back({{a(i)}, {a(i + 1)}});
    for (int d = 0; d < 500; ++d) {
      reference::Fd fd{{hubs[random() % 3]}, {a(1 + random() % n)}};
      if (random() % 2) fd.left.push_back(hubs[random() % 3]);
      fd.left.push_back(random() % 3 ? a(1 + random() % n) : "B" + std::to_string(random() % 60));
      as_set(fd.left);
      expected.fds.push_back(fd);
    }
    check_with_every_walk_remembered(expected);
  }
}

// Names that follow from nothing are in every Z from the start, count for
// no side, and are given by a schema that holds them: random problems
// with many empty left sides, some over hub names (a side of implied
// names alone, or with one hub that is not), with every walk remembered
// or none.
TEST(CertificatePropertyTest, NamesImpliedByNothingHaveValidCertificates) {
  std::mt19937 random(20270105);
  int preserved = 0, lost = 0;  // dependencies
  const int rounds = 36;
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    const int names = 12 + round % 20;
    auto name = [&] { return "n" + std::to_string(random() % names); };
    reference::Problem expected;
    for (int s = 0; s < names / 2; ++s) {
      reference::Names schema;
      for (int k = 2 + static_cast<int>(random() % 3); k > 0; --k) schema.push_back(name());
      expected.schemas.push_back(schema);
    }
    const bool hubs = round % 3 == 0;  // more sides than make a name a hub
    const int fds = hubs ? 160 : 3 * names;
    for (int d = 0; d < fds; ++d) {
      reference::Fd fd{{}, {name()}};
      if (d % (2 + round % 5) != 0) {
        fd.left.push_back(hubs && random() % 2 ? "n" + std::to_string(random() % 3) : name());
        if (random() % 2) fd.left.push_back(name());
      }
      as_set(fd.left);
      expected.fds.push_back(fd);
    }
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    const Analysis analysis = analyze(problem);
    check(expected, problem, analysis, text);
    for (const auto& account : analysis.dependencies) ++(account.preserved ? preserved : lost);
    for (std::size_t memoAfter : {0, 1, 8})
      check(expected, problem, analyze_with_memo_after(problem, memoAfter), text);
    // The answers without certificates, which walks end as soon as they can.
    EXPECT_EQ(PreservationEngine(*problem.decomposition, *problem.dependencies).preservesAll(),
              analysis.preserved)
        << text;
    PreservationEngine engine(*problem.decomposition, *problem.dependencies);
    for (std::size_t i = 0; i < expected.fds.size(); ++i)
      EXPECT_EQ(engine.preserves(static_cast<int>(i)), reference::keeps(expected, i))
          << text << "dependency " << i;
  }
  EXPECT_GT(preserved, rounds);
  EXPECT_GT(lost, rounds);
}

// Left sides Ai E, with E in no schema and given by nothing, along a chain
// of schemas {Ai, Ai+1, Ci}: each side lies in the Z of the side above it,
// whose walk takes in its remembered Z (the lost Ai E -> Ci, and some
// dependencies at random).
TEST(CertificatePropertyTest, SidesWithANameOfNoSchemaHaveValidCertificates) {
  std::mt19937 random(5);
  for (int round = 0; round < 6 && !HasFailure(); ++round) {
    reference::Problem expected;
    const int n = 10 + round;
    auto a = [](int i) { return "A" + std::to_string(i); };
    auto c = [](int i) { return "C" + std::to_string(i); };
    for (int i = 1; i < n; ++i) expected.schemas.push_back({a(i), a(i + 1), c(i)});
    for (int i = 1; i < n; ++i) expected.fds.push_back({{a(i)}, {a(i + 1)}});
    for (int i = 1; i < n; ++i) expected.fds.push_back({{a(i), "E"}, {c(i)}});
    for (int d = 0; d < 20; ++d) {
      reference::Fd fd{{a(1 + static_cast<int>(random() % n)), "E"},
                       {random() % 2 ? a(1 + static_cast<int>(random() % n))
                                     : c(1 + static_cast<int>(random() % (n - 1)))}};
      as_set(fd.left);
      expected.fds.push_back(fd);
    }
    check_with_every_walk_remembered(expected);
  }
}

// Left sides made only of hub names, A1 Aj Ak over a chain that A1 is
// not on: a walk counts such a side down by its name in fewest sides and
// checks the others as hubs, so a side completes when its last name is
// taken up, and a walk that reaches only part of the chain completes none
// that hold a name below it.
TEST(CertificatePropertyTest, SidesOfHubsAloneHaveValidCertificates) {
  std::mt19937 random(1717);
  for (int round = 0; round < 4 && !HasFailure(); ++round) {
    reference::Problem expected;
    const int n = 8;
    auto a = [](int i) { return "A" + std::to_string(i); };
    auto some = [&](int from) { return a(from + static_cast<int>(random() % (n + 1 - from))); };
    for (int i = 1; i < n; ++i) expected.schemas.push_back({a(i), a(i + 1)});
    expected.schemas.push_back({a(n / 2), "T"});
    for (int i = 2; i < n; ++i) expected.fds.push_back({{a(i)}, {a(i + 1)}});
    for (int d = 0; d < 400; ++d) {
      reference::Fd fd{{a(1), some(2)}, {random() % 5 ? some(2) : "T"}};
      if (random() % 2) fd.left.push_back(some(2));
      as_set(fd.left);
      expected.fds.push_back(fd);
    }
    check_with_every_walk_remembered(expected);
  }
}

// A star with a hidden chain, K -> A1 and Ai -> Ai+1 in schemas (K, Ai),
// and dependencies added at random: walks rule out closures that cannot
// reach what a schema lacks once such closures have cost enough, which
// must never rule out one that could.
TEST(CertificatePropertyTest, ChainsBelowTheirSchemasHaveValidCertificates) {
  std::mt19937 random(4242);
  const int n = 40;
  auto a = [](int i) { return "A" + std::to_string(i); };
  for (int round = 0; round < 30 && !HasFailure(); ++round) {
    reference::Problem expected;
    for (int i = 1; i <= n; ++i) expected.schemas.push_back({"K", a(i)});
    expected.schemas.push_back({a(1), "C"});
    expected.fds.push_back({{"K"}, {a(1)}});
    for (int i = 1; i < n; ++i) expected.fds.push_back({{a(i)}, {a(i + 1)}});
    expected.fds.push_back({{"C"}, {"K"}});
    for (int extra = 0; extra < 3; ++extra) {
      const int from = 1 + static_cast<int>(random() % n);
      const int to = 1 + static_cast<int>(random() % n);
      if (random() % 2) {
        expected.fds.push_back({{a(from)}, {to % 5 == 0 ? "K" : a(to)}});
      } else {
        expected.fds.push_back({{a(from), a(to)}, {"C"}});
      }
    }
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    check(expected, problem, analyze(problem), text);
  }
}

// Walks visit only the first of the schemas with the same names: each line
// written again, its names the other way round, changes no verdict, and
// the certificates still hold.
TEST(CertificatePropertyTest, SchemasWrittenAgainChangeNoVerdict) {
  std::mt19937 random(5150);
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    reference::Problem expected =
        reference::random_problem(random, numbered_pool(16), {8, 5, 20, 2, 2});
    const std::size_t written = expected.schemas.size();
    for (std::size_t j = 0; j < written; ++j) {
      if (random() % 2 != 0) continue;
      reference::Names copy = expected.schemas[j];
      std::reverse(copy.begin(), copy.end());
      expected.schemas.push_back(copy);
    }
    check_with_every_walk_remembered(expected);
  }
}

TEST(CertificatePropertyTest, RandomProblemsHaveValidCertificates) {
  const reference::Names smallPool = {"A", "a", "B", "'A'", "C", "D", "b", "'x y'"};
  const struct {
    reference::Names pool;
    reference::Shape shape;
    int rounds;
    bool byDefinition;
  } runs[] = {
      {smallPool, {4, 5, 5, 3, 3}, 2000, true},  // all sorts of sides
      {smallPool, {5, 4, 8, 1, 2}, 1500, true},  // single-name left sides: cycles
      {smallPool, {3, 8, 4, 2, 4}, 500, true},   // wide schemas
      {smallPool, {0, 0, 4, 2, 2}, 200, true},   // no schemas at all
      {numbered_pool(30), {12, 10, 40, 2, 2}, 150, false},
      {numbered_pool(40), {20, 4, 60, 1, 1}, 150, false},  // long chains
      {numbered_pool(20), {8, 12, 30, 3, 3}, 150, false},
  };
  std::mt19937 random(20261216);
  int replays = 0;
  for (const auto& run : runs) {
    int preserved = 0;
    for (int round = 0; round < run.rounds && !HasFailure(); ++round) {
      const reference::Problem expected = reference::random_problem(random, run.pool, run.shape);
      const std::string text = reference::to_text(expected);
      const Problem problem = read_problem(text);
      const Analysis analysis = analyze(problem);
      const bool verdict = check(expected, problem, analysis, text);
      for (const auto& account : analysis.dependencies)
        for (const ProofStep& step : account.steps) replays += step.from > 0;
      if (run.byDefinition) {
        EXPECT_EQ(verdict, reference::preserved_by_definition(expected)) << text;
      }
      // Remembered closures change no answer and no certificate's validity.
      check(expected, problem, analyze_with_memo_after(problem, 1), text);
      preserved += verdict;
    }
    EXPECT_LT(preserved, run.rounds);  // both verdicts occur
  }
  EXPECT_GT(replays, 0);  // the runs reach replayed derivations
}

// Chains over pairs of names, where walks take in what earlier walks
// reached: certificates stay valid, with every walk's Z remembered or none.
TEST(CertificatePropertyTest, ChainsOfPairsHaveValidCertificates) {
  std::mt19937 random(1217);
  int preserved = 0, citedDerivations = 0;
  const int rounds = 800;
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    const reference::Problem expected = reference::random_chain_problem(random, 2 + round % 12);
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    preserved += check(expected, problem, analyze(problem), text);
    for (std::size_t memoAfter : {1, 8, 32}) {
      const Analysis analysis = analyze_with_memo_after(problem, memoAfter);
      check(expected, problem, analysis, text);
      for (const auto& account : analysis.dependencies)
        for (const ProofStep& step : account.steps)
          citedDerivations += step.kind == ProofStep::Kind::kDerivation;
    }
  }
  EXPECT_GT(preserved, rounds / 10);
  EXPECT_LT(preserved, rounds * 9 / 10);
  EXPECT_GT(citedDerivations, 0);  // the runs reach the citations of derivations
}

// Problems where most names imply one another through single-name left
// sides, so that walks take in the remembered Z of an earlier side whose
// derivations reached little of it: the names that Z brought are given by
// the steps that reached it, and derivations stand on one name of each
// class of names that imply one another.
TEST(CertificatePropertyTest, GiantCyclesHaveValidCertificates) {
  std::mt19937 random(20270104);
  int preserved = 0;
  const int rounds = 40;
  for (int round = 0; round < rounds && !HasFailure(); ++round) {
    const int names = 20 + round % 30;
    auto name = [&] { return "n" + std::to_string(random() % names); };
    reference::Problem drawn;
    for (int s = 0; s < names / 2; ++s) {
      reference::Names schema;
      for (int k = 3 + static_cast<int>(random() % 4); k > 0; --k) schema.push_back(name());
      drawn.schemas.push_back(schema);
    }
    for (int d = 0; d < 3 * names; ++d) {
      reference::Fd fd{{name()}, {name()}};
      if (d % 3 == 2) fd.left.push_back(name());
      drawn.fds.push_back(fd);
    }
    // Mostly preserved: the dependencies that the drawn problem keeps.
    reference::Problem expected{drawn.schemas, {}};
    for (std::size_t i = 0; i < drawn.fds.size(); ++i)
      if (reference::keeps(drawn, i) || i % 16 == 0) expected.fds.push_back(drawn.fds[i]);
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    preserved += check(expected, problem, analyze(problem), text);
    for (std::size_t memoAfter : {1, 4, 16})
      check(expected, problem, analyze_with_memo_after(problem, memoAfter), text);
  }
  EXPECT_GT(preserved, 0);
  EXPECT_LT(preserved, rounds);
}

// Pairs Ai, Bi lead down a chain to the far end, which alone gives each
// Ai, Bi -> Ti: each walk takes in the Z the walk below it reached, and
// its derivation cites that walk's derivation for the far end instead of
// going all the way down again. An and Bn lie in n schemas, more than a
// walk queues at once; with the schema of one Ti missing, the walks that
// lose it still reach a Z that every schema leaves as it is.
TEST(CertificatePropertyTest, PairChainDerivationsCiteTheWalkBelow) {
  const int n = 120;
  auto a = [](int i) { return "A" + std::to_string(i); };
  auto b = [](int i) { return "B" + std::to_string(i); };
  auto t = [](int i) { return "T" + std::to_string(i); };
  for (const int missing : {0, n / 2}) {
    std::string text;
    for (int i = 1; i < n; ++i)
      text += a(i) + " " + b(i) + " " + a(i + 1) + "\n" + a(i) + " " + b(i) + " " + b(i + 1) + "\n";
    for (int i = 1; i <= n; ++i)
      if (i != missing) text += a(n) + " " + b(n) + " " + t(i) + "\n";
    text += "\n";
    for (int i = 1; i < n; ++i)
      text += a(i) + " " + b(i) + " -> " + a(i + 1) + "\n" + a(i) + " " + b(i) + " -> " + b(i + 1) +
              "\n" + a(i) + " " + b(i) + " -> " + t(i) + "\n";
    for (int i = 1; i <= n; ++i) text += a(n) + " " + b(n) + " -> " + t(i) + "\n";
    const Problem problem = read_problem(text);
    // With no Z remembered at all, each walk takes in what the derivations
    // from the side below it reached.
    for (std::size_t memoAfter : {std::size_t{8}, std::size_t{256}, SIZE_MAX}) {
      const Analysis analysis = analyze_with_memo_after(problem, memoAfter);
      EXPECT_EQ(analysis.preserved, missing == 0);
      std::size_t steps = 0;
      for (const auto& account : analysis.dependencies) steps += account.steps.size();
      // n²/2 going down, which the checker would take minutes to replay.
      ASSERT_LT(steps, std::size_t{12 * n}) << "memoAfter " << memoAfter;
      EXPECT_EQ(check_certificates(problem, analysis), std::vector<std::string>{})
          << "memoAfter " << memoAfter << ", missing " << missing;
    }
  }
}

// Along a chain, each derivation cites the one before it instead of walking
// the whole chain again.
TEST(CertificatePropertyTest, ChainDerivationsStayShort) {
  const int n = 60;
  std::string text;
  for (int i = 1; i < n; ++i) text += "A" + std::to_string(i) + " A" + std::to_string(i + 1) + "\n";
  text += "\n";
  for (int i = 1; i < n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  for (int j = 3; j <= n; ++j) text += "A1 -> A" + std::to_string(j) + "\n";  // shared left side
  for (int i = 2; i < n - 1; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(n) + "\n";
  const Problem problem = read_problem(text);
  const Analysis analysis = analyze(problem);
  EXPECT_TRUE(analysis.preserved);
  EXPECT_TRUE(check_certificates(problem, analysis).empty());
  for (int i = 0; i < problem.dependencies->count(); ++i)
    EXPECT_LE(derivation(problem, analysis.dependencies[static_cast<std::size_t>(i)], i).size(), 2u)
        << "dependency " << i;
}

// Funnels: walks Xi -> T that run into one path A1 ... An giving T. Each
// derivation after the first replays the rest of an earlier one from where
// it met the path, instead of listing the path again; with broken links
// and walks that join the path further down, every certificate must still
// hold.
TEST(CertificatePropertyTest, FunnelDerivationsReplayTheRestOfAnEarlierOne) {
  std::mt19937 random(1613);
  auto funnel = [&](int n, int walks, int broken, bool scattered) {
    return reference::funnel_problem(random, n, walks, broken, scattered, false);
  };
  int replays = 0;
  for (int round = 0; round < 200 && !HasFailure(); ++round) {
    const int n = 3 + round % 15;
    const int broken = round % 4 == 0 ? 1 + static_cast<int>(random() % n) : 0;
    const reference::Problem expected = funnel(n, 2 + round % 6, broken, true);
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    const Analysis analysis = analyze(problem);
    check(expected, problem, analysis, text);
    for (const auto& account : analysis.dependencies)
      for (const ProofStep& step : account.steps) replays += step.from > 0;
  }
  EXPECT_GT(replays, 0);

  const int n = 100, walks = 100;
  const reference::Problem expected = funnel(n, walks, 0, false);
  const std::string text = reference::to_text(expected);
  const Problem problem = read_problem(text);
  const Analysis analysis = analyze(problem);
  EXPECT_TRUE(check(expected, problem, analysis, text));
  std::size_t steps = 0;
  for (const auto& account : analysis.dependencies) steps += account.steps.size();
  EXPECT_LT(steps, std::size_t{n + 4 * walks + 2 * n});  // n * walks listing the path each time
}

// A broken chain: the lost dependencies share a left side, or each one's Z
// holds the one before, so the JSON document writes all but two Zs as
// references; expanded, they are the Zs.
TEST(CertificatePropertyTest, LostClosuresAreWrittenByReference) {
  const int n = 60;
  std::string text;
  for (int i = 1; i < n; ++i)
    if (i != n / 2) text += "A" + std::to_string(i) + " A" + std::to_string(i + 1) + "\n";
  text += "\n";
  for (int i = 1; i < n; ++i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(i + 1) + "\n";
  for (int j = 3; j <= n; ++j) text += "A1 -> A" + std::to_string(j) + "\n";  // one Z
  for (int i = n / 2 - 1; i > 1; --i)
    text += "A" + std::to_string(i) + " -> A" + std::to_string(n) + "\n";  // growing Zs
  const Problem problem = read_problem(text);
  const Analysis analysis = analyze(problem);
  ASSERT_FALSE(analysis.preserved);
  std::ostringstream json;
  write_json(problem, analysis, json);
  EXPECT_TRUE(check_certificates(problem, analysis).empty());
  EXPECT_EQ(check_json_closures(problem, analysis, json.str()), std::vector<std::string>{});
  // Written in full: {A30}, lost first, and {A29, A30}, the first growing Z.
  std::size_t lists = 0;
  for (std::size_t at = 0; (at = json.str().find("\"closure\":[", at)) != std::string::npos; ++at)
    ++lists;
  EXPECT_EQ(lists, 2u) << json.str();
}

// A long document is written in blocks, some of them on a second thread
// when they hold no lost dependency: every entry still comes once, in
// order, and the lost ones' closures still expand to their Zs.
TEST(CertificatePropertyTest, LongDocumentsKeepEveryEntryInOrder) {
  const int n = 30000;
  std::string schemas, dependencies;
  for (int i = 0; i < n; ++i) {
    const std::string a = "A" + std::to_string(i), b = "B" + std::to_string(i);
    schemas += a + " " + b + "\n";
    dependencies += a + " -> " + b + "\n";
    // Lost ones in the first block, in the second, and in none after.
    if (i == 5 || i == 10000 || i == 10001)
      dependencies += a + " -> B" + std::to_string(i + 1) + "\n";
  }
  const Problem problem = read_problem(schemas + "\n" + dependencies);
  const Analysis analysis = analyze(problem);
  ASSERT_FALSE(analysis.preserved);
  std::ostringstream json;
  write_json(problem, analysis, json);
  EXPECT_EQ(check_json_closures(problem, analysis, json.str()), std::vector<std::string>{});
  rapidjson::Document document;
  ASSERT_FALSE(document.Parse(json.str().c_str()).HasParseError());
  const auto& entries = document["dependencies"].GetArray();
  ASSERT_EQ(entries.Size(), static_cast<rapidjson::SizeType>(n + 3));
  for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
    const int d = static_cast<int>(i);
    ASSERT_EQ(entries[i]["line"].GetInt64(), problem.dependencies->lineNumber(d));
    ASSERT_EQ(entries[i]["preserved"].GetBool(), analysis.dependencies[i].preserved);
    if (analysis.dependencies[i].preserved) {
      ASSERT_EQ(entries[i]["steps"].Size(), 1u) << d;
    }
  }
}

// Lost Zs that overlap without holding the one written before: along a
// chain written from its start (each Z holds the next), and in a funnel
// (each Xi -> T has Z {Xi} and the path). Each after the first is written
// as a reference that drops names; expanded, they are the Zs. Each lost Z
// is kept as its own names and the Z it took in whole, shared.
TEST(CertificatePropertyTest, OverlappingLostClosuresDropNames) {
  const int n = 40;
  auto a = [](int i) { return "A" + std::to_string(i); };
  std::string path;  // schemas and dependencies A1 -> ... -> An, and a T none gives
  for (int i = 1; i < n; ++i) path += a(i) + " " + a(i + 1) + "\n";
  std::string shrinking = path + "\n";
  for (int i = 1; i < n; ++i) shrinking += a(i) + " -> " + a(i + 1) + "\n";
  for (int i = 1; i < n; ++i) shrinking += a(i) + " -> T\n";
  std::string funnel = path;
  for (int i = 1; i <= n; ++i) funnel += "X" + std::to_string(i) + " A1\n";
  funnel += "\n";
  for (int i = 1; i < n; ++i) funnel += a(i) + " -> " + a(i + 1) + "\n";
  for (int i = 1; i <= n; ++i)
    funnel += "X" + std::to_string(i) + " -> A1\nX" + std::to_string(i) + " -> T\n";
  // Pairs Ai, Bi down a chain, each Ai, Bi -> T lost: each lost walk takes
  // in the Z of the side below, lost too, and its Z shares that one's.
  std::string pairs;
  auto b = [](int i) { return "B" + std::to_string(i); };
  for (int i = 1; i < n; ++i)
    pairs += a(i) + " " + b(i) + " " + a(i + 1) + "\n" + a(i) + " " + b(i) + " " + b(i + 1) + "\n";
  pairs += "\n";
  for (int i = 1; i < n; ++i)
    pairs += a(i) + " " + b(i) + " -> " + a(i + 1) + "\n" + a(i) + " " + b(i) + " -> " + b(i + 1) +
             "\n" + a(i) + " " + b(i) + " -> T\n";
  // The same pairs preserved (An, Bn -> T in {An, Bn, T}), and each
  // Ai, Bi, Ci -> U lost: the walks of the pairs stop at T, and the first
  // lost walk, which runs down the whole chain, leaves their Zs for the
  // others, so that each lost Z shares the Z of its pair.
  std::string widened;
  for (int i = 1; i < n; ++i)
    widened +=
        a(i) + " " + b(i) + " " + a(i + 1) + "\n" + a(i) + " " + b(i) + " " + b(i + 1) + "\n";
  widened += a(n) + " " + b(n) + " T\n";
  for (int i = 1; i <= n; ++i) widened += "C" + std::to_string(i) + " D" + std::to_string(i) + "\n";
  widened += "\n";
  for (int i = 1; i < n; ++i)
    widened += a(i) + " " + b(i) + " -> " + a(i + 1) + "\n" + a(i) + " " + b(i) + " -> " +
               b(i + 1) + "\n" + a(i) + " " + b(i) + " -> T\n";
  widened += a(n) + " " + b(n) + " -> T\n";
  for (int i = 1; i <= n; ++i) widened += a(i) + " " + b(i) + " C" + std::to_string(i) + " -> U\n";
  // Zs written in full, and references that drop names: the last widened
  // Z, {An, Bn, Cn, T}, is as short in full. The walks of the widened pairs
  // cost too little to be remembered for their own sake.
  const struct {
    std::string text;
    std::size_t memoAfter, lists, drops;
  } cases[] = {{shrinking, 8, 1, n - 2},
               {funnel, 8, 1, n - 1},
               {pairs, 8, 1, n - 2},
               {widened, 256, 2, n - 2}};
  for (const auto& [text, memoAfter, expectedLists, expectedDrops] : cases) {
    const Problem problem = read_problem(text);
    const Analysis analysis = analyze_with_memo_after(problem, memoAfter);
    ASSERT_FALSE(analysis.preserved);
    std::size_t sharing = 0;
    for (const DependencyAccount& account : analysis.dependencies)
      sharing += account.closure != nullptr && account.closure->rest != nullptr;
    EXPECT_GT(sharing, 0u) << text;
    std::ostringstream json;
    write_json(problem, analysis, json);
    EXPECT_TRUE(check_certificates(problem, analysis).empty());
    EXPECT_EQ(check_json_closures(problem, analysis, json.str()), std::vector<std::string>{});
    std::size_t lists = 0, drops = 0;
    for (std::size_t at = 0; (at = json.str().find("\"closure\":[", at)) != std::string::npos; ++at)
      ++lists;
    for (std::size_t at = 0; (at = json.str().find("\"drops\":[", at)) != std::string::npos; ++at)
      ++drops;
    EXPECT_EQ(lists, expectedLists) << json.str();
    EXPECT_EQ(drops, expectedDrops) << json.str();
  }
}

}  // namespace
}  // namespace depkeep
