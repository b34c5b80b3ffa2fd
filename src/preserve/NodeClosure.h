#ifndef DEPKEEP_PRESERVE_NODE_CLOSURE_H_
#define DEPKEEP_PRESERVE_NODE_CLOSURE_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Bits.h"
#include "preserve/EngineIndex.h"

namespace depkeep {

// Closures under all the dependencies, over nodes: names that imply one
// another (cycles of single-name left sides) share one node, so one closure
// serves them all. Each closure runs with a counter a dependency and stops
// as soon as its targets are reached; asked again for the same seeds, it
// goes on from where it stopped. The full closure of a node that proved
// costly to close is remembered as a head start, and so is that of a node
// standing for a large cycle that costly closures run into; a closure that
// meets a remembered closure much larger than what it has starts again
// from it, so closures that all run into one giant cycle walk what it
// implies once.
class NodeClosure {
 public:
  using Id = EngineIndex::Id;
  // The closure of one node, as a bit a node.
  struct Memo {
    std::vector<std::uint64_t> bits;
    std::size_t size = 0;
    bool holds(Id node) const { return has_bit(bits, node); }
  };

  // `index` must outlive this.
  explicit NodeClosure(const EngineIndex& index);
  ~NodeClosure();

  // The node of a name, and how many there are.
  Id node(Id name) const { return node_[name]; }
  const std::vector<Id>& nodes() const { return node_; }
  std::size_t nodeCount() const { return nodeCount_; }
  // The dependencies whose only left name is `name`.
  IdSpan singleLeft(Id name) const { return singleLeft_[name]; }
  // The names of schemas that the empty set implies.
  const std::vector<Id>& impliedByNothing() const { return impliedByNothing_; }

  // Reaches nodes from `seeds` by the dependencies until every target is
  // reached (or, when `exhaustive`, to the end); reached() then tells.
  // Called again with the same seeds, it goes on from where it stopped.
  void close(const std::vector<Id>& seeds, const std::vector<Id>& targets, bool exhaustive);
  bool reached(Id node) const {
    return reachedAt_[node] == epoch_ || (base_ != nullptr && base_->holds(node));
  }
  // The nodes that the last closure reached beyond its head start, in
  // order; the head start (null when none); how many nodes the last call
  // reached, resumed or not, and how many dependencies it looked at (a
  // node that stands for a large cycle is one node, but has the
  // dependencies of all its names); how many targets it left unreached
  // (none unless it ran to the end).
  const std::vector<Id>& reachedNodes() const { return reached_; }
  const Memo* base() const { return base_; }
  std::size_t newlyReached() const { return newlyReached_; }
  std::size_t newlyLookedAt() const { return lookedAt_; }
  std::size_t targetsLeft() const { return targetsLeft_; }
  // Removes from `targets`, and from the same places of `names`, the nodes
  // that no closure of `seeds` reaches: not seeds, and every dependency
  // giving one (if any) has a left node that no dependency gives and
  // `seeds` lacks (such a node is reached only as a seed). A target with
  // more than a few givers stays.
  // Costs the givers looked at, not a closure.
  void dropPinned(const std::vector<Id>& seeds, std::vector<Id>& targets, std::vector<Id>& names);
  // Remembers the full closure of one of `seeds`, within the memory budget.
  void remember(const std::vector<Id>& seeds);
  // Remembers the full closure of the node that stands for the most names
  // (two or more) among those the last call reached beyond its head start,
  // while such runs have cost at most a quarter of all closures.
  void rememberWidest();

  // Ranks the nodes so that a node ranks above every node it might reach,
  // counting a dependency as firing on any one of its left nodes; costs
  // about one pass over the dependencies. Without a rank (before this, or
  // when some dependency has an empty left side) outOfReach() is false.
  void rankByReach();
  bool ranked() const { return !rank_.empty(); }
  // True when no closure of `seeds` can reach any of `targets`: every
  // seed ranks below every target.
  bool outOfReach(const std::vector<Id>& seeds, const std::vector<Id>& targets) const;

 private:
  static constexpr std::size_t kMemoBudget = std::size_t{64} << 20;  // bytes

  void findImplicationCycles();
  void rememberNode(Id v);

  const EngineIndex& index_;
  std::vector<Id> node_;  // by name: its class of names that imply each other
  std::size_t nodeCount_ = 0;
  std::vector<Id> width_;           // by node: how many names it stands for
  IdLists leftNodes_, rightNodes_;  // by dependency, distinct
  IdLists watchers_;                // dependencies by left node
  IdLists singleLeft_;              // dependencies by their only left name
  std::vector<Id> emptyLeft_;       // dependencies with no left name
  std::vector<Id> impliedByNothing_;
  // For dropPinned(), once first needed: dependencies by right node, and
  // by node whether any dependency gives it; seeds stamped by call.
  IdLists giversOfNode_;
  std::vector<char> givenNode_;
  bool anyUngiven_ = false;
  std::vector<std::uint32_t> seedAt_;
  std::uint32_t seedEpoch_ = 0;

  // Scratch state, reset by bumping an epoch instead of clearing.
  std::uint32_t epoch_ = 0, targetEpoch_ = 0;
  std::vector<std::uint32_t> reachedAt_, targetAt_, processedAt_;  // by node
  std::vector<std::uint32_t> missingAt_;                           // by dependency
  std::vector<Id> missing_;                                        // by dependency
  std::vector<Id> reached_;                                        // nodes, in order, beyond base_
  std::vector<Id> distinctTargets_;                                // of the last closure
  // Where the last closure stopped, to go on from there for the same seeds.
  std::vector<Id> lastSeeds_, sortedSeeds_;
  std::size_t resumeNext_ = 0;
  std::size_t newlyReached_ = 0;
  std::size_t lookedAt_ = 0;
  Id resumeWatcher_ = 0;
  bool resumable_ = false;
  std::size_t targetsLeft_ = 0;
  std::vector<std::uint32_t> rank_;           // by node, once ranked
  const Memo* base_ = nullptr;                // the head start of the last closure
  const Memo* better_ = nullptr;              // a larger one it met, to start again from
  std::vector<std::unique_ptr<Memo>> memos_;  // by node
  std::unique_ptr<Memo> impliedMemo_;         // {}+, where some left side is empty
  std::size_t memoBytes_ = 0;
  std::size_t closeWork_ = 0;  // nodes reached by all closures
  std::size_t memoWork_ = 0;   // of those, by the runs of rememberWidest
};

}  // namespace depkeep

#endif  // DEPKEEP_PRESERVE_NODE_CLOSURE_H_
