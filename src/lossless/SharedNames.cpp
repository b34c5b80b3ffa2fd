/*
 * Finds a row's shared names by walking the holders of each of its names, over lists the
 * constructor builds once. Marks count only when they equal the current stamp, so of() need not
 * clear them for each row.
 */
#include "lossless/SharedNames.h"

#include <algorithm>

#include "base/Epoch.h"
#include "problem/Decomposition.h"

namespace depkeep {

SharedNames::SharedNames(const Decomposition& decomposition)
    : decomposition_(decomposition),
      holders_(IdLists::transposeOf(
          static_cast<std::size_t>(decomposition.count()), decomposition.table()->size(),
          [&decomposition](std::size_t j) { return decomposition.ids(static_cast<int>(j)); })),
      inRowAt_(decomposition.table()->size(), 0),
      testedAt_(static_cast<std::size_t>(decomposition.count()), 0),
      inside_(static_cast<std::size_t>(decomposition.count()), 0) {}

const std::vector<NameId>& SharedNames::of(int row, std::int64_t& budget) {
  next_epoch(stamp_, inRowAt_, testedAt_);
  const IdSpan names = decomposition_.ids(row);
  std::int64_t work = static_cast<std::int64_t>(names.size());
  for (NameId a : names) inRowAt_[a] = stamp_;
  shared_.clear();
  for (NameId a : names) {
    for (std::uint32_t k : holders_[a]) {
      ++work;
      if (static_cast<int>(k) == row) continue;
      // A schema is tested once for the row, however many names it shares, and only up to its
      // first name outside.
      if (testedAt_[k] != stamp_) {
        testedAt_[k] = stamp_;
        const IdSpan other = decomposition_.ids(static_cast<int>(k));
        const auto outside = std::find_if(other.begin(), other.end(),
                                          [&](NameId b) { return inRowAt_[b] != stamp_; });
        work += outside - other.begin() + 1;
        inside_[k] = outside == other.end();
      }
      // For row {A, B, C} beside {A, B} and {C, D}, only C is listed: {A, B} lies inside.
      if (!inside_[k]) {
        shared_.push_back(a);
        break;
      }
    }
  }
  budget -= work;
  return shared_;
}

}  // namespace depkeep
