#ifndef DEPKEEP_PRESERVE_INSIDE_ONE_SCHEMA_H_
#define DEPKEEP_PRESERVE_INSIDE_ONE_SCHEMA_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "preserve/EngineIndex.h"

namespace depkeep {

// Whether each dependency lies inside one schema (its left side and right
// side together), decided for all of them at once: such a dependency is
// preserved. Large problems are shared among up to four threads.
class InsideOneSchema {
 public:
  using Id = EngineIndex::Id;
  // What holder() gives when no schema holds the dependency, and when its
  // right side lies in its left.
  static constexpr Id kNoSchema = UINT32_MAX, kTrivially = UINT32_MAX - 1;

  // `index` must outlive this.
  explicit InsideOneSchema(const EngineIndex& index);

  // The schema that holds dependency d (the first, ascending), or
  // kTrivially, or kNoSchema.
  Id holder(Id d) const { return holder_[d]; }
  bool inside(Id d) const { return holder_[d] != kNoSchema; }

 private:
  // The answers for sets of names whose rarest name lies in many schemas,
  // by the set (sorted): the same dependency written many times would
  // otherwise scan all those schemas each time.
  struct SetHash {
    std::size_t operator()(const std::vector<Id>& names) const;
  };
  using LongScans = std::unordered_map<std::vector<Id>, Id, SetHash>;

  void decide(Id from, Id to);
  Id decide(Id dependency, std::vector<Id>& together, std::vector<Id>& sortedLeft,
            LongScans& longScans) const;
  // The first schema of `rarest` that holds every name of `together`.
  Id firstHolder(const std::vector<Id>& together, Id rarest) const;
  // decide() for names whose rarest lies in many schemas: once a set.
  Id decideLong(const std::vector<Id>& together, Id rarest, LongScans& longScans) const;
  // Prefetches what deciding a dependency will read, in three steps a few
  // dependencies ahead, so that the cache misses of many overlap.
  void prefetchFor(Id dependency, int step) const;

  const EngineIndex& index_;
  std::vector<Id> holder_;  // by dependency
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_INSIDE_ONE_SCHEMA_H_
