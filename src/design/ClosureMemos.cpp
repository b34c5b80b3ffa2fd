// Closures of one name remembered whole, for the closures of a scope that
// ask again and again how far one name reaches.

#include "base/Bits.h"
#include "design/Closure.h"

namespace depkeep {

bool Closure::reachesInScope(const NameList& seed, NameId target) {
  // Remembered closures hold under every dependency, none switched off.
  const bool oneName = seed.size() == 1 && switchedOff_ == 0;
  if (oneName && !closureMemos_.empty() && closureMemos_[seed.front()] != nullptr) {
    ++work_;
    return has_bit(*closureMemos_[seed.front()], target);
  }
  const std::uint64_t before = work_;
  // A key of the scope reached holds the target: the same answer.
  const bool reached = reaches(seed, target, inScope(target));
  // Remembered once the closures of the name have cost what one full
  // pass over the dependencies costs at most: a name asked for a few
  // times is not worth a full closure.
  if (oneName) {
    if (spentOnName_.empty()) spentOnName_.assign(nameCount_, 0);
    std::uint64_t& spent = spentOnName_[seed.front()];
    const std::uint64_t onePass = ids_.size() + nameCount_;
    if (spent < onePass && (spent += work_ - before) >= onePass) rememberClosure(seed.front());
  }
  return reached;
}

void Closure::rememberClosure(NameId a) {
  const std::size_t words = (nameCount_ + 63) / 64;
  if (closureMemoBytes_ + words * sizeof(std::uint64_t) > kClosureMemoBudget) return;
  auto bits = std::make_unique<std::vector<std::uint64_t>>(words, 0);
  for (NameId b : close(&a, &a + 1)) set_bit(*bits, b);
  closureMemoBytes_ += words * sizeof(std::uint64_t);
  if (closureMemos_.empty()) closureMemos_.resize(nameCount_);
  closureMemos_[a] = std::move(bits);
}

}  // namespace depkeep
