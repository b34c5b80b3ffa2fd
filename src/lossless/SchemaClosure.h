#ifndef DEPKEEP_LOSSLESS_SCHEMA_CLOSURE_H_
#define DEPKEEP_LOSSLESS_SCHEMA_CLOSURE_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "lossless/DependencyIndex.h"

namespace depkeep {

// Closures of one schema's names at a time, each stopping as soon as it
// holds every name of the schemas. What the empty set implies is in every
// closure: it is found once, and each closure starts from it.
class SchemaClosure {
 public:
  // `inSchemas` marks the names of the schemas, `schemaNames` counts them;
  // both, and `dependencies`, must outlive this.
  SchemaClosure(const DependencyIndex& dependencies, const std::vector<char>& inSchemas,
                std::size_t schemaNames);

  // True when the closure of `schema` holds every name of the schemas;
  // otherwise reached() tells which it holds. Subtracts its work from
  // `budget`.
  bool coversAll(IdSpan schema, std::int64_t& budget);
  bool reached(NameId id) const {
    return reachedAt_[id] == epoch_ || (!impliedByNothing_.empty() && impliedByNothing_[id]);
  }

  // The first name of the schemas, by id, that the closure of `schema`
  // lacks, or kNoName when it holds them all. Each such closure is
  // remembered by the strong components of its names: on a ring of
  // single-name schemas every row has the same closure, and computing each
  // one cost the ring's length, the square in all. A remembered answer is
  // charged to `budget` as coversAll() charged it, so that what is decided
  // later does not depend on the memo.
  NameId firstLacked(IdSpan schema, std::int64_t& budget);

  // Whether `schema`'s names with those the empty set implies are every
  // name of the schemas: then its row is complete once the chase has
  // given it those, each from a row that holds it.
  bool heldWithImplied(IdSpan schema) const;
  // Whether the empty set implies `id`, and then the dependency that gave
  // it first: its left names were implied before it.
  bool implied(NameId id) const { return !impliedByNothing_.empty() && impliedByNothing_[id]; }
  std::uint32_t impliedBy(NameId id) const { return impliedBy_[id]; }
  std::size_t nameCount() const { return inSchemas_.size(); }

  // The work done so far, in names and dependencies looked at.
  std::uint64_t work() const { return work_; }

 private:
  struct Lacking {
    NameId first;
    std::int64_t charge;
  };
  struct SetHash {
    std::size_t operator()(const std::vector<std::uint32_t>& ids) const;
  };

  void reach(NameId id);
  // The closure of the empty set, once, where some left side is empty.
  void closeEmptySet();
  // The strong components of `schema`'s names, ascending, in the graph of
  // dependencies with one name on the left: names of one component reach
  // each other, so schemas with the same components have the same closure.
  const std::vector<std::uint32_t>& componentsOf(IdSpan schema);

  const DependencyIndex& dependencies_;
  const std::vector<char>& inSchemas_;
  const std::size_t schemaNames_;
  std::vector<NameId> schemaIds_;  // ascending, but those the empty set implies
  std::uint32_t epoch_ = 0;
  std::vector<std::uint32_t> reachedAt_;  // by name
  std::vector<std::uint32_t> countedAt_;  // by dependency
  std::vector<std::uint32_t> missing_;    // by dependency: left names not yet reached
  // By name, where some left side is empty: implied by the empty set. By
  // dependency, its left names outside that set, where it is not empty.
  std::vector<char> impliedByNothing_;
  std::vector<std::uint32_t> leftOutside_;
  std::vector<std::uint32_t> impliedBy_;  // by name, where implied
  std::size_t heldByNothing_ = 0;         // names of the schemas the empty set implies
  std::vector<NameId> reached_;
  std::size_t held_ = 0;
  std::uint64_t work_ = 0;
  std::vector<std::uint32_t> component_;  // by name; found with the first lacking closure
  std::vector<std::uint32_t> key_;
  std::unordered_map<std::vector<std::uint32_t>, Lacking, SetHash> lacking_;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_SCHEMA_CLOSURE_H_
