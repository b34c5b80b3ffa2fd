#ifndef DEPKEEP_LOSSLESS_SHARED_NAMES_H_
#define DEPKEEP_LOSSLESS_SHARED_NAMES_H_

#include <cstdint>
#include <vector>

#include "base/IdLists.h"
#include "problem/NameTable.h"

namespace depkeep {

class Decomposition;

// For one row of the tableau at a time, the names its schema shares with
// the schemas that do not lie inside it. Two tuples that agree exactly on
// the closure X of those names refute the join when the row's schema and
// the rest both reach outside X: a schema inside the row's (a copy of the
// line, say) agrees with the row's tuple, and every other schema meets the
// row's only within X. Counting such schemas as sharing would leave the
// row no names of its own, and the refutation to the chase.
class SharedNames {
 public:
  // Lists the schemas of each name: one pass over the schemas.
  explicit SharedNames(const Decomposition& decomposition);

  // How many schemas hold `name`.
  std::size_t holders(NameId name) const { return holders_[name].size(); }

  // The names of schema `row` that a schema not inside it holds too, in
  // the schema's order. Subtracts its work from `budget`: a step a holder
  // looked at, and a name of each schema tested for lying inside.
  const std::vector<NameId>& of(int row, std::int64_t& budget);

 private:
  const Decomposition& decomposition_;
  IdLists holders_;
  std::vector<std::uint32_t> inRowAt_;   // by name: the stamp of the row it is in
  std::vector<std::uint32_t> testedAt_;  // by schema: the stamp of its test
  std::vector<char> inside_;             // by schema: inside the row, when tested
  std::vector<NameId> shared_;
  std::uint32_t stamp_ = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_SHARED_NAMES_H_
