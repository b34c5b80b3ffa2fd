#ifndef DEPKEEP_PRESERVE_PRESERVATION_ENGINE_H_
#define DEPKEEP_PRESERVE_PRESERVATION_ENGINE_H_

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "preserve/Proof.h"
#include "problem/NameTable.h"

namespace depkeep {

class Decomposition;
class Dependencies;
class WalkLog;

// Decides whether a decomposition preserves dependencies, fast on large
// problems. A dependency X -> Y is preserved when Y lies in Z, the smallest
// set holding X with Z + ((Z & R)+ & R) = Z for every schema R (+ being the
// closure under all the dependencies).
//
// How: names are integers; a dependency inside one schema is preserved at
// once (all of them are found when the engine is built); one whose target
// lies in no schema connected, through shared names, to the schemas of its
// left side is lost at once; names that imply one another (cycles of
// single-name left sides) share one node, so one closure serves them all;
// each closure runs with a counter a dependency, over nodes, and stops as
// soon as the names the schema still lacks are reached; a schema is visited
// again only when Z gained a name of it, and first when it holds a name
// still missing; dependencies with the same left side grow one Z; left
// sides are walked downstream first (by an order of the dependencies as a
// graph, which sees left sides of any size), so that dependencies already
// proven preserved extend later walks as soon as Z holds their left side;
// the full closure of a node that proved costly to close is remembered as a
// head start; and so is the Z that a costly walk reached for its left side:
// a later walk whose Z comes to hold that left side takes that Z in at once.
//
// Both inputs must outlive the engine and stay unchanged.
class PreservationEngine {
 public:
  // A closure that runs to the end through at least `memoAfter` nodes has
  // one of its seeds' closures remembered, and a walk that did at least
  // `memoAfter` units of work (names taken up, schemas queued, nodes
  // reached) has its Z remembered (the default suits large problems; tests
  // lower it to exercise both memos on small ones).
  PreservationEngine(const Decomposition& decomposition, const Dependencies& dependencies,
                     std::size_t memoAfter = 256);
  ~PreservationEngine();

  // True when every dependency is preserved; stops at the first that is not.
  bool preservesAll();
  // True when the dependency at `index` is preserved; `index` must be valid.
  bool preserves(int index);
  // Decides every dependency, each with what proves its answer (see
  // DependencyAccount); names are the decomposition's ids, so both lists
  // must share one name table.
  std::vector<DependencyAccount> accountForAll();

 private:
  using Id = std::uint32_t;
  struct Csr;    // lists of ids, one after another
  struct Sides;  // one side of every dependency, in engine ids
  struct Spans;  // lists of ids that live elsewhere
  // The closure of one node, as a bit a node.
  struct Memo {
    std::vector<std::uint64_t> bits;
    std::size_t size = 0;
    bool holds(Id node) const { return (bits[node / 64] >> (node % 64)) & 1; }
  };
  // The smallest Z holding one left side that no schema adds to: a bit a
  // name, Z's names beyond the left side in the order they joined, and,
  // when the walk was logged, its steps (so a logged walk can replay them).
  struct ZMemo {
    std::vector<std::uint64_t> bits;
    std::vector<Id> names;
    bool logged = false;
    std::vector<std::pair<ProofStep::Kind, Id>> steps;  // the cited schema or dependency
    std::vector<Id> stepEnds;                           // into names, by step
    bool holds(Id name) const { return (bits[name / 64] >> (name % 64)) & 1; }
  };
  static constexpr std::size_t kMemoBudget = std::size_t{64} << 20;  // bytes, for each kind
  static constexpr Id kNoSide = UINT32_MAX;

  void buildNames();
  void buildSchemaIndex();
  Id engineId(NameId dependencyId) const;
  // Prefetches what deciding dependency d will read, in three steps a few
  // dependencies ahead, so that the cache misses of many overlap.
  void prefetchFor(Id dependency, int step) const;
  // Whether each dependency lies inside one schema, decided for all of them
  // when the engine is built (on two threads for large problems).
  void findInsideOneSchema();
  void decideInside(Id from, Id to);
  // The schema that holds the dependency's left side and right side, or
  // kTrivially when the right side lies in the left, or kNoSchema.
  static constexpr Id kNoSchema = UINT32_MAX, kTrivially = UINT32_MAX - 1;
  Id decideInside(Id dependency, std::vector<Id>& together, std::vector<Id>& sortedLeft) const;
  bool insideOneSchema(Id dependency) const;
  // True when some hard dependency has a target that no walk from its left
  // side can reach, whatever the closures give; false when unsure.
  bool someTargetOutOfReach(const std::vector<Id>& hard) const;
  void buildDependencyLists();
  void buildClosureIndex();
  void findImplicationCycles();
  // Indexes the distinct left sides of `walked`, the dependencies that
  // walks decide, so that walks can use what others proved or reached.
  void buildLeftSides(const std::vector<Id>& walked);
  // The left sides, downstream first: a side whose Z may hold another
  // side comes after it.
  std::vector<Id> sidesDownstreamFirst() const;
  // Reaches nodes from `seeds` by the dependencies until every target is
  // reached (or, when `exhaustive`, to the end); reached() then tells.
  // Called again with the same seeds, it goes on from where it stopped.
  void closeOverNodes(const std::vector<Id>& seeds, const std::vector<Id>& targets,
                      bool exhaustive);
  bool reached(Id node) const;
  // Remembers the full closure of one of `seeds`, within the memory budget.
  void remember(const std::vector<Id>& seeds);
  // Grows Z from `left` until it holds every name of `targets`; true if it
  // does. With a `log`, records the steps, and when some target is out of
  // reach grows Z to the fixpoint instead of stopping there.
  // `side` is the left side's index among the walked ones (kNoSide if it
  // has none); a costly walk from it is remembered.
  bool grow(Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
            WalkLog* log = nullptr);
  bool decideGroup(Id side, const std::vector<Id>& members);
  // Takes the walked dependencies, decides those not inside one schema with
  // `decide(side, members)`, downstream first; stops when it returns false.
  template <typename Decide>
  void walkSides(const std::vector<Id>& hard, Decide decide);

