#ifndef DEPKEEP_BASE_REPEATS_H_
#define DEPKEEP_BASE_REPEATS_H_

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/RadixSort.h"

namespace depkeep {

// An item equal to an earlier one, and the first item equal to it.
struct Repeat {
  std::uint32_t item;
  std::uint32_t first;
};

// The repeats among `items` (indexes, ascending), in item order. `hash(i)`
// must agree for equal items; only items whose hashes share their top 32
// bits are compared with `equal(i, k)`. A radix sort groups them, with no
// allocation an item: a hash map of lists costs more than the comparing on
// a million items.
template <typename Hash, typename Equal>
std::vector<Repeat> find_repeats(const std::vector<std::uint32_t>& items, const Hash& hash,
                                 const Equal& equal) {
  constexpr std::uint64_t kItemBits = 0xFFFFFFFF;
  std::vector<std::uint64_t> byHash;
  byHash.reserve(items.size());
  for (const std::uint32_t i : items) byHash.push_back((hash(i) & ~kItemBits) | i);
  // Stable: items of one hash stay in ascending order.
  radix_sort_by_top_bytes(byHash, 4);
  std::vector<Repeat> repeats;
  std::vector<std::uint32_t> firsts;  // the distinct items of the current hash
  for (std::size_t k = 0; k < byHash.size(); ++k) {
    if (k == 0 || (byHash[k] ^ byHash[k - 1]) > kItemBits) firsts.clear();
    const auto i = static_cast<std::uint32_t>(byHash[k] & kItemBits);
    const auto first =
        std::find_if(firsts.begin(), firsts.end(), [&](std::uint32_t f) { return equal(i, f); });
    if (first == firsts.end()) {
      firsts.push_back(i);
    } else {
      repeats.push_back({i, *first});
    }
  }
  std::sort(repeats.begin(), repeats.end(),
            [](const Repeat& a, const Repeat& b) { return a.item < b.item; });
  return repeats;
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_REPEATS_H_
