#include "lossless/DependencyIndex.h"

#include "problem/Dependencies.h"

namespace depkeep {

DependencyIndex::DependencyIndex(const Dependencies& dependencies, std::size_t nameCount) {
  const int count = dependencies.count();
  left_.begin.reserve(static_cast<std::size_t>(count) + 1);
  right_.begin.reserve(static_cast<std::size_t>(count) + 1);
  watchers_.begin.assign(nameCount + 1, 0);
  for (int d = 0; d < count; ++d) {
    for (NameId id : dependencies.leftIds(d)) {
      left_.items.push_back(id);
      ++watchers_.begin[id + 1];
    }
    left_.close();
    for (NameId id : dependencies.rightIds(d)) right_.items.push_back(id);
    right_.close();
    if (dependencies.leftIds(d).empty()) emptyLeft_.push_back(static_cast<std::uint32_t>(d));
  }
  // Counting sort of (name, dependency) by name keeps each list ascending.
  for (std::size_t i = 0; i < nameCount; ++i) watchers_.begin[i + 1] += watchers_.begin[i];
  watchers_.items.resize(watchers_.begin.back());
  std::vector<std::uint32_t> fill(watchers_.begin.begin(), watchers_.begin.end() - 1);
  for (std::size_t d = 0; d < left_.count(); ++d)
    for (NameId id : left_[d]) watchers_.items[fill[id]++] = static_cast<std::uint32_t>(d);
}

}  // namespace depkeep
