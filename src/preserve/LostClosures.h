#ifndef DEPKEEP_PRESERVE_LOST_CLOSURES_H_
#define DEPKEEP_PRESERVE_LOST_CLOSURES_H_

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "preserve/DerivationBuilder.h"
#include "preserve/EngineIndex.h"
#include "preserve/Proof.h"

namespace depkeep {

// The Zs of lost dependencies, made from the logs of their walks, sharing
// what the walks took in whole, so that lost Zs along a chain, or all
// taking in one Z, cost only their own names: a base that is the Z of a
// side that lost a dependency too is that side's lost Z; any other base is
// listed once, sharing as its set shares with the sets it was made from.
class LostClosures {
 public:
  using Id = EngineIndex::Id;

  // The Z of the walk `log` holds, which grew Z from left side `side` and
  // lost a dependency: the names it reached itself, then its base, if any.
  // Later walks whose base is the Z of `side` share it.
  std::shared_ptr<const LostClosure> add(Id side, const WalkLog& log);

 private:
  std::shared_ptr<const LostClosure> base(const WalkLog& log);
  std::shared_ptr<const LostClosure> ofSet(const SharedBitSets& sets, SharedBitSets::Set set);

  std::unordered_map<Id, std::shared_ptr<const LostClosure>> bySide_;
  std::unordered_map<SharedBitSets::Set, std::shared_ptr<const LostClosure>> listed_;
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_LOST_CLOSURES_H_
