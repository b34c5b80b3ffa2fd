// Differential tests on random problems: the lossless verdict against the
// chase on a dense tableau, and every certificate replayed or re-derived.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "lossless/LosslessJoin.h"
#include "problem/Problem.h"
#include "reference/lossless_reference.h"

namespace depkeep {
namespace {

using Certificate = LosslessAccount::Certificate;

reference::Names numbered_pool(int size) {
  reference::Names pool;
  for (int i = 0; i < size; ++i) pool.push_back("n" + std::to_string(i));
  return pool;
}

TEST(LosslessPropertyTest, RandomProblemsAgreeWithDenseChaseAndCertificatesHold) {
  const struct {
    int names;
    reference::Shape shape;
    int rounds;
  } runs[] = {
      {5, {4, 3, 5, 2, 2}, 3000},   // few names: many lossless joins
      {7, {5, 4, 8, 2, 2}, 3000},   // all sorts
      {8, {6, 3, 10, 1, 2}, 2000},  // single-name left sides, long chases
      {10, {8, 4, 12, 3, 3}, 1000}, {14, {10, 3, 20, 2, 1}, 500},  // many rows
  };
  std::mt19937 random(9051);
  int twoTuples = 0;  // found only where the chase is skipped; rarer on few rows
  for (const auto& run : runs) {
    const reference::Names pool = numbered_pool(run.names);
    std::map<Certificate, int> seen;
    for (int round = 0; round < run.rounds && !HasFailure(); ++round) {
      const reference::Problem model = reference::random_problem(random, pool, run.shape);
      const std::string text = reference::to_text(model);
      const Problem problem = read_problem(text);
      const bool expected = reference::lossless_by_chase(model);
      for (const depkeep::LosslessShortcuts& shortcuts :
           {depkeep::LosslessShortcuts{}, depkeep::LosslessShortcuts{false},
            depkeep::LosslessShortcuts{true, 0},
            // no first budget: the growth before the chase proves it
            depkeep::LosslessShortcuts{true, 250'000, 0}}) {
        const LosslessAccount account =
            decide_lossless(*problem.decomposition, *problem.dependencies, shortcuts);
        EXPECT_EQ(account.lossless, expected) << text;
        EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "")
            << text;
        ++seen[account.certificate];
        twoTuples += account.certificate == Certificate::kTwoTuples;
      }
    }
    // Every kind of certificate must be well represented for this to mean much.
    for (Certificate kind : {Certificate::kSteps, Certificate::kOutside, Certificate::kTableau})
      EXPECT_GT(seen[kind], run.rounds / 50) << "kind " << static_cast<int>(kind);
  }
  EXPECT_GT(twoTuples, 200);
}

// Many empty left sides: a row that lacks only names the empty set implies
// is complete by their steps, which the other rows must first be given
// where a name needs others beside it (X Y -> Z, with Z held by a row
// without X or Y). With no first budget, those steps are the proof.
TEST(LosslessPropertyTest, RowsCompleteByImpliedNamesHaveValidSteps) {
  std::mt19937 random(20270105);
  int proofs = 0;
  for (int round = 0; round < 1500 && !HasFailure(); ++round) {
    const int names = 6 + round % 7;
    auto name = [&] { return "n" + std::to_string(random() % names); };
    reference::Problem model;
    for (int s = 3 + static_cast<int>(random() % 6); s > 0; --s) {
      reference::Names schema;
      for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) schema.push_back(name());
      model.schemas.push_back(schema);
    }
    for (int d = 4 + static_cast<int>(random() % 12); d > 0; --d) {
      reference::Fd fd{{}, {name()}};
      if (random() % 3 != 0) {
        fd.left.push_back(name());
        if (random() % 2) fd.left.push_back(name());
      }
      model.fds.push_back(fd);
    }
    const std::string text = reference::to_text(model);
    const Problem problem = read_problem(text);
    const LosslessAccount account = decide_lossless(*problem.decomposition, *problem.dependencies,
                                                    depkeep::LosslessShortcuts{true, 250'000, 0});
    EXPECT_EQ(account.lossless, reference::lossless_by_chase(model)) << text;
    EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "")
        << text;
    proofs += account.certificate == Certificate::kSteps && !account.steps.empty();
  }
  EXPECT_GT(proofs, 300);
}

// Right sides of 64 names or more: a firing of the pairwise growth reads
// only those names of such a side that some left side holds or the other
// row's schema has, and lists only those in its step.
TEST(LosslessPropertyTest, WideRightSidesGiveValidSteps) {
  std::mt19937 random(64);
  int wideSteps = 0;
  for (int round = 0; round < 300 && !HasFailure(); ++round) {
    const int names = 70;
    auto name = [&] { return "n" + std::to_string(random() % names); };
    reference::Problem model;
    // Most schemas hold one of a few names that left sides hold.
    auto few = [&] { return "n" + std::to_string(random() % 3); };
    for (int s = 3 + static_cast<int>(random() % 6); s > 0; --s) {
      reference::Names schema;
      schema.push_back(random() % 4 != 0 ? "n0" : few());
      for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) schema.push_back(name());
      model.schemas.push_back(schema);
    }
    for (int d = 2 + static_cast<int>(random() % 6); d > 0; --d) {
      reference::Fd fd{{few()}, {}};
      if (random() % 3 == 0) fd.left.push_back(random() % 2 ? few() : name());
      if (random() % 2 == 0) {
        for (int i = 0; i < names; ++i)
          if (random() % 40 != 0) fd.right.push_back("n" + std::to_string(i));
      } else {
        fd.right.push_back(name());
      }
      model.fds.push_back(fd);
    }
    const std::string text = reference::to_text(model);
    const Problem problem = read_problem(text);
    for (const depkeep::LosslessShortcuts& shortcuts :
         {depkeep::LosslessShortcuts{}, depkeep::LosslessShortcuts{true, 250'000, 0}}) {
      const LosslessAccount account =
          decide_lossless(*problem.decomposition, *problem.dependencies, shortcuts);
      EXPECT_EQ(account.lossless, reference::lossless_by_chase(model)) << text;
      EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "")
          << text;
      for (const ChaseStep& step : account.steps)
        wideSteps += problem.dependencies->rightIds(step.dependency).size() >= 64;
    }
  }
  EXPECT_GT(wideSteps, 100);
}

// Dense single-name left sides join most names into one cycle: visits of
// the pairwise growth that a closure name by name would spend long on
// close through that cycle's closure, made once, and their steps must
// still replay.
TEST(LosslessPropertyTest, VisitsThroughTheLargestCycleGiveValidSteps) {
  const reference::Names pool = numbered_pool(40);
  std::mt19937 random(4099);
  int lossless = 0;
  for (int round = 0; round < 1000 && !HasFailure(); ++round) {
    const reference::Problem model =
        reference::random_problem(random, pool, {14, 9, 260, round % 2 == 0 ? 1 : 2, 2});
    const std::string text = reference::to_text(model);
    const Problem problem = read_problem(text);
    const bool expected = reference::lossless_by_chase(model);
    for (const depkeep::LosslessShortcuts& shortcuts :
         {depkeep::LosslessShortcuts{}, depkeep::LosslessShortcuts{true, 250'000, 0}}) {
      const LosslessAccount account =
          decide_lossless(*problem.decomposition, *problem.dependencies, shortcuts);
      EXPECT_EQ(account.lossless, expected) << text;
      EXPECT_EQ(reference::certificate_fault(model, account, *problem.decomposition->table()), "")
          << text;
      lossless += account.lossless;
    }
  }
  EXPECT_GT(lossless, 200);
}

}  // namespace
}  // namespace depkeep
