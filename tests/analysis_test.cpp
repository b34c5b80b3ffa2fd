// The analysis of a large problem runs the deciders beside each other (the
// lossless join beside the preservation, the design account beside both);
// it must give what the deciders give one after another.

#include "analysis/Analysis.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "base/SideThread.h"
#include "design/Design.h"
#include "lossless/LosslessJoin.h"
#include "preserve/PreservationEngine.h"
#include "problem/Problem.h"
#include "report/JsonReport.h"

namespace depkeep {
namespace {

// Schemas of 3-8 names and random dependencies (some lost) over `names`.
std::string random_problem(std::mt19937& random, int names, int schemas, int dependencies) {
  auto name = [&] { return "N" + std::to_string(random() % names); };
  std::string text;
  for (int j = 0; j < schemas; ++j) {
    text += "(" + name();
    for (int k = 2 + static_cast<int>(random() % 6); k > 0; --k)
      text += ", " + name() + "x" + std::to_string(j);
    text += ")\n";
  }
  text += "\n";
  for (int d = 0; d < dependencies; ++d) text += name() + ", " + name() + " -> " + name() + "\n";
  return text;
}

std::string json_of(const Problem& problem, const Analysis& analysis) {
  std::ostringstream out;
  write_json(problem, analysis, out, {});
  return out.str();
}

TEST(AnalysisTest, TheDecidersBesideEachOtherGiveWhatTheyGiveOneAfterAnother) {
  std::mt19937 random(2718);
  for (int round = 0; round < 3; ++round) {
    const Problem problem = read_problem(random_problem(random, 400, 200, 5000));
    const Analysis analysis = analyze(problem);
    DesignFacts facts;
    facts.lossless = analysis.lossless.lossless;
    for (std::size_t i = 0; i < analysis.dependencies.size(); ++i)
      if (!analysis.dependencies[i].preserved)
        facts.lostDependencies.push_back(static_cast<int>(i));
    ASSERT_FALSE(facts.lostDependencies.empty());
    Analysis oneAfterAnother;
    oneAfterAnother.dependencies =
        PreservationEngine(*problem.decomposition, *problem.dependencies).accountForAll();
    for (const DependencyAccount& account : oneAfterAnother.dependencies)
      oneAfterAnother.preserved = oneAfterAnother.preserved && account.preserved;
    oneAfterAnother.lossless = decide_lossless(*problem.decomposition, *problem.dependencies);
    oneAfterAnother.design = design_account(*problem.decomposition, *problem.dependencies, facts);
    EXPECT_EQ(json_of(problem, analysis), json_of(problem, oneAfterAnother));
  }
}

TEST(SideThreadTest, JoinGivesTheWorkAndItsFailure) {
  int done = 0;
  SideThread work([&] { done = 7; });
  work.join();
  EXPECT_EQ(done, 7);
  work.join();  // a second join does nothing

  SideThread failing([] { throw std::runtime_error("lost"); });
  EXPECT_THROW(failing.join(), std::runtime_error);
  failing.join();  // the failure is given once

  // Left unjoined while the caller fails: the destructor waits, and the
  // work's own failure is dropped rather than ending the process.
  EXPECT_THROW(
      {
        SideThread dropped([] { throw std::runtime_error("dropped"); });
        throw std::logic_error("caller");
      },
      std::logic_error);
}

}  // namespace
}  // namespace depkeep
