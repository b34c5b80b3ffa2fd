#ifndef DEPKEEP_LOSSLESS_DEPENDENCY_INDEX_H_
#define DEPKEEP_LOSSLESS_DEPENDENCY_INDEX_H_

#include <cstdint>
#include <vector>

#include "base/IdLists.h"
#include "problem/AttributeSet.h"

namespace depkeep {

class Dependencies;

// The dependencies as flat lists of name ids, for the chase: each side by
// dependency, and the dependencies by the names of either side.
class DependencyIndex {
 public:
  // `nameCount` bounds every id of `dependencies`' table.
  DependencyIndex(const Dependencies& dependencies, std::size_t nameCount);

  std::size_t count() const { return left_.count(); }
  IdSpan left(std::size_t dependency) const { return left_[dependency]; }
  IdSpan right(std::size_t dependency) const { return right_[dependency]; }
  // The dependencies whose left side holds `name`, ascending.
  IdSpan watchers(NameId name) const { return watchers_[name]; }
  // The dependencies whose right side holds `name`, ascending.
  IdSpan givers(NameId name) const { return givers_[name]; }
  // The dependencies with an empty left side, ascending.
  const std::vector<std::uint32_t>& emptyLeft() const { return emptyLeft_; }

 private:
  IdLists left_, right_, watchers_, givers_;
  std::vector<std::uint32_t> emptyLeft_;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_DEPENDENCY_INDEX_H_
