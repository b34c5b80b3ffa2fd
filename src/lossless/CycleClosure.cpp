/*
 * Finds the largest set of names that reach one another through dependencies of one left name, and
 * walks from its lowest name, the root, in both directions. The backward walk gives each name of
 * the cycle one dependency toward the root; the forward walk records the root's closure as
 * firings, each listing the earlier firings it needs. addNeeds() then gathers a name's derivation
 * by following those lists, and stamps keep a firing from being added twice.
 */
#include "lossless/CycleClosure.h"

#include "base/Epoch.h"
#include "base/StrongComponents.h"

namespace depkeep {

std::unique_ptr<CycleClosure> CycleClosure::largest(const DependencyIndex& dependencies,
                                                    std::size_t nameCount, std::size_t fewest) {
  // A -> B for each dependency A -> ..B.. of one left name.
  IdLists edges;
  for (NameId a = 0; a < nameCount; ++a) {
    for (std::uint32_t d : dependencies.watchers(a))
      if (dependencies.left(d).size() == 1)
        for (NameId b : dependencies.right(d)) edges.push(b);
    edges.close();
  }
  std::vector<std::uint32_t> component;
  const std::size_t count = strong_components(edges, component);
  std::vector<std::uint32_t> size(count, 0);
  for (std::uint32_t c : component) ++size[c];
  std::uint32_t largest = 0;
  for (std::uint32_t c = 1; c < count; ++c)
    if (size[c] > size[largest]) largest = c;
  // The count is tested first, since without names size[0] does not exist.
  if (count == 0 || size[largest] < fewest) return nullptr;
  NameId root = 0;
  while (component[root] != largest) ++root;
  std::unique_ptr<CycleClosure> closure(new CycleClosure(dependencies, nameCount, root, component));
  closure->work_ += edges.items.size() + nameCount;
  return closure;
}

CycleClosure::CycleClosure(const DependencyIndex& dependencies, std::size_t nameCount, NameId root,
                           const std::vector<std::uint32_t>& component)
    : root_(root),
      distance_(nameCount, kNone),
      towardRoot_(nameCount, kNone),
      reachedBy_(nameCount, kNone) {
  // The way from each name of the cycle to the root: breadth first from
  // the root, against the dependencies of one left name.
  std::vector<NameId> queue{root};
  distance_[root] = 0;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const NameId b = queue[next];
    work_ += dependencies.givers(b).size();
    for (std::uint32_t d : dependencies.givers(b)) {
      const IdSpan left = dependencies.left(d);
      // The size test must precede the dereference, as an empty left side has no first name. Names
      // of other components are skipped, so distance_ stays kNone off the cycle, which onCycle()
      // reads.
      if (left.size() != 1 || component[*left.begin()] != component[root]) continue;
      const NameId a = *left.begin();
      if (distance_[a] != kNone) continue;
      // With A -> B, B -> C, C -> A and root A, C gets distance 1 by C -> A, then B gets 2 by B ->
      // C.
      distance_[a] = distance_[b] + 1;
      towardRoot_[a] = d;
      queue.push_back(a);
    }
  }

  // The closure of the root, breadth first; each firing that reaches a
  // name keeps the firings that reached its left names.
  std::vector<std::uint32_t> missing(dependencies.count(), kNone);
  queue.assign(1, root);
  reachedBy_[root] = kRoot;
  auto fire = [&](std::uint32_t d) {
    const IdSpan right = dependencies.right(d);
    work_ += right.size();
    const auto firing = static_cast<std::uint32_t>(firings_.size());
    bool reachesSome = false;
    for (NameId b : right) {
      if (reachedBy_[b] != kNone) continue;
      reachedBy_[b] = firing;
      queue.push_back(b);
      reachesSome = true;
    }
    // Nothing is stored, so the next firing takes the same index.
    if (!reachesSome) return;
    const auto needsBegin = static_cast<std::uint32_t>(needs_.size());
    // Every left name was reached before this firing, so needs have lower indexes, which makes
    // ascending order a valid replay order.
    for (NameId a : dependencies.left(d))
      if (reachedBy_[a] != kRoot) needs_.push_back(reachedBy_[a]);
    firings_.push_back({d, needsBegin, static_cast<std::uint32_t>(needs_.size())});
  };
  // No name watches an empty left side, so the countdown below would never fire these.
  for (std::uint32_t d : dependencies.emptyLeft()) fire(d);
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const IdSpan watchers = dependencies.watchers(queue[next]);
    work_ += watchers.size();
    for (std::uint32_t d : watchers) {
      if (missing[d] == kNone) missing[d] = static_cast<std::uint32_t>(dependencies.left(d).size());
      // Each name is queued once: a left side of A and B goes from 2 to 1 to 0.
      if (--missing[d] == 0) fire(d);
    }
  }
  addedAt_.assign(firings_.size(), 0);
}

void CycleClosure::clear() { next_epoch(epoch_, addedAt_); }

bool CycleClosure::addNeeds(NameId name, std::vector<std::uint32_t>& firings, std::size_t most) {
  std::vector<std::uint32_t>& stack = stack_;
  stack.clear();
  if (reachedBy_[name] != kRoot && reachedBy_[name] != kNone) stack.push_back(reachedBy_[name]);
  while (!stack.empty()) {
    const std::uint32_t f = stack.back();
    stack.pop_back();
    if (addedAt_[f] == epoch_) continue;
    addedAt_[f] = epoch_;
    firings.push_back(f);
    // The limit counts entries the caller already had; with most 2, the third is added before the
    // walk stops.
    if (firings.size() > most) return false;
    for (std::uint32_t k = firings_[f].needsBegin; k < firings_[f].needsEnd; ++k)
      stack.push_back(needs_[k]);
  }
  return true;
}

}  // namespace depkeep
