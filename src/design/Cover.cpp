#include "design/Cover.h"

#include <algorithm>
#include <numeric>

#include "problem/Dependencies.h"

namespace depkeep {

namespace {

// Keeps the first of each equal pair of dependencies, in order.
void drop_repeats(std::vector<CoverDependency>& cover) {
  std::vector<std::size_t> order(cover.size());
  std::iota(order.begin(), order.end(), 0);
  auto less = [&](std::size_t x, std::size_t y) {
    if (cover[x].right != cover[y].right) return cover[x].right < cover[y].right;
    if (cover[x].left != cover[y].left) return cover[x].left < cover[y].left;
    return x < y;
  };
  std::sort(order.begin(), order.end(), less);
  std::vector<bool> keep(cover.size(), true);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const CoverDependency& before = cover[order[i - 1]];
    const CoverDependency& now = cover[order[i]];
    if (before.right == now.right && before.left == now.left) keep[order[i]] = false;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cover.size(); ++i)
    if (keep[i]) {
      if (kept != i) cover[kept] = std::move(cover[i]);
      ++kept;
    }
  cover.resize(kept);
}

}  // namespace

std::vector<CoverDependency> minimal_cover(const Dependencies& dependencies, Closure& closure) {
  std::vector<CoverDependency> cover;
  for (int d = 0; d < dependencies.count(); ++d) {
    const IdSpan left = dependencies.leftIds(d);
    NameList sorted(left.begin(), left.end());
    std::sort(sorted.begin(), sorted.end());
    for (NameId a : dependencies.rightIds(d))
      if (!std::binary_search(sorted.begin(), sorted.end(), a)) cover.push_back({sorted, a});
  }
  drop_repeats(cover);
  // Left names that the rest of the left side does without: the list is
  // equivalent to the cover throughout, so its closures serve.
  for (CoverDependency& dependency : cover) {
    if (dependency.left.size() < 2) {
      if (dependency.left.size() == 1 && closure.reaches({}, dependency.right))
        dependency.left.clear();
      continue;
    }
    for (std::size_t i = dependency.left.size(); i-- > 0;) {
      NameList without = dependency.left;
      without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
      if (closure.reaches(without, dependency.right)) dependency.left = std::move(without);
    }
  }
  drop_repeats(cover);
  // Dependencies that the others imply, dropped one at a time in order.
  Closure own(closure.nameCount());
  for (const CoverDependency& dependency : cover)
    own.add(dependency.left.data(), dependency.left.data() + dependency.left.size(),
            &dependency.right, &dependency.right + 1);
  own.ready();
  std::vector<bool> keep(cover.size(), true);
  for (std::size_t i = 0; i < cover.size(); ++i) {
    own.enable(i, false);
    if (own.reaches(cover[i].left, cover[i].right)) {
      keep[i] = false;
    } else {
      own.enable(i, true);
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cover.size(); ++i)
    if (keep[i]) {
      if (kept != i) cover[kept] = std::move(cover[i]);
      ++kept;
    }
  cover.resize(kept);
  return cover;
}

}  // namespace depkeep
