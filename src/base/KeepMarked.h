#ifndef DEPKEEP_BASE_KEEP_MARKED_H_
#define DEPKEEP_BASE_KEEP_MARKED_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace depkeep {

// Keeps the items of `items` marked in `keep` (one mark an item), in order.
template <typename T>
void keep_marked(std::vector<T>& items, const std::vector<bool>& keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (keep[i]) {
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
  items.resize(kept);
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_KEEP_MARKED_H_
