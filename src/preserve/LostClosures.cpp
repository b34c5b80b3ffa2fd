#include "preserve/LostClosures.h"

#include <utility>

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
    const std::vector<std::uint64_t>& bits = log.baseBits();
    for (std::size_t w = 0; w < bits.size(); ++w)
      for (std::uint64_t word = bits[w]; word != 0; word &= word - 1)
        names.push_back(static_cast<NameId>(w * 64 + static_cast<unsigned>(__builtin_ctzll(word))));
    list = std::make_shared<const LostClosure>(std::move(names), nullptr);
  }
  return list;
}

}  // namespace depkeep
