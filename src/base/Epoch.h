#ifndef DEPKEEP_BASE_EPOCH_H_
#define DEPKEEP_BASE_EPOCH_H_

#include <algorithm>
#include <cstdint>

namespace depkeep {

// Marks in arrays are stamps of an epoch, so that a new walk clears them all
// by advancing the epoch. Advances `epoch`; on wrap-around clears the arrays
// it marks, so that no old stamp can match again.
template <typename... Stamps>
std::uint32_t next_epoch(std::uint32_t& epoch, Stamps&... stamps) {
  if (++epoch == 0) {
    (std::fill(stamps.begin(), stamps.end(), 0), ...);
    epoch = 1;
  }
  return epoch;
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_EPOCH_H_
