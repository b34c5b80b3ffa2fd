#include "base/RadixSort.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

#include "base/Bits.h"

namespace depkeep {

void radix_sort_by_top_bytes(std::vector<std::uint64_t>& values, int bytes) {
  std::vector<std::uint64_t> sorted(values.size());
  // Least significant byte first: each pass is stable, so the order of the
  // bytes already sorted holds among values equal in this one.
  for (int byte = 8 - bytes; byte < 8; ++byte) {
    const int shift = 8 * byte;
    std::array<std::size_t, 257> start{};
    for (std::uint64_t v : values) ++start[((v >> shift) & 0xFF) + 1];
    // A byte all values share moves nothing.
    bool shared = false;
    for (std::size_t b = 1; b <= 256; ++b) shared = shared || start[b] == values.size();
    if (shared) continue;
    for (std::size_t b = 1; b <= 256; ++b) start[b] += start[b - 1];
    for (std::uint64_t v : values) sorted[start[(v >> shift) & 0xFF]++] = v;
    values.swap(sorted);
  }
}

void sort_distinct_below(std::vector<int>& values, std::size_t bound) {
  if (values.size() < 64 || values.size() * 16 < bound / 64) {
    std::sort(values.begin(), values.end());
    return;
  }
  std::vector<std::uint64_t> marks((bound + 63) / 64, 0);
  for (int v : values) set_bit(marks, static_cast<std::size_t>(v));
  std::size_t next = 0;
  for_each_bit(marks.data(), marks.size(),
               [&](std::size_t v) { values[next++] = static_cast<int>(v); });
}

}  // namespace depkeep
