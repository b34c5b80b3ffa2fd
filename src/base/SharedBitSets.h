#ifndef DEPKEEP_BASE_SHARED_BIT_SETS_H_
#define DEPKEEP_BASE_SHARED_BIT_SETS_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace depkeep {

// Sets of numbers below a bound, each made from an earlier one (or the
// empty set) by adding numbers. A set shares with the one it was made from
// every part that the added numbers leave alone, so adding k numbers costs
// about k small nodes, not a word for every 64 numbers below the bound: a
// chain of n sets, each a few numbers more than the last, costs O(n), where
// sets of bits of their own would cost O(n * bound).
//
// The sets are kept as a tree of fixed depth over the bound's words, with
// one empty node at every level that all empty parts share. A set is a
// handle into the store, valid as long as the store. Each set also keeps
// the set it was made from, so that a list of its numbers can share as the
// set does.
class SharedBitSets {
 public:
  using Set = std::uint32_t;
  static constexpr Set kEmpty = 0;

  explicit SharedBitSets(std::size_t bound);

  // A new set: `from` with `numbers` (each below the bound, in any order,
  // repeats allowed) added. `from` stays as it was. When `from` holds them
  // all, that is `from` itself.
  Set add(Set from, const std::vector<std::uint32_t>& numbers);
  // The set that add() made `set` from (kEmpty for the empty set).
  Set madeFrom(Set set) const { return set == kEmpty ? kEmpty : madeFrom_.at(set); }
  bool holds(Set set, std::size_t number) const {
    const std::size_t leaf = number / kLeafBits;
    Set node = set;
    for (unsigned level = depth_; level-- > 0;)
      node = inner_[node * kFan + ((leaf >> (kFanBits * level)) & (kFan - 1))];
    return ((leaves_[node * kLeafWords + number / 64 % kLeafWords] >> (number % 64)) & 1) != 0;
  }
  // Calls visit(i) for each number i of `set`, ascending.
  template <typename Visit>
  void forEach(Set set, Visit visit) const {
    visitNotIn(set, kEmpty, depth_, 0, visit);
  }
  // Calls visit(i) for each number i of `set` that `other` lacks,
  // ascending. Parts that the two sets share are passed over whole.
  template <typename Visit>
  void forEachNotIn(Set set, Set other, Visit visit) const {
    visitNotIn(set, other, depth_, 0, visit);
  }
  // What the store holds, for budgets.
  std::size_t bytes() const {
    return inner_.size() * sizeof(std::uint32_t) + leaves_.size() * sizeof(std::uint64_t) +
           madeFrom_.size() * 4 * sizeof(Set);
  }

 private:
  static constexpr unsigned kFanBits = 4;
  static constexpr std::size_t kFan = std::size_t{1} << kFanBits;  // children of a node
  static constexpr std::size_t kLeafWords = 4;
  static constexpr std::size_t kLeafBits = kLeafWords * 64;

  // Node `node` of a tree `level` levels above the leaves (0: a leaf),
  // whose first leaf is `firstLeaf`.
  template <typename Visit>
  void visitNotIn(Set node, Set other, unsigned level, std::size_t firstLeaf, Visit& visit) const {
    if (node == other || node == kEmpty) return;
    if (level == 0) {
      for (std::size_t w = 0; w < kLeafWords; ++w)
        for (std::uint64_t word = leaves_[node * kLeafWords + w] & ~leaves_[other * kLeafWords + w];
             word != 0; word &= word - 1)
          visit((firstLeaf * kLeafWords + w) * 64 +
                static_cast<std::size_t>(__builtin_ctzll(word)));
      return;
    }
    const std::size_t span = std::size_t{1} << (kFanBits * (level - 1));  // leaves under a child
    for (std::size_t c = 0; c < kFan; ++c)
      visitNotIn(inner_[node * kFan + c], inner_[other * kFan + c], level - 1, firstLeaf + c * span,
                 visit);
  }
  Set copyInner(Set node);
  Set copyLeaf(Set leaf);

  unsigned depth_ = 1;                     // levels of inner nodes above the leaves
  std::vector<std::uint32_t> inner_;       // kFan children a node; node 0 is empty
  std::vector<std::uint64_t> leaves_;      // kLeafWords words a leaf; leaf 0 is empty
  std::unordered_map<Set, Set> madeFrom_;  // by set, but the empty one
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_SHARED_BIT_SETS_H_
