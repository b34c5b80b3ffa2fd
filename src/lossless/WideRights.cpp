/*
 * Keeps a lookup form of the right sides that have at least kWide names, each built when first
 * asked for and then reused.
 */
#include "lossless/WideRights.h"

#include <algorithm>

namespace depkeep {

bool WideRights::Side::holds(NameId name) const {
  return std::binary_search(sorted.begin(), sorted.end(), name);
}

const WideRights::Side* WideRights::of(std::uint32_t dependency) {
  const IdSpan right = dependencies_.right(dependency);
  if (right.size() < kWide) return nullptr;
  if (sides_.empty()) sides_.resize(dependencies_.count());
  std::unique_ptr<Side>& side = sides_[dependency];
  // Sides sit behind pointers in a vector sized once, so building another leaves those already
  // handed out in place.
  if (side == nullptr) {
    side = std::make_unique<Side>();
    for (NameId id : right)
      if (!dependencies_.watchers(id).empty()) side->watched.push_back(id);
    side->sorted.assign(right.begin(), right.end());
    std::sort(side->sorted.begin(), side->sorted.end());
  }
  return side.get();
}

}  // namespace depkeep
