#ifndef DEPKEEP_BASE_DISJOINT_SETS_H_
#define DEPKEEP_BASE_DISJOINT_SETS_H_

#include <cstdint>
#include <vector>

namespace depkeep {

// Ids 0 .. count - 1 in groups that only ever merge (a union-find).
class DisjointSets {
 public:
  explicit DisjointSets(std::size_t count) : parent_(count) {
    for (std::size_t i = 0; i < count; ++i) parent_[i] = static_cast<std::uint32_t>(i);
  }

  // The group of `id`: the same for every member while no merge joins it to
  // another. It is the smallest id of the group.
  std::uint32_t find(std::uint32_t id) {
    while (parent_[id] != id) id = parent_[id] = parent_[parent_[id]];
    return id;
  }
  // Merges the groups of `a` and `b`.
  void merge(std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ra = find(a), rb = find(b);
    if (ra < rb) {
      parent_[rb] = ra;
    } else {
      parent_[ra] = rb;
    }
  }

 private:
  std::vector<std::uint32_t> parent_;
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_DISJOINT_SETS_H_
