#ifndef DEPKEEP_PRESERVE_PRESERVATION_ENGINE_H_
#define DEPKEEP_PRESERVE_PRESERVATION_ENGINE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "preserve/Proof.h"

namespace depkeep {

class Decomposition;
class Dependencies;
class EngineIndex;
class InsideOneSchema;
class NodeClosure;
class ZWalker;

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
// The parts: EngineIndex (the problem in engine ids), InsideOneSchema (the
// verdicts found when the engine is built), NodeClosure (closures over
// nodes, with their memos), ZWalker and LeftSides (the walks that grow Z).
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
  // Builds the closure and the walker, once: only when some dependency is
  // not inside one schema.
  void prepareWalks();
  // Indexes the left sides of `hard`, the dependencies not inside one
  // schema, and decides them with `decide(side, members)`, downstream
  // first; stops when it returns false.
  template <typename Decide>
  void walkSides(const std::vector<Id>& hard, Decide decide);

  const std::size_t memoAfter_;
  const std::unique_ptr<const EngineIndex> index_;
  const std::unique_ptr<const InsideOneSchema> inside_;
  std::unique_ptr<NodeClosure> closure_;
  std::unique_ptr<ZWalker> walker_;
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_PRESERVATION_ENGINE_H_
