#ifndef DEPKEEP_LOSSLESS_PAIRWISE_JOIN_H_
#define DEPKEEP_LOSSLESS_PAIRWISE_JOIN_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "lossless/CycleClosure.h"
#include "lossless/DependencyIndex.h"
#include "lossless/LosslessJoin.h"
#include "lossless/WideRights.h"

namespace depkeep {

class Decomposition;

// A quick way to a lossless verdict: grows one row of the tableau by
// chasing it against one other row at a time, that row as it starts out.
// Joining row t with row j, both distinguished on W = Z & Rj (Z being t's
// distinguished names), makes them agree on W+, so t gains W+ & Rj. Each
// gain comes from real chase steps, so a row made complete this way proves
// the join lossless; a row that stays short proves nothing, since the full
// chase also lets the other rows grow.
//
// How: a schema is visited when Z gains one of its names; each visit's
// closure counts a dependency's missing left names and stops as soon as
// the schema's names that Z lacks are reached, or when it outgrows its
// allowance, which doubles for the next round (on a ring, the walk the
// long way round waits while the short steps close the ring).
class PairwiseJoin {
 public:
  // `inSchemas` marks the names of the schemas, `schemaNames` counts them.
  // Every argument must outlive this object.
  PairwiseJoin(const Decomposition& decomposition, const DependencyIndex& dependencies,
               const std::vector<char>& inSchemas, std::size_t schemaNames);

  // Tries to make `row` complete, spending at most about `budget` units of
  // work (each a name or a dependency looked at), which it subtracts. When
  // it succeeds, returns true and sets `steps` to the chase steps the row
  // needs, in order.
  bool complete(int row, std::int64_t& budget, std::vector<ChaseStep>& steps);

 private:
  struct Firing {
    std::uint32_t dependency, other;
    std::uint32_t namesBegin, namesEnd;  // the names it made agree, in names_
    std::uint32_t needsBegin, needsEnd;  // the firings it needs, in needs_
  };
  static constexpr std::uint32_t kNone = UINT32_MAX;
  // In agreeFiring_: the dependency whose lazy firing made the rows agree.
  static constexpr std::uint32_t kLazy = std::uint32_t{1} << 31;
  enum class Visit { kComplete, kDone, kCutOff };

  // Chases `row` against schema `other`, spending at most about `allowance`
  // of the budget: kComplete when the row became complete, kCutOff when the
  // allowance ran out first (what it gained stays gained).
  Visit visit(std::uint32_t row, std::uint32_t other, std::int64_t& budget, std::int64_t allowance);
  // The visit's closure, name by name from the agreed names not yet taken
  // up: true when it was cut off, `start` being the budget when the visit
  // began.
  bool closes(std::uint32_t other, std::int64_t& budget, std::int64_t start,
              std::int64_t allowance);
  // Fires the dependencies with an empty left side, each charged to
  // `budget`. Those that give Z nothing make the rows agree without a
  // record of their firing until a firing needs one (recordLazy()): most
  // are never needed, and their records were most of the memory.
  void fireEmptyLeftLazily(std::uint32_t other, std::int64_t& budget);
  void recordLazy(std::uint32_t dependency, std::uint32_t other);
  // The visit's closure through the largest cycle's (CycleClosure), made
  // on the first visit that needs it: false, with nothing fired, where it
  // does not apply or would cost more than `allowance`.
  bool closesThroughCycle(IdSpan schema, std::uint32_t other, std::int64_t& budget,
                          std::int64_t allowance);
  // Fires, before any closure, a dependency whose left side the rows agree
  // on and whose right side gives a name of `schema` the row lacks: a
  // schema (An, Bn, Ti) beside An, Bn -> T1 ... Tn would otherwise count
  // down half the dependencies of An, Bn for each i.
  void fireDirect(IdSpan schema, std::uint32_t other, std::int64_t& budget);
  void fire(std::uint32_t dependency, std::uint32_t other);
  // Calls read(name) for the names of `dependency`'s right side that a
  // firing against schema `other` reads: all of them, or of a wide side
  // those that some left side holds and those of `other` (WideRights).
  template <typename Read>
  void forEachRightName(std::uint32_t dependency, std::uint32_t other, Read read);
  std::int64_t firingCost(std::uint32_t dependency, std::uint32_t other);
  // Queues the schemas holding `name`, but for `row` and `skipped`.
  void enqueueSchemasOf(NameId name, std::uint32_t row, std::uint32_t skipped);
  std::vector<ChaseStep> trace(std::uint32_t row) const;

  const Decomposition& decomposition_;
  const DependencyIndex& dependencies_;
  const std::size_t schemaNames_;
  IdLists schemasOf_;  // schemas by name
  WideRights wideRights_;

  // Scratch state, reset by bumping an epoch instead of clearing.
  std::uint32_t rowEpoch_ = 0, visitEpoch_ = 0;
  std::vector<std::uint32_t> inZAt_;        // by name, stamped with the row epoch
  std::vector<std::uint32_t> zOrigin_;      // by name: the firing that made it distinguished
  std::vector<std::uint32_t> queuedAt_;     // by schema, stamped with the row epoch
  std::vector<std::uint32_t> agreeAt_;      // by name, stamped with the visit epoch
  std::vector<std::uint32_t> agreeFiring_;  // by name: the firing that made the rows agree
  std::vector<std::uint32_t> otherAt_;      // by name: in the other schema, visit epoch
  std::vector<std::uint32_t> countedAt_;    // by dependency, visit epoch
  std::vector<std::uint32_t> missing_;      // by dependency: left names not yet agreed
  std::vector<NameId> agreed_;              // names agreed in this visit, to propagate
  std::size_t closedUpTo_ = 0;              // of agreed_, those the closure took up
  // Empty left sides fired lazily in this visit: by dependency, the names
  // it made agree, in lazyNames_ (read only through agreeFiring_'s marks,
  // which this visit set).
  std::vector<std::uint32_t> lazyBegin_, lazyEnd_;
  std::vector<NameId> lazyNames_;
  bool anyLazy_ = false;
  std::vector<std::uint32_t> queue_;        // schemas to visit
  std::vector<std::uint32_t> deferred_;     // schemas cut off, for the next round
  std::vector<std::uint32_t> allowanceAt_;  // by schema, stamped with the row epoch
  std::vector<std::int64_t> allowance_;     // by schema: what its next visit may spend
  std::vector<NameId> gained_;              // names Z gained in this visit
  std::vector<NameId> zNames_;              // names Z gained, beyond the row's schema
  std::size_t targetsLeft_ = 0;
  std::vector<Firing> firings_;
  bool cycleTried_ = false;
  std::unique_ptr<CycleClosure> cycle_;
  std::vector<std::uint32_t> chosen_;  // firings of cycle_ a visit needs
  std::vector<NameId> names_;
  std::vector<std::uint32_t> needs_;
};

}  // namespace depkeep

#endif  // DEPKEEP_LOSSLESS_PAIRWISE_JOIN_H_
