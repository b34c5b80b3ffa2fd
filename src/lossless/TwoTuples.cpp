#include "lossless/TwoTuples.h"

#include <cstdint>

#include "problem/Decomposition.h"

namespace depkeep {

bool two_tuples_on(const Decomposition& decomposition, const std::vector<char>& inX,
                   LosslessAccount& account) {
  const auto schemas = static_cast<std::size_t>(decomposition.count());
  std::vector<std::size_t> parent(schemas);
  for (std::size_t j = 0; j < schemas; ++j) parent[j] = j;
  auto find = [&](std::size_t j) {
    while (parent[j] != j) j = parent[j] = parent[parent[j]];
    return j;
  };
  std::vector<std::size_t> holder(inX.size(), SIZE_MAX);  // a schema holding the name
  for (std::size_t j = 0; j < schemas; ++j)
    for (NameId id : decomposition.ids(static_cast<int>(j))) {
      if (inX[id]) continue;
      if (holder[id] == SIZE_MAX) {
        holder[id] = j;
      } else {
        parent[find(j)] = find(holder[id]);
      }
    }
  std::size_t first = SIZE_MAX;
  bool split = false;
  for (std::size_t id = 0; id < inX.size() && !split; ++id) {
    if (holder[id] == SIZE_MAX) continue;
    if (first == SIZE_MAX) first = find(holder[id]);
    split = find(holder[id]) != first;
  }
  if (!split) return false;

  account = LosslessAccount{};
  account.certificate = LosslessAccount::Certificate::kTwoTuples;
  for (NameId id = 0; id < inX.size(); ++id) {
    if (inX[id]) {
      account.agree.push_back(id);
    } else if (holder[id] != SIZE_MAX) {
      (find(holder[id]) == first ? account.first : account.second).push_back(id);
    }
  }
  return true;
}

}  // namespace depkeep
