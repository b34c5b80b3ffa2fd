#ifndef DEPKEEP_BASE_RADIX_SORT_H_
#define DEPKEEP_BASE_RADIX_SORT_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Bits.h"

namespace depkeep {

// Sorts `values` by their top `bytes` bytes (1 to 8) alone, stably: values
// equal there keep their order. A pass over the values a byte, so on
// millions of values it takes a fraction of a comparison sort's time.
void radix_sort_by_top_bytes(std::vector<std::uint64_t>& values, int bytes);

// Sorts `values`, distinct and each in [0, bound), ascending. Where they
// are many against the bound they are marked in a bitmap and read back in
// order, a pass over bound / 64 words; else a comparison sort.
template <typename Id>
void sort_distinct_below(std::vector<Id>& values, std::size_t bound) {
  if (values.size() < 64 || values.size() * 16 < bound / 64) {
    std::sort(values.begin(), values.end());
    return;
  }
  std::vector<std::uint64_t> marks((bound + 63) / 64, 0);
  for (Id v : values) set_bit(marks, static_cast<std::size_t>(v));
  std::size_t next = 0;
  for_each_bit(marks.data(), marks.size(),
               [&](std::size_t v) { values[next++] = static_cast<Id>(v); });
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_RADIX_SORT_H_
