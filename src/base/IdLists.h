#ifndef DEPKEEP_BASE_ID_LISTS_H_
#define DEPKEEP_BASE_ID_LISTS_H_

#include <cstdint>
#include <limits>
#include <vector>

#include "base/AdbException.h"
#include "base/HugePages.h"

namespace depkeep {

// A read-only view of ids that live elsewhere, in order.
struct IdSpan {
  const std::uint32_t* first;
  const std::uint32_t* last;
  const std::uint32_t* begin() const { return first; }
  const std::uint32_t* end() const { return last; }
  std::size_t size() const { return static_cast<std::size_t>(last - first); }
  bool empty() const { return first == last; }
};

// Lists of ids stored one after another: list i is items[begin[i]] up to
// items[begin[i + 1]].
struct IdLists {
  std::vector<std::uint32_t> begin{0};
  std::vector<std::uint32_t> items;

  std::size_t count() const { return begin.size() - 1; }
  IdSpan operator[](std::size_t i) const {
    return {items.data() + begin[i], items.data() + begin[i + 1]};
  }
  void push(std::uint32_t item) { items.push_back(item); }
  // Ends the list whose items were pushed last. Throws AdbException "IdLists:
  // too many ids" when the items no longer fit in 32-bit offsets.
  void close() {
    if (items.size() >= std::numeric_limits<std::uint32_t>::max())
      throw AdbException("IdLists: too many ids");
    begin.push_back(static_cast<std::uint32_t>(items.size()));
  }

  // The lists by item: list x holds, in ascending order, every i whose list
  // holds x. Every item must be below `itemCount`.
  IdLists transpose(std::size_t itemCount) const {
    return transposeOf(count(), itemCount, [this](std::size_t i) { return (*this)[i]; });
  }
  // The same for `listCount` lists that live elsewhere: list i is the range
  // `listOf(i)`, which is read twice.
  template <typename ListOf>
  static IdLists transposeOf(std::size_t listCount, std::size_t itemCount, ListOf listOf) {
    IdLists result;
    reserve_advised(result.begin, itemCount + 1);
    result.begin.assign(itemCount + 1, 0);
    for (std::size_t i = 0; i < listCount; ++i)
      for (std::uint32_t x : listOf(i)) ++result.begin[x + 1];
    for (std::size_t x = 0; x < itemCount; ++x) result.begin[x + 1] += result.begin[x];
    reserve_advised(result.items, result.begin.back());
    result.items.resize(result.begin.back());
    std::vector<std::uint32_t> fill(result.begin.begin(), result.begin.end() - 1);
    for (std::size_t i = 0; i < listCount; ++i)
      for (std::uint32_t x : listOf(i)) result.items[fill[x]++] = static_cast<std::uint32_t>(i);
    return result;
  }
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_ID_LISTS_H_
