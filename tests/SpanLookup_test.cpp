// Lookups in a span: scanned while it is short, searched in a sorted copy
// once it is long; the same answers either way, in any order of the span.

#include "base/SpanLookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace depkeep {
namespace {

TEST(SpanLookupTest, AnswersAlikeForShortAndLongSpans) {
  std::vector<std::uint32_t> longSpan;
  for (std::uint32_t i = 0; i < 40; ++i) longSpan.push_back((i * 7) % 40 * 3);  // 0, 3, ... 117
  const struct {
    const char* what;
    std::vector<std::uint32_t> span;
    std::vector<std::uint32_t> in, out;
  } cases[] = {
      {"empty", {}, {}, {0, 1}},
      {"short", {9, 2, 5}, {9, 2, 5}, {0, 3, 10}},
      {"long, unsorted", longSpan, {0, 3, 57, 117}, {1, 58, 118, 120}},
  };
  std::vector<std::uint32_t> scratch{99, 98};  // left over from an earlier lookup
  for (const auto& c : cases) {
    const SpanLookup lookup({c.span.data(), c.span.data() + c.span.size()}, scratch);
    for (std::uint32_t id : c.in) EXPECT_TRUE(lookup.has(id)) << c.what << " " << id;
    for (std::uint32_t id : c.out) EXPECT_FALSE(lookup.has(id)) << c.what << " " << id;
  }
}

}  // namespace
}  // namespace depkeep
