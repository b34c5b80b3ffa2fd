#ifndef DEPKEEP_PRESERVE_ENGINE_INDEX_H_
#define DEPKEEP_PRESERVE_ENGINE_INDEX_H_

#include <cstdint>
#include <vector>

#include "base/IdLists.h"
#include "problem/Dependencies.h"
#include "problem/NameTable.h"

namespace depkeep {

class Decomposition;

// The problem as the preservation engine reads it, built once and read-only
// from then on. Names are engine ids: the decomposition's ids, then the
// names that only the dependencies know. Both inputs must outlive the index
// and stay unchanged.
class EngineIndex {
 public:
  using Id = std::uint32_t;

  // Throws AdbException "PreservationEngine: problem too large" when the
  // schemas' names do not fit in 32-bit offsets.
  EngineIndex(const Decomposition& decomposition, const Dependencies& dependencies);

  const Dependencies& dependencies() const { return dependencies_; }
  std::size_t nameCount() const { return nameCount_; }
  std::size_t schemaCount() const { return schemas_.size(); }
  std::size_t dependencyCount() const { return dependencyCount_; }

  // The engine id of a name of the dependencies' table.
  Id engineId(NameId dependencyId) const {
    return sharedNames_ ? dependencyId : fromDependencies_[dependencyId];
  }
  // The names of schema s, as the decomposition holds them.
  IdSpan schema(Id s) const { return schemas_[s]; }
  // The schemas that hold a name, ascending, less those with the names of
  // an earlier schema.
  IdSpan schemasOf(Id name) const { return schemasOf_[name]; }
  const IdLists& schemasByName() const { return schemasOf_; }
  // The sides of dependency d in engine ids, in the dependencies' order.
  IdSpan left(Id d) const { return side(d, leftCopy_, true); }
  IdSpan right(Id d) const { return side(d, rightCopy_, false); }

  // True when some dependency of `hard` has a target that no walk from its
  // left side can reach, whatever the closures give; false when unsure.
  bool someTargetOutOfReach(const std::vector<Id>& hard) const;

 private:
  // When the dependencies share the schemas' table their ids are engine
  // ids, and a side is read where they keep it; otherwise from a copy.
  IdSpan side(Id d, const IdLists& copy, bool isLeft) const {
    if (!sharedNames_) return copy[d];
    const int index = static_cast<int>(d);
    return isLeft ? dependencies_.leftIds(index) : dependencies_.rightIds(index);
  }

  const Dependencies& dependencies_;
  const std::size_t dependencyCount_;
  const bool sharedNames_;            // one table for schemas and dependencies
  std::vector<Id> fromDependencies_;  // engine ids of the dependencies' names, if not
  std::size_t nameCount_ = 0;
  std::vector<IdSpan> schemas_;   // names by schema: the decomposition's sets
  IdLists schemasOf_;             // schemas by name, ascending
  IdLists leftCopy_, rightCopy_;  // by dependency, when the tables differ
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_ENGINE_INDEX_H_
