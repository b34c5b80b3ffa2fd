#ifndef DEPKEEP_LOSSLESS_CYCLE_CLOSURE_H_
#define DEPKEEP_LOSSLESS_CYCLE_CLOSURE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "lossless/DependencyIndex.h"

namespace depkeep {

// The closure of the largest cycle of names that imply one another one by
// one (A -> B, B -> C, C -> A, each by a dependency of one left name), made
// once, with the firings that reach each name of it from one root name of
// the cycle. Every name of the cycle has that closure. In random problems
// most names lie on one such cycle, and closing what two rows agree on,
// name by name, walks most of the dependencies before it reaches the few
// names looked for; here each name reached has the few firings it needs.
class CycleClosure {
 public:
  static constexpr std::uint32_t kNone = UINT32_MAX;

  // The closure of the largest such cycle, or null when it has fewer than
  // `fewest` names.
  static std::unique_ptr<CycleClosure> largest(const DependencyIndex& dependencies,
                                               std::size_t nameCount, std::size_t fewest);

  bool onCycle(NameId name) const { return distance_[name] != kNone; }
  // Whether the closure of the cycle holds `name`.
  bool holds(NameId name) const { return reachedBy_[name] != kNone; }
  // The dependencies, each of one left name, that lead from `name` on the
  // cycle to its root, in order: as many as distance(name).
  std::uint32_t distance(NameId name) const { return distance_[name]; }
  std::uint32_t towardRoot(NameId name) const { return towardRoot_[name]; }
  NameId root() const { return root_; }
  // Adds to `firings` the firings, from the root, that `name` (held) needs:
  // the one that reached it and, in turn, those that reached their left
  // names; each once until the next clear(). Sorted ascending, they run in
  // order from the root alone. Stops, false, once `firings` holds more
  // than `most`.
  bool addNeeds(NameId name, std::vector<std::uint32_t>& firings, std::size_t most);
  void clear();
  std::uint32_t dependencyOf(std::uint32_t firing) const { return firings_[firing].dependency; }
  // What making it cost, in names and dependencies looked at.
  std::size_t work() const { return work_; }

 private:
  CycleClosure(const DependencyIndex& dependencies, std::size_t nameCount, NameId root,
               const std::vector<std::uint32_t>& component);

  static constexpr std::uint32_t kRoot = UINT32_MAX - 1;
  struct Firing {
    std::uint32_t dependency;
    std::uint32_t needsBegin, needsEnd;  // into needs_
  };
  NameId root_;
  std::vector<std::uint32_t> distance_, towardRoot_;  // by name on the cycle
  std::vector<std::uint32_t> reachedBy_;              // by name: its firing, kRoot or kNone
  std::vector<Firing> firings_;
  std::vector<std::uint32_t> needs_;
  std::vector<std::uint32_t> addedAt_;  // by firing, stamped with epoch_
  std::vector<std::uint32_t> stack_;
  std::uint32_t epoch_ = 1;
  std::size_t work_ = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_CYCLE_CLOSURE_H_
