#include "preserve/LostClosures.h"

#include <utility>

#include "base/Bits.h"

namespace depkeep {

std::shared_ptr<const LostClosure> LostClosures::add(Id side, const WalkLog& log) {
  std::shared_ptr<const LostClosure> rest = log.hasBase() ? base(log) : nullptr;
  std::vector<NameId> own;
  for (NameId a : log.order())
    if (rest == nullptr || !log.inBase(a)) own.push_back(a);
  auto closure = std::make_shared<const LostClosure>(std::move(own), std::move(rest));
  bySide_.emplace(side, closure);
  return closure;
}

std::shared_ptr<const LostClosure> LostClosures::base(const WalkLog& log) {
  const auto lost = bySide_.find(log.baseSide());
  if (lost != bySide_.end()) return lost->second;
  std::shared_ptr<const LostClosure>& list = listed_[&log.baseBits()];
  if (list == nullptr) {
    std::vector<NameId> names;
    for_each_bit(log.baseBits(), [&](std::size_t a) { names.push_back(static_cast<NameId>(a)); });
    list = std::make_shared<const LostClosure>(std::move(names), nullptr);
  }
  return list;
}

}  // namespace depkeep
