/*
 * Flattens both sides of the dependencies into lists with one entry per dependency, then
 * transposes those lists to find dependencies by name.
 */
#include "lossless/DependencyIndex.h"

#include "problem/Dependencies.h"

namespace depkeep {

DependencyIndex::DependencyIndex(const Dependencies& dependencies, std::size_t nameCount) {
  const int count = dependencies.count();
  left_.begin.reserve(static_cast<std::size_t>(count) + 1);
  right_.begin.reserve(static_cast<std::size_t>(count) + 1);
  for (int d = 0; d < count; ++d) {
    for (NameId id : dependencies.leftIds(d)) left_.push(id);
    // Closed even for an empty side, so that list d stays dependency d.
    left_.close();
    for (NameId id : dependencies.rightIds(d)) right_.push(id);
    right_.close();
    if (dependencies.leftIds(d).empty()) emptyLeft_.push_back(static_cast<std::uint32_t>(d));
  }
  watchers_ = left_.transpose(nameCount);
  givers_ = right_.transpose(nameCount);
}

}  // namespace depkeep
