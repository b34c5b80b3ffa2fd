#include "base/Repeats.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace depkeep {
namespace {

// Against the definition, on items drawn from a few values: hashes that
// agree only in their low half, or that map several values to one, must
// still give every repeat with the first item of its value, in item order.
TEST(RepeatsTest, EachRepeatNamesTheFirstEqualItem) {
  const struct {
    std::uint64_t values;
    int topBuckets;  // distinct top halves of the hashes
    std::size_t count;
  } cases[] = {{5, 2, 300}, {50, 1, 500}, {1000, 1 << 20, 2000}, {3, 3, 0}, {1, 1, 40}};
  std::mt19937_64 random(11);
  for (const auto& c : cases) {
    std::vector<std::uint64_t> value(c.count);
    for (std::uint64_t& v : value) v = random() % c.values;
    std::vector<std::uint32_t> items;
    for (std::uint32_t i = 0; i < c.count; ++i)
      if (random() % 4 != 0) items.push_back(i);
    auto hash = [&](std::uint32_t i) {
      const std::uint64_t v = value[i];
      return (v % static_cast<std::uint64_t>(c.topBuckets)) << 32 | (v * 7919 & 0xFFFFFFFF);
    };
    auto equal = [&](std::uint32_t i, std::uint32_t k) { return value[i] == value[k]; };
    std::vector<Repeat> expected;
    for (std::size_t a = 0; a < items.size(); ++a)
      for (std::size_t b = 0; b < a; ++b)
        if (value[items[a]] == value[items[b]]) {
          expected.push_back({items[a], items[b]});
          break;
        }
    const std::vector<Repeat> found = find_repeats(items, hash, equal);
    ASSERT_EQ(found.size(), expected.size()) << c.values << " " << c.count;
    for (std::size_t r = 0; r < found.size(); ++r) {
      EXPECT_EQ(found[r].item, expected[r].item);
      EXPECT_EQ(found[r].first, expected[r].first);
    }
  }
}

}  // namespace
}  // namespace depkeep
