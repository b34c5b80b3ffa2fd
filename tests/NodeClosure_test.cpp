// Closures over nodes against full passes over the dependencies, with
// remembered closures that a closure may meet on its way and start again
// from, and with closures that go on where the last one stopped.

#include "preserve/NodeClosure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "preserve/EngineIndex.h"
#include "problem/Problem.h"
#include "reference/reference.h"

namespace depkeep {
namespace {

using Id = NodeClosure::Id;

// C needs A and E, which no dependency gives: out of reach of any seed
// without both, and in reach once both are seeds (or C itself is); D has
// a giver that needs only a given name, and stays.
TEST(NodeClosureTest, TargetsWhoseGiversAllNeedAnUngivenNameAreDropped) {
  const Problem problem = read_problem("(A, B, C, D, E)\n\nA -> B\nA E -> C\nB -> D\n");
  const EngineIndex index(*problem.decomposition, *problem.dependencies);
  NodeClosure closure(index);
  auto node = [&](const char* a) { return closure.node(problem.decomposition->table()->find(a)); };
  const struct {
    std::vector<const char*> seeds;
    std::vector<Id> kept;  // of C and D, by place
  } cases[] = {
      {{"A"}, {1}}, {{"A", "B"}, {1}}, {{"A", "E"}, {0, 1}}, {{"E"}, {1}}, {{"C"}, {0, 1}}};
  for (const auto& c : cases) {
    std::vector<Id> seeds;
    for (const char* a : c.seeds) seeds.push_back(node(a));
    std::vector<Id> targets{node("C"), node("D")}, places{0, 1};
    closure.dropPinned(seeds, targets, places);
    EXPECT_EQ(places, c.kept) << c.seeds.size();
  }
}

TEST(NodeClosureTest, ClosuresAgreeWithFullPassesWhateverIsRemembered) {
  reference::Names pool;
  for (int i = 0; i < 10; ++i) pool.push_back("n" + std::to_string(i));
  std::mt19937 random(20270104);
  auto below = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto somePool = [&](std::size_t most) {
    reference::Names names;
    for (std::size_t k = below(most + 1); k > 0; --k) names.push_back(pool[below(pool.size())]);
    return names;
  };
  for (int round = 0; round < 2000 && !HasFailure(); ++round) {
    // One schema of every name, so that a name's engine id is its id in the
    // schemas' table; single-name left sides, most of them, make cycles and
    // hubs whose remembered closures other closures meet.
    reference::Problem expected{{pool}, {}};
    for (std::size_t k = 4 + below(14); k > 0; --k) {
      reference::Fd fd{somePool(1 + (below(4) == 0)), somePool(2)};
      if (fd.left.empty() && below(10) != 0) fd.left.push_back(pool[below(pool.size())]);
      expected.fds.push_back(fd);
    }
    const std::string text = reference::to_text(expected);
    const Problem problem = read_problem(text);
    const EngineIndex index(*problem.decomposition, *problem.dependencies);
    NodeClosure closure(index);
    auto nodesOf = [&](const reference::Names& names) {
      std::vector<Id> nodes;
      for (const auto& a : names)
        nodes.push_back(closure.node(problem.decomposition->table()->find(a)));
      return nodes;
    };
    for (std::size_t k = below(5); k > 0; --k)
      closure.remember(nodesOf({pool[below(pool.size())]}));

    for (int question = 0; question < 6; ++question) {
      const reference::Names seeds = somePool(2);
      const reference::Names reach = reference::close(expected.fds, seeds);
      auto inReach = [&](const std::string& a) {
        return std::find(reach.begin(), reach.end(), a) != reach.end();
      };
      // Only names out of reach are dropped as pinned.
      {
        std::vector<Id> targets = nodesOf(pool), places(pool.size());
        for (std::size_t k = 0; k < places.size(); ++k) places[k] = static_cast<Id>(k);
        closure.dropPinned(nodesOf(seeds), targets, places);
        for (std::size_t k = 0; k < pool.size(); ++k) {
          if (inReach(pool[k])) {
            EXPECT_NE(std::find(places.begin(), places.end(), k), places.end())
                << text << "name " << pool[k];
          }
        }
      }
      // The same seeds twice in a row, for other targets: the second closure
      // goes on where the first stopped.
      for (int again = 0; again < 2; ++again) {
        const bool exhaustive = below(3) == 0;
        const reference::Names targets = somePool(3);
        closure.close(nodesOf(seeds), nodesOf(targets), exhaustive);
        const bool allReached = std::all_of(targets.begin(), targets.end(), inReach);
        for (const auto& a : pool) {
          const bool reached =
              closure.reached(closure.node(problem.decomposition->table()->find(a)));
          if (exhaustive || !allReached) {
            EXPECT_EQ(reached, inReach(a)) << text << "name " << a;
          } else if (std::find(targets.begin(), targets.end(), a) != targets.end()) {
            EXPECT_TRUE(reached) << text << "target " << a;
          } else if (reached) {
            EXPECT_TRUE(inReach(a)) << text << "name " << a;
          }
        }
        if (allReached) {
          EXPECT_EQ(closure.targetsLeft(), 0U) << text;
        } else {
          EXPECT_GT(closure.targetsLeft(), 0U) << text;
        }
      }
    }
  }
}

}  // namespace
}  // namespace depkeep
