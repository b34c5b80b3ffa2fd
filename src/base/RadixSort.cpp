#include "base/RadixSort.h"

#include <array>
#include <cstddef>
#include <utility>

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

}  // namespace depkeep