  const std::size_t memoAfter_;
  const Decomposition& decomposition_;
  const Dependencies& dependencies_;
  std::size_t dependencyCount_;
  bool sharedNames_;                     // one table for schemas and dependencies
  std::vector<Id> fromDependencies_;     // engine ids of the dependencies' names, if not
  std::unique_ptr<Sides> left_, right_;  // by dependency; built only when needed
  std::unique_ptr<Spans> schemas_;       // names by schema: the decomposition's sets
  std::unique_ptr<Csr> schemasOf_;       // schemas by name, ascending
  std::size_t nameCount_ = 0;
  std::vector<char> proven_;  // by dependency
  std::vector<Id> holder_;    // by dependency: what decideInside() found
  bool insideKnown_ = false;

  // Built only when some dependency is not inside one schema.
  bool closureIndexBuilt_ = false;
  std::vector<Id> node_;  // by name: its class of names that imply each other
  std::size_t nodeCount_ = 0;
  std::unique_ptr<Csr> leftNodes_, rightNodes_;  // by dependency, distinct
  std::unique_ptr<Csr> watchers_;                // dependencies by left node
  std::unique_ptr<Csr> singleLeft_;              // dependencies by their only left name
  std::vector<Id> emptyLeft_;                    // dependencies with no left name
  std::vector<Id> impliedByNothing_;             // names of schemas in the closure of {}

  // The left sides walked from, built only when walks are needed.
  std::unique_ptr<Csr> sides_;                  // names by side, ascending
  std::unique_ptr<Csr> members_;                // dependencies by side
  std::unique_ptr<Csr> sidesOf_;                // sides by name
  std::vector<Id> sideOf_;                      // by dependency, or kNoSide
  std::vector<char> sideReachable_;             // by side: may lie in another's Z
  std::vector<std::unique_ptr<ZMemo>> zMemos_;  // by side
  std::size_t zMemoBytes_ = 0;
  std::size_t walkWork_ = 0, memoWork_ = 0;  // what walks cost, and running them on to remember

  // Scratch state, reset by bumping an epoch instead of clearing.
  std::uint32_t closureEpoch_ = 0, growEpoch_ = 0, targetEpoch_ = 0;
  std::vector<std::uint32_t> reachedAt_, targetAt_;  // by node
  // Where the last closure stopped, to go on from there for the same seeds.
  std::vector<Id> lastSeeds_, sortedSeeds_;
  std::size_t resumeNext_ = 0;
  std::size_t newlyReached_ = 0;  // by the last closure, resumed or not
  Id resumeWatcher_ = 0;
  bool resumable_ = false;
  std::vector<std::uint32_t> reachableAt_;    // by node, stamped with the grow epoch
  std::vector<std::uint32_t> missingAt_;      // by dependency
  std::vector<Id> missing_;                   // by dependency
  std::vector<Id> reached_;                   // nodes, in order, beyond base_
  std::vector<std::uint32_t> processedAt_;    // by node
  const Memo* base_ = nullptr;                // the head start of the last closure
  std::vector<std::unique_ptr<Memo>> memos_;  // by node
  std::size_t memoBytes_ = 0;
  std::size_t targetsLeft_ = 0;
  std::vector<Id> walkZ_, walkQueue_, walkUrgent_, walkSeeds_, walkTargetNodes_, walkLacking_,
      walkTargets_, groupLeft_, groupTargets_;
  std::vector<std::uint32_t> inZAt_, neededAt_, takenAt_;         // by name
  std::vector<std::uint32_t> sideMetAt_;                          // by side
  std::vector<Id> sideMissing_;                                   // by side
  std::vector<std::uint32_t> queuedAt_, fullAt_, holdsTargetAt_;  // by schema
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_PRESERVATION_ENGINE_H_
