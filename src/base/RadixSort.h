#ifndef DEPKEEP_BASE_RADIX_SORT_H_
#define DEPKEEP_BASE_RADIX_SORT_H_

#include <cstdint>
#include <vector>

namespace depkeep {

// Sorts `values` by their top `bytes` bytes (1 to 8) alone, stably: values
// equal there keep their order. A pass over the values a byte, so on
// millions of values it takes a fraction of a comparison sort's time.
void radix_sort_by_top_bytes(std::vector<std::uint64_t>& values, int bytes);

// Sorts `values`, distinct and each in [0, bound), ascending. Where they
// are many against the bound they are marked in a bitmap and read back in
// order, a pass over bound / 64 words; else a comparison sort.
void sort_distinct_below(std::vector<int>& values, std::size_t bound);

}  // namespace depkeep

#endif  // DEPKEEP_BASE_RADIX_SORT_H_
