/*
 * Groups the schemas that share names outside X and, when such names lie in two groups or more,
 * writes the certificate. With schemas AB and BC and X = {B}, nothing links A to C, so agree gets
 * B, first gets A and second gets C.
 */
#include "lossless/TwoTuples.h"

#include <cstdint>

#include "base/DisjointSets.h"
#include "problem/Decomposition.h"

namespace depkeep {

bool two_tuples_on(const Decomposition& decomposition, const std::vector<char>& inX,
                   LosslessAccount& account) {
  const auto schemas = static_cast<std::size_t>(decomposition.count());
  DisjointSets groups(schemas);
  auto find = [&](std::size_t j) {
    return std::size_t{groups.find(static_cast<std::uint32_t>(j))};
  };
  std::vector<std::size_t> holder(inX.size(), SIZE_MAX);  // a schema holding the name
  for (std::size_t j = 0; j < schemas; ++j)
    for (NameId id : decomposition.ids(static_cast<int>(j))) {
      if (inX[id]) continue;
      if (holder[id] == SIZE_MAX) {
        holder[id] = j;
      } else {
        groups.merge(static_cast<std::uint32_t>(j), static_cast<std::uint32_t>(holder[id]));
      }
    }
  std::size_t first = SIZE_MAX;
  bool split = false;
  // Goes by names, so a schema lying wholly in X, though a group of its own, causes no split.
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
      // Names in X are listed even if no schema holds them; other names without a holder are left
      // out.
      account.agree.push_back(id);
    } else if (holder[id] != SIZE_MAX) {
      (find(holder[id]) == first ? account.first : account.second).push_back(id);
    }
  }
  return true;
}

}  // namespace depkeep
