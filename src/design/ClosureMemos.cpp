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
  if (oneName && work_ - before >= kCostlyClosure) {
    if (costlyReaches_.empty()) costlyReaches_.assign(nameCount_, 0);
    if (++costlyReaches_[seed.front()] == 2) rememberClosure(seed.front());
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
