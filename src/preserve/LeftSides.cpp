#include "preserve/LeftSides.h"

#include <algorithm>

#include "base/Repeats.h"
#include "base/StrongComponents.h"

namespace depkeep {

LeftSides::LeftSides(const EngineIndex& index, const std::vector<Id>& walked,
                     const std::vector<char>& implied)
    : index_(index), implied_(implied) {
  // One side for each distinct left side: the dependencies ordered by their
  // sorted left sides.
  IdLists sorted;  // by position in `walked`
  for (Id d : walked) {
    const IdSpan names = index.left(d);
    const std::size_t from = sorted.items.size();
    sorted.items.insert(sorted.items.end(), names.begin(), names.end());
    std::sort(sorted.items.begin() + static_cast<std::ptrdiff_t>(from), sorted.items.end());
    sorted.close();
  }
  std::vector<Id> byLeft(walked.size());
  for (Id i = 0; i < byLeft.size(); ++i) byLeft[i] = i;
  auto before = [&](Id i, Id j) {
    const IdSpan a = sorted[i], b = sorted[j];
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  };
  std::stable_sort(byLeft.begin(), byLeft.end(), before);
  sideOf_.assign(index.dependencyCount(), kNoSide);
  for (std::size_t k = 0; k < byLeft.size(); ++k) {
    if (k == 0 || before(byLeft[k - 1], byLeft[k])) {
      if (k > 0) members_.close();
      for (Id a : sorted[byLeft[k]]) names_.push(a);
      names_.close();
    }
    members_.push(walked[byLeft[k]]);
    sideOf_[walked[byLeft[k]]] = static_cast<Id>(names_.count() - 1);
  }
  if (!byLeft.empty()) members_.close();
  sidesOf_ = names_.transpose(index.nameCount());
  for (Id a = 0; a < index.nameCount() && !anyHub_; ++a) anyHub_ = hub(a);
  bool anyImplied = false;
  for (Id a = 0; a < index.nameCount() && !anyImplied; ++a)
    anyImplied = implied_[a] != 0 && !sidesOf_[a].empty();
  byCounters_ = anyHub_ || anyImplied;
  if (byCounters_) {
    // Sides alike but for names every Z holds complete together and reach
    // one Z: only the first of them is counted. Ai X for every Ai of a
    // ring that the empty set implies made each walk that took X up take
    // every such side.
    std::vector<char> counted(names_.count(), 1);
    if (anyImplied) {
      IdLists reduced;  // by side, its names that are not implied
      for (Id h = 0; h < names_.count(); ++h) {
        for (Id a : names_[h])
          if (implied_[a] == 0) reduced.push(a);
        reduced.close();
      }
      for (const Repeat& repeat :
           repeated_lists(names_.count(), [&](std::uint32_t h) { return reduced[h]; }))
        counted[repeat.item] = 0;
    }
    IdLists counters;  // by side
    counterCount_.assign(names_.count(), 0);
    for (Id h = 0; h < names_.count(); ++h) {
      if (!counted[h]) {
        counters.close();
        continue;
      }
      for (Id a : names_[h])
        if (!hub(a) && implied_[a] == 0) counters.push(a);
      // A side of hubs alone counts by the one in fewest sides, and checks
      // the others like any hubs: were all of them counters, a name in
      // every side (A1 in each A1 Aj Ak) would make each walk that takes
      // it up count every side.
      if (counters.items.size() == counters.begin.back()) {
        const IdSpan names = names_[h];
        const auto fewest = std::min_element(names.begin(), names.end(), [&](Id a, Id b) {
          if ((implied_[a] != 0) != (implied_[b] != 0)) return implied_[b] != 0;
          return sidesOf_[a].size() < sidesOf_[b].size();
        });
        if (fewest != names.end() && implied_[*fewest] == 0) counters.push(*fewest);
      }
      counterCount_[h] = static_cast<Id>(counters.items.size() - counters.begin.back());
      counters.close();
    }
    counted_ = counters.transpose(index.nameCount());
  }
  // Only a side whose every name some dependency gives, or another side
  // holds, can come to lie in the Z of another; the others are not worth
  // remembering. (Each side Ai E, E given by none, lies in the Z of the
  // side above it on a chain.)
  std::vector<char> given(index.nameCount(), 0);
  for (Id d = 0; d < index.dependencyCount(); ++d)
    for (Id a : index.right(d)) given[a] = 1;
  reachable_.assign(names_.count(), 1);
  for (Id h = 0; h < names_.count(); ++h)
    for (Id a : names_[h])
      reachable_[h] = reachable_[h] && (given[a] != 0 || sidesOf_[a].size() > 1);
}

std::vector<LeftSides::Id> LeftSides::downstreamFirst(const std::vector<Id>& nodes) const {
  // A name's rank: its component in a graph where each dependency leads
  // from its left names to its right names, through a vertex of its own
  // when it has several left names. A name that Z(X) reaches is reached
  // from X along this graph, so it has no larger a rank than X's largest.
  // Without walked left sides of several names, the nodes are that order.
  const std::size_t nameCount = index_.nameCount(), dependencyCount = index_.dependencyCount();
  bool wide = false;
  for (Id h = 0; h < names_.count() && !wide; ++h) wide = names_[h].size() >= 2;
  std::vector<Id> rank;
  if (!wide) {
    rank = nodes;
  } else {
    const IdLists byLeftName = IdLists::transposeOf(
        dependencyCount, nameCount, [this](std::size_t d) { return index_.left(Id(d)); });
    std::vector<Id> vertexOf(dependencyCount, kNoSide);
    std::vector<Id> wideDependencies;
    for (Id d = 0; d < dependencyCount; ++d) {
      if (index_.left(d).size() < 2) continue;
      vertexOf[d] = static_cast<Id>(nameCount + wideDependencies.size());
      wideDependencies.push_back(d);
    }
    IdLists edges;
    for (Id a = 0; a < nameCount; ++a) {
      for (Id d : byLeftName[a]) {
        if (vertexOf[d] != kNoSide) {
          edges.push(vertexOf[d]);
        } else {
          for (Id b : index_.right(d)) edges.push(b);
        }
      }
      edges.close();
    }
    for (Id d : wideDependencies) {
      for (Id b : index_.right(d)) edges.push(b);
      edges.close();
    }
    strong_components(edges, rank);
  }
  // A name of no schema never joins Z, which grows only by closures of
  // its part in a schema: a side that holds one is in another's Z only
  // if that side holds it too, and it ranks by its other names. Otherwise
  // a name like E in every side Ai E, above the chain A1 -> A2 ..., made
  // all sides rank alike, and each walk ran the chain's tail again.
  std::vector<Id> sideRank(names_.count(), 0), order(names_.count());
  for (Id h = 0; h < names_.count(); ++h) {
    order[h] = h;
    for (Id a : names_[h])
      if (!index_.schemasOf(a).empty()) sideRank[h] = std::max(sideRank[h], rank[a]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](Id a, Id b) { return sideRank[a] < sideRank[b]; });
  return order;
}

}  // namespace depkeep
