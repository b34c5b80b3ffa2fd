/*
 * Keeps all the sets in two arrays that only grow, inner nodes and leaves, and names each node by
 * its index there. add() walks from the root to the leaf of each number, copying whatever an
 * earlier call made and editing the rest in place, then records the parent set.
 */
#include "base/SharedBitSets.h"

namespace depkeep {

SharedBitSets::SharedBitSets(std::size_t bound) : inner_(kFan, kEmpty), leaves_(kLeafWords, 0) {
  // A leaf covers 256 numbers and a level multiplies that by 16: a bound of 5000 needs 20 leaves,
  // more than the 16 of depth 1, so the depth becomes 2.
  const std::size_t leafCount = (bound + kLeafBits - 1) / kLeafBits;
  while ((std::size_t{1} << (kFanBits * depth_)) < leafCount) ++depth_;
}

SharedBitSets::Set SharedBitSets::copyInner(Set node) {
  const auto copy = static_cast<Set>(inner_.size() / kFan);
  inner_.resize(inner_.size() + kFan);
  for (std::size_t c = 0; c < kFan; ++c) inner_[copy * kFan + c] = inner_[node * kFan + c];
  return copy;
}

SharedBitSets::Set SharedBitSets::copyLeaf(Set leaf) {
  const auto copy = static_cast<Set>(leaves_.size() / kLeafWords);
  leaves_.resize(leaves_.size() + kLeafWords);
  for (std::size_t w = 0; w < kLeafWords; ++w)
    leaves_[copy * kLeafWords + w] = leaves_[leaf * kLeafWords + w];
  return copy;
}

SharedBitSets::Set SharedBitSets::add(Set from, const std::vector<std::uint32_t>& numbers) {
  // Nodes made by this call belong to the new set alone, so they change in
  // place; older ones are copied first.
  const std::size_t firstNewInner = inner_.size() / kFan;
  const std::size_t firstNewLeaf = leaves_.size() / kLeafWords;
  Set root = from;
  for (const std::uint32_t number : numbers) {
    // Tested before any copy, so adding only numbers already held makes no node and returns
    // `from`.
    if (holds(root, number)) continue;
    if (root < firstNewInner) root = copyInner(root);
    const std::size_t leaf = number / kLeafBits;
    Set node = root;
    for (unsigned level = depth_; level-- > 1;) {
      const std::size_t slot = node * kFan + ((leaf >> (kFanBits * level)) & (kFan - 1));
      if (inner_[slot] < firstNewInner) {
        // The copy is taken first and the slot indexed again, since copyInner() may move inner_ as
        // it grows.
        const Set copy = copyInner(inner_[slot]);
        inner_[slot] = copy;
      }
      node = inner_[slot];
    }
    const std::size_t slot = node * kFan + (leaf & (kFan - 1));
    if (inner_[slot] < firstNewLeaf) {
      const Set copy = copyLeaf(inner_[slot]);
      inner_[slot] = copy;
    }
    leaves_[inner_[slot] * kLeafWords + number / 64 % kLeafWords] |= std::uint64_t{1}
                                                                     << (number % 64);
  }
  if (root != from) madeFrom_.emplace(root, from);
  return root;
}

}  // namespace depkeep
