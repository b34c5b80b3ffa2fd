#ifndef DEPKEEP_LOSSLESS_WIDE_RIGHTS_H_
#define DEPKEEP_LOSSLESS_WIDE_RIGHTS_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "lossless/DependencyIndex.h"

namespace depkeep {

// Right sides of many names as a chase of two rows reads them. Of such a
// side, only the names that some left side holds can make more fire, and
// only those of the other row's schema can give the row a name; the rest
// were read, and listed in the step, for every visit: one A -> B1 ... Bn
// beside schemas (A, Bi) cost n^2, 3.4 GB of JSON at n = 20,000.
class WideRights {
 public:
  // Right sides of fewer names are read whole.
  static constexpr std::size_t kWide = 64;

  struct Side {
    std::vector<NameId> watched;  // the names some left side holds, in order
    std::vector<NameId> sorted;   // every name, ascending
    bool holds(NameId name) const;
  };

  // `dependencies` must outlive this.
  explicit WideRights(const DependencyIndex& dependencies) : dependencies_(dependencies) {}

  // The right side of `dependency`, made on the first call; null when it
  // is not wide.
  const Side* of(std::uint32_t dependency);

 private:
  const DependencyIndex& dependencies_;
  std::vector<std::unique_ptr<Side>> sides_;  // by dependency, once one is wide
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_WIDE_RIGHTS_H_
