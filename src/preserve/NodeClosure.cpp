#include "preserve/NodeClosure.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "base/Bits.h"
#include "base/Epoch.h"
#include "base/StrongComponents.h"

namespace depkeep {

namespace {

constexpr std::uint32_t kUnvisited = std::numeric_limits<std::uint32_t>::max();

}  // namespace

NodeClosure::NodeClosure(const EngineIndex& index) : index_(index) {
  const std::size_t nameCount = index.nameCount();
  const std::size_t dependencyCount = index.dependencyCount();
  {
    IdLists onlyLeftName;  // by dependency: its left name when it has just one
    for (Id d = 0; d < dependencyCount; ++d) {
      if (index.left(d).size() == 1) onlyLeftName.push(*index.left(d).begin());
      onlyLeftName.close();
      if (index.left(d).empty()) emptyLeft_.push_back(d);
    }
    singleLeft_ = onlyLeftName.transpose(nameCount);
  }
  findImplicationCycles();
  width_.assign(nodeCount_, 0);
  for (Id v : node_) ++width_[v];

  reachedAt_.assign(nodeCount_, 0);
  auto distinctNodes = [&](IdSpan names, IdLists& into) {
    const std::uint32_t epoch = next_epoch(epoch_, reachedAt_);
    for (Id a : names) {
      if (reachedAt_[node_[a]] == epoch) continue;
      reachedAt_[node_[a]] = epoch;
      into.push(node_[a]);
    }
    into.close();
  };
  for (Id d = 0; d < dependencyCount; ++d) {
    distinctNodes(index.left(d), leftNodes_);
    distinctNodes(index.right(d), rightNodes_);
  }
  watchers_ = leftNodes_.transpose(nodeCount_);

  targetAt_.assign(nodeCount_, 0);
  processedAt_.assign(nodeCount_, 0);
  memos_.resize(nodeCount_);
  missingAt_.assign(dependencyCount, 0);
  missing_.assign(dependencyCount, 0);

  // Every schema R adds ({}+ & R) to Z whatever Z holds.
  if (!emptyLeft_.empty()) {
    close({}, {}, true);
    for (Id a = 0; a < nameCount; ++a)
      if (reached(node_[a]) && !index.schemasOf(a).empty()) impliedByNothing_.push_back(a);
    // Every closure holds {}+: it is the head start of those that have no
    // other, which reached the right sides of every empty left side anew.
    impliedMemo_ = std::make_unique<Memo>();
    impliedMemo_->bits.assign((nodeCount_ + 63) / 64, 0);
    for (Id v : reached_) set_bit(impliedMemo_->bits, v);
    impliedMemo_->size = reached_.size();
  }
}

NodeClosure::~NodeClosure() = default;

void NodeClosure::findImplicationCycles() {
  // Names joined by single-name left sides (a -> b for A -> ..b..) imply
  // each other when they lie on a cycle, so they have one closure.
  IdLists edges;
  for (Id a = 0; a < index_.nameCount(); ++a) {
    for (Id d : singleLeft_[a])
      for (Id b : index_.right(d)) edges.push(b);
    edges.close();
  }
  nodeCount_ = strong_components(edges, node_);
}

void NodeClosure::close(const std::vector<Id>& seeds, const std::vector<Id>& targets,
                        bool exhaustive) {
  const std::uint32_t targetEpoch = next_epoch(targetEpoch_, targetAt_);
  // Visits of schemas that hold the same part of Z close the same seeds,
  // each for other targets: such a closure goes on where the last stopped.
  sortedSeeds_.assign(seeds.begin(), seeds.end());
  std::sort(sortedSeeds_.begin(), sortedSeeds_.end());
  const bool resume = !exhaustive && resumable_ && sortedSeeds_ == lastSeeds_;
  resumable_ = false;
  std::swap(lastSeeds_, sortedSeeds_);
  std::uint32_t epoch = resume ? epoch_ : next_epoch(epoch_, reachedAt_, missingAt_, processedAt_);
  auto inBase = [&](Id v) { return base_ != nullptr && base_->holds(v); };
  if (!resume) {
    // The largest remembered closure of a seed is reached at once, and
    // closed: only what lies beyond it is left to do.
    base_ = nullptr;
    for (Id s : seeds) {
      const Memo* memo = memos_[s].get();
      if (memo != nullptr && (base_ == nullptr || memo->size > base_->size)) base_ = memo;
    }
    if (base_ == nullptr) base_ = impliedMemo_.get();
    reached_.clear();
    resumeNext_ = 0;
    resumeWatcher_ = kUnvisited;
  }
  distinctTargets_.clear();
  for (Id t : targets) {
    if (targetAt_[t] == targetEpoch) continue;
    targetAt_[t] = targetEpoch;
    distinctTargets_.push_back(t);
  }
  targetsLeft_ = 0;
  for (Id t : distinctTargets_)
    if (!reached(t)) ++targetsLeft_;
  // A remembered closure met on the way, much larger than the head start
  // and than what was reached so far: the closure starts again from it,
  // now or, if it stops first, when it goes on.
  const Memo*& better = better_;
  if (!resume) better = nullptr;
  auto reach = [&](Id v) {
    if (reachedAt_[v] == epoch || inBase(v)) return;
    reachedAt_[v] = epoch;
    reached_.push_back(v);
    if (targetAt_[v] == targetEpoch) --targetsLeft_;
    const Memo* memo = memos_[v].get();
    if (memo != nullptr &&
        memo->size > 2 * ((base_ == nullptr ? 0 : base_->size) + reached_.size()))
      better = memo;
  };
  auto done = [&] { return !exhaustive && targetsLeft_ == 0; };
  auto reachSeeds = [&] {
    for (Id s : seeds) reach(s);
    if (base_ == nullptr)  // a remembered closure holds what {} implies
      for (Id d : emptyLeft_)
        for (Id w : rightNodes_[d]) reach(w);
  };
  if (!resume) reachSeeds();
  std::size_t next = resumeNext_;
  Id at = resumeWatcher_;  // into the watchers of reached_[next], or kUnvisited before them
  std::size_t reachedBefore = resume ? reached_.size() : 0;
  std::size_t lookedAt = 0;
  auto pause = [&] {
    newlyReached_ = reached_.size() - reachedBefore;
    lookedAt_ = lookedAt;
    closeWork_ += newlyReached_;
    resumeNext_ = next;
    resumeWatcher_ = at;
    resumable_ = !exhaustive;
  };
  // What was reached so far is forgotten: its counters did not count the
  // new head start's nodes as there.
  auto restartFrom = [&](const Memo* memo) {
    base_ = memo;
    better = nullptr;
    epoch = next_epoch(epoch_, reachedAt_, missingAt_, processedAt_);
    reached_.clear();
    next = 0;
    at = kUnvisited;
    reachedBefore = 0;
    targetsLeft_ = 0;
    for (Id t : distinctTargets_)
      if (!base_->holds(t)) ++targetsLeft_;
    reachSeeds();
  };
  if (done()) return pause();
  while (better != nullptr) restartFrom(better);
  while (next < reached_.size()) {
    const Id v = reached_[next];
    if (at == kUnvisited) {
      processedAt_[v] = epoch;
      at = watchers_.begin[v];
    }
    if (at == watchers_.begin[v + 1]) {
      ++next;
      at = kUnvisited;
      continue;
    }
    const Id d = watchers_.items[at++];
    ++lookedAt;
    if (missingAt_[d] != epoch) {
      // First met now: count the left nodes not yet processed (and not in
      // the base); each of those decrements it when its turn comes.
      missingAt_[d] = epoch;
      Id missing = 0;
      for (Id u : leftNodes_[d])
        if (processedAt_[u] != epoch && !inBase(u)) ++missing;
      missing_[d] = missing;
    } else {
      --missing_[d];
    }
    if (missing_[d] != 0) continue;
    for (Id w : rightNodes_[d]) reach(w);
    if (done()) return pause();
    while (better != nullptr) restartFrom(better);
    if (done()) return pause();
  }
  pause();
}

void NodeClosure::rankByReach() {
  if (ranked() || !emptyLeft_.empty()) return;
  rank_ = rank_by_reach(
      nodeCount_, leftNodes_.count(), [this](std::size_t v) { return watchers_[v]; },
      [this](std::size_t d) { return rightNodes_[d]; });
}

bool NodeClosure::outOfReach(const std::vector<Id>& seeds, const std::vector<Id>& targets) const {
  if (!ranked() || targets.empty()) return false;
  std::uint32_t lowestTarget = rank_[targets.front()];
  for (Id t : targets) lowestTarget = std::min(lowestTarget, rank_[t]);
  for (Id s : seeds)
    if (rank_[s] >= lowestTarget) return false;
  return true;
}

void NodeClosure::dropPinned(const std::vector<Id>& seeds, std::vector<Id>& targets,
                             std::vector<Id>& names) {
  constexpr std::size_t kFewGivers = 16;
  if (givenNode_.empty()) {
    giversOfNode_ = rightNodes_.transpose(nodeCount_);
    givenNode_.assign(nodeCount_, 0);
    for (Id v = 0; v < nodeCount_; ++v) {
      givenNode_[v] = giversOfNode_[v].size() > 0 ? 1 : 0;
      anyUngiven_ = anyUngiven_ || givenNode_[v] == 0;
    }
    seedAt_.assign(nodeCount_, 0);
  }
  // Where every node is given, nothing is pinned: no work on each visit.
  if (!anyUngiven_) return;
  const std::uint32_t mark = next_epoch(seedEpoch_, seedAt_);
  for (Id s : seeds) seedAt_[s] = mark;
  auto pinned = [&](Id d) {
    const IdSpan left = leftNodes_[d];
    return std::any_of(left.begin(), left.end(),
                       [&](Id u) { return givenNode_[u] == 0 && seedAt_[u] != mark; });
  };
  std::size_t kept = 0;
  for (std::size_t k = 0; k < targets.size(); ++k) {
    const IdSpan givers = giversOfNode_[targets[k]];
    const bool out = seedAt_[targets[k]] != mark && givers.size() <= kFewGivers &&
                     std::all_of(givers.begin(), givers.end(), pinned);
    if (out) continue;
    targets[kept] = targets[k];
    names[kept] = names[k];
    ++kept;
  }
  targets.resize(kept);
  names.resize(kept);
}

void NodeClosure::remember(const std::vector<Id>& seeds) {
  // The seed that the most dependencies wait on is the likeliest to come back.
  Id chosen = kUnvisited;
  for (Id s : seeds)
    if (memos_[s] == nullptr &&
        (chosen == kUnvisited || watchers_[s].size() > watchers_[chosen].size()))
      chosen = s;
  if (chosen != kUnvisited) rememberNode(chosen);
}

void NodeClosure::rememberWidest() {
  // Closures that reach a large cycle of implications walk through what it
  // implies each time; remembered, it is a head start that they meet. The
  // runs that remember such nodes cost at most a quarter of all closures,
  // and one pass.
  if (memoWork_ > closeWork_ / 4 + nodeCount_ + leftNodes_.count()) return;
  Id chosen = kUnvisited;
  for (std::size_t k = reached_.size() - newlyReached_; k < reached_.size(); ++k)
    if (chosen == kUnvisited || width_[reached_[k]] > width_[chosen]) chosen = reached_[k];
  if (chosen == kUnvisited || width_[chosen] < 2 || memos_[chosen] != nullptr) return;
  const std::size_t before = closeWork_;
  rememberNode(chosen);
  memoWork_ += closeWork_ - before;
}

void NodeClosure::rememberNode(Id v) {
  const std::size_t bytes = (nodeCount_ + 63) / 64 * sizeof(std::uint64_t);
  if (memoBytes_ + bytes > kMemoBudget) return;
  close({v}, {}, true);
  auto memo = std::make_unique<Memo>();
  memo->bits.assign((nodeCount_ + 63) / 64, 0);
  for (Id u : reached_) set_bit(memo->bits, u);
  if (base_ != nullptr)
    for (std::size_t w = 0; w < memo->bits.size(); ++w) memo->bits[w] |= base_->bits[w];
  for (std::uint64_t word : memo->bits)
    memo->size += static_cast<std::size_t>(__builtin_popcountll(word));
  memoBytes_ += bytes;
  memos_[v] = std::move(memo);
}

}  // namespace depkeep
