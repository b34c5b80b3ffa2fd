#include "base/RadixSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace depkeep {
namespace {

// Against a stable comparison sort on the top bytes alone: values whose
// top bytes collide (few distinct top bytes) must keep their order, and a
// byte every value shares is skipped without losing it.
TEST(RadixSortTest, SortsStablyByTheTopBytes) {
  const struct {
    int bytes;
    std::uint64_t topValues;  // distinct values of the top bytes
    std::size_t count;
  } cases[] = {{4, 1u << 30, 100000}, {4, 7, 1000}, {1, 3, 500},
               {8, 1u << 20, 5000},   {2, 1, 100},  {4, 1000, 0}};
  std::mt19937_64 random(7);
  for (const auto& c : cases) {
    const int shift = 64 - 8 * c.bytes;
    std::vector<std::uint64_t> values(c.count);
    for (std::uint64_t& v : values) {
      const std::uint64_t top = random() % c.topValues;
      const std::uint64_t low = shift == 0 ? 0 : random() & ((std::uint64_t{1} << shift) - 1);
      v = (shift == 64 ? 0 : top << shift) | low;
    }
    std::vector<std::uint64_t> expected = values;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint64_t x, std::uint64_t y) { return (x >> shift) < (y >> shift); });
    radix_sort_by_top_bytes(values, c.bytes);
    EXPECT_EQ(values, expected) << c.bytes << " " << c.topValues;
  }
}

// Either way, by bitmap (many values against the bound) or by comparison
// (few), distinct values come out ascending, none lost: the bound's last
// value and a bound that is no multiple of 64 included.
TEST(RadixSortTest, SortsDistinctValuesBelowABound) {
  const struct {
    std::size_t bound, count;
  } cases[] = {{1000, 1000}, {1000, 63}, {100000, 50}, {100000, 99999}, {65, 65}, {1, 1}, {10, 0}};
  std::mt19937_64 random(11);
  for (const auto& c : cases) {
    std::vector<int> values(c.bound);
    for (std::size_t v = 0; v < c.bound; ++v) values[v] = static_cast<int>(v);
    std::shuffle(values.begin(), values.end(), random);
    std::iter_swap(values.begin(), std::find(values.begin(), values.end(), c.bound - 1));
    values.resize(c.count);
    std::shuffle(values.begin(), values.end(), random);
    std::vector<int> expected = values;
    std::sort(expected.begin(), expected.end());
    sort_distinct_below(values, c.bound);
    EXPECT_EQ(values, expected) << c.bound << " " << c.count;
  }
}

}  // namespace
}  // namespace depkeep
