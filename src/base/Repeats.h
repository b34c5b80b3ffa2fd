#ifndef DEPKEEP_BASE_REPEATS_H_
#define DEPKEEP_BASE_REPEATS_H_

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "base/Hash.h"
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

// The repeats among `count` lists of ids, list i being `listOf(i)` (any
// range of ids with size()): lists are equal when they hold the same ids
// in the same order. The hash is keyed, so that no input can make many
// unequal lists collide.
template <typename ListOf>
std::vector<Repeat> repeated_lists(std::size_t count, const ListOf& listOf) {
  const std::uint64_t key = process_hash_key();
  std::vector<std::uint32_t> items(count);
  std::iota(items.begin(), items.end(), 0U);
  auto hash = [&](std::uint32_t i) {
    const auto ids = listOf(i);
    return mix_ids(mix64(key + ids.size()), ids);
  };
  auto same = [&](std::uint32_t i, std::uint32_t k) {
    const auto a = listOf(i);
    const auto b = listOf(k);
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
  };
  return find_repeats(items, hash, same);
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_REPEATS_H_
