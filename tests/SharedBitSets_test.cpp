#include "base/SharedBitSets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace depkeep {
namespace {

// Sets made from random earlier ones, against plain sets of their own:
// every set must stay as it was made while later ones share its parts.
// The bounds give trees of one, two and three levels, and a bound that is
// not a multiple of a word.
TEST(SharedBitSets, AgreeWithSetsOfTheirOwn) {
  for (const std::size_t bound : {1u, 70u, 4096u, 4097u, 70000u}) {
    SCOPED_TRACE(bound);
    std::mt19937 random(static_cast<std::uint32_t>(bound));
    SharedBitSets sets(bound);
    std::vector<SharedBitSets::Set> made{SharedBitSets::kEmpty};
    std::vector<std::vector<bool>> model{std::vector<bool>(bound, false)};
    for (int round = 0; round < 300; ++round) {
      const std::size_t from = random() % made.size();
      std::vector<std::uint32_t> numbers(random() % 6);
      // Mostly numbers near one another, as names of one Z often are.
      const std::uint32_t near = static_cast<std::uint32_t>(random() % bound);
      for (std::uint32_t& n : numbers)
        n = random() % 4 == 0 ? static_cast<std::uint32_t>(random() % bound)
                              : static_cast<std::uint32_t>((near + random() % 70) % bound);
      made.push_back(sets.add(made[from], numbers));
      if (made.back() != made[from]) {
        EXPECT_EQ(sets.madeFrom(made.back()), made[from]);
      }
      model.push_back(model[from]);
      for (std::uint32_t n : numbers) model.back()[n] = true;
    }
    for (std::size_t k = 0; k < made.size(); ++k) {
      std::vector<std::size_t> expected, listed;
      for (std::size_t i = 0; i < bound; ++i) {
        ASSERT_EQ(sets.holds(made[k], i), model[k][i]) << "set " << k << ", number " << i;
        if (model[k][i]) expected.push_back(i);
      }
      sets.forEach(made[k], [&](std::size_t i) { listed.push_back(i); });
      EXPECT_EQ(listed, expected) << "set " << k;
      const std::size_t other = random() % made.size();
      expected.clear();
      listed.clear();
      for (std::size_t i = 0; i < bound; ++i)
        if (model[k][i] && !model[other][i]) expected.push_back(i);
      sets.forEachNotIn(made[k], made[other], [&](std::size_t i) { listed.push_back(i); });
      EXPECT_EQ(listed, expected) << "set " << k << " without set " << other;
    }
  }
}

// A chain of sets, each one number more than the last, costs a few nodes
// a set: what makes a chain of remembered Zs affordable.
TEST(SharedBitSets, AChainCostsLittleASet) {
  constexpr std::size_t kBound = 1000000;
  SharedBitSets sets(kBound);
  const std::size_t start = sets.bytes();
  SharedBitSets::Set set = SharedBitSets::kEmpty;
  for (std::uint32_t n = 0; n < 10000; ++n) set = sets.add(set, {n * 97});
  EXPECT_LT(sets.bytes() - start, 10000u * 512);
  EXPECT_TRUE(sets.holds(set, 0));
  EXPECT_TRUE(sets.holds(set, 9999u * 97));
  EXPECT_FALSE(sets.holds(set, 1));
}

}  // namespace
}  // namespace depkeep
