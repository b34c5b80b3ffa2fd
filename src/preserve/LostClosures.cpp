#include "preserve/LostClosures.h"

#include <utility>

namespace depkeep {

std::shared_ptr<const LostClosure> LostClosures::add(Id side, const WalkLog& log) {
  // The base holds the implied names, as every Z does.
  std::shared_ptr<const LostClosure> rest = log.hasBase() ? base(log)
                                            : log.hasImplied()
                                                ? ofSet(log.impliedSets(), log.implied())
                                                : nullptr;
  std::vector<NameId> own;
  for (NameId a : log.order())
    if (rest == nullptr || !log.inBase(a)) own.push_back(a);
  // A Z that is its base is that Z: Zs of no names of their own, each on
  // the one before, made a chain that every comparison of two ran down.
  if (own.empty() && rest != nullptr) {
    bySide_.emplace(side, rest);
    return rest;
  }
  auto closure = std::make_shared<const LostClosure>(std::move(own), std::move(rest));
  bySide_.emplace(side, closure);
  return closure;
}

std::shared_ptr<const LostClosure> LostClosures::base(const WalkLog& log) {
  // Only a side that went through add() earlier is found here; a base of any other side is listed
  // from its set.
  const auto lost = bySide_.find(log.baseSide());
  if (lost != bySide_.end()) return lost->second;
  return ofSet(log.baseSets(), log.base());
}

std::shared_ptr<const LostClosure> LostClosures::ofSet(const SharedBitSets& sets,
                                                       SharedBitSets::Set set) {
  // The sets it was made from that are not listed yet, the nearest first;
  // then each is listed on the one it was made from, the farthest first.
  std::vector<SharedBitSets::Set> unlisted;
  std::shared_ptr<const LostClosure> rest;
  for (SharedBitSets::Set s = set; s != SharedBitSets::kEmpty; s = sets.madeFrom(s)) {
    const auto listed = listed_.find(s);
    if (listed != listed_.end()) {
      rest = listed->second;
      break;
    }
    unlisted.push_back(s);
  }
  // Say C was made from B and B from A, with A listed: unlisted is {C, B}, so B is linked to A's
  // list first, then C to B's.
  for (auto s = unlisted.rbegin(); s != unlisted.rend(); ++s) {
    std::vector<NameId> own;
    sets.forEachNotIn(*s, sets.madeFrom(*s),
                      [&](std::size_t a) { own.push_back(static_cast<NameId>(a)); });
    rest = std::make_shared<const LostClosure>(std::move(own), std::move(rest));
    listed_.emplace(*s, rest);
  }
  return rest;
}

}  // namespace depkeep
