/*
 * Numbers the strongly connected components by a depth-first walk in which `calls` holds the path
 * being explored and `stack` the vertices whose component is still open. With edges 0 -> 1, 1 -> 0
 * and 1 -> 2, vertex 2 closes first as component 0, then 0 and 1 together as component 1.
 */
#include "base/StrongComponents.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace depkeep {

// Tarjan's algorithm, with a stack of calls of its own.
std::size_t strong_components(const IdLists& edges, std::vector<std::uint32_t>& component) {
  using Id = std::uint32_t;
  constexpr Id kUnvisited = std::numeric_limits<Id>::max();
  const std::vector<Id>& begin = edges.begin;
  const std::vector<Id>& items = edges.items;
  const std::size_t count = edges.count();
  component.assign(count, 0);
  std::size_t components = 0;
  std::vector<Id> order(count, kUnvisited), low(count);
  std::vector<char> onStack(count, 0);
  std::vector<Id> stack;
  std::vector<std::pair<Id, Id>> calls;  // a vertex and its next edge
  Id counter = 0;
  auto enter = [&](Id v) {
    order[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = 1;
    calls.emplace_back(v, begin[v]);
  };
  for (Id root = 0; root < count; ++root) {
    if (order[root] != kUnvisited) continue;
    enter(root);
    while (!calls.empty()) {
      const Id v = calls.back().first;
      if (calls.back().second < begin[v + 1]) {
        const Id w = items[calls.back().second++];
        if (order[w] == kUnvisited) {
          enter(w);
        } else if (onStack[w]) {
          // A vertex off the stack belongs to a finished component and must not lower `low`.
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      calls.pop_back();
      // Nothing from v leads to an older open vertex, so v and all above it on the stack form one
      // component.
      if (low[v] == order[v]) {
        Id member;
        do {
          member = stack.back();
          stack.pop_back();
          onStack[member] = 0;
          component[member] = static_cast<Id>(components);
        } while (member != v);
        ++components;
      }
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
    }
  }
  return components;
}

}  // namespace depkeep
