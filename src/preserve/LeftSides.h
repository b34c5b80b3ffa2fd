#ifndef DEPKEEP_PRESERVE_LEFT_SIDES_H_
#define DEPKEEP_PRESERVE_LEFT_SIDES_H_

#include <cstdint>
#include <vector>

#include "preserve/EngineIndex.h"

namespace depkeep {

// The distinct left sides of the dependencies that walks decide, so that
// walks can use what others proved or reached: dependencies with the same
// left side grow one Z.
class LeftSides {
 public:
  using Id = EngineIndex::Id;
  static constexpr Id kNoSide = UINT32_MAX;

  // Indexes the left sides of `walked`. `implied` marks by name those that
  // every Z holds from the start, which count for no side. Both `index`
  // and `implied` must outlive this.
  LeftSides(const EngineIndex& index, const std::vector<Id>& walked,
            const std::vector<char>& implied);

  std::size_t count() const { return names_.count(); }
  // The names of side h, ascending; the dependencies that have it, in the
  // order of `walked`; the sides that hold a name.
  IdSpan names(Id h) const { return names_[h]; }
  IdSpan members(Id h) const { return members_[h]; }
  IdSpan sidesOf(Id name) const { return sidesOf_[name]; }
  // The side of a walked dependency, or kNoSide.
  Id sideOf(Id dependency) const { return sideOf_[dependency]; }
  // Whether side h may come to lie in the Z of another: only then is a Z
  // grown from it worth remembering.
  bool reachable(Id h) const { return reachable_[h] != 0; }

  // A name in more than kHubSides sides is a hub. A walk counts a side
  // down only by its counters, its names that are no hub (or, when all
  // are, the one in fewest sides), and checks the hubs once the counters
  // are in: otherwise a name in m sides, with names of their own, would
  // cost each of m walks m steps.
  // Names that every Z holds count for no side, which is complete once
  // its other names are in: a walk would otherwise take each up to count
  // its sides. A side of such names alone is never counted complete, and
  // gives nothing that such a Z lacks.
  static constexpr std::size_t kHubSides = 64;
  bool anyHub() const { return anyHub_; }
  bool hub(Id name) const { return sidesOf_[name].size() > kHubSides; }
  // Whether sides are counted down by their counters (some name is a hub
  // or implied), and not by all their names.
  bool byCounters() const { return byCounters_; }
  // Whether a side waits for `name` to be taken up, once its counters are in.
  bool waitsOn(Id name) const { return hub(name) && implied_[name] == 0; }
  // The sides that `name` counts for, ascending; how many counters side h has.
  IdSpan countedSidesOf(Id name) const { return counted_[name]; }
  Id counterCount(Id h) const { return counterCount_[h]; }

  // The sides, downstream first: a side whose Z may hold another side
  // comes after it. `nodes` gives each name's node of names that imply
  // one another, which is that order when no side has several names.
  std::vector<Id> downstreamFirst(const std::vector<Id>& nodes) const;

 private:
  const EngineIndex& index_;
  IdLists names_;           // names by side, ascending
  IdLists members_;         // dependencies by side
  IdLists sidesOf_;         // sides by name
  std::vector<Id> sideOf_;  // by dependency, or kNoSide
  std::vector<char> reachable_;
  const std::vector<char>& implied_;
  bool anyHub_ = false, byCounters_ = false;
  IdLists counted_;               // sides by counter name, when by counters
  std::vector<Id> counterCount_;  // by side, when by counters
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_LEFT_SIDES_H_
