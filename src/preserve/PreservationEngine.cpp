#include "preserve/PreservationEngine.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <thread>

#include "base/AdbException.h"
#include "base/Epoch.h"
#include "base/HugePages.h"
#include "preserve/DerivationBuilder.h"
#include "problem/AttributeSet.h"
#include "problem/Decomposition.h"
#include "problem/Dependencies.h"

namespace depkeep {

// Lists of ids stored one after another: list i is items[begin[i]] up to
// items[begin[i + 1]].
struct PreservationEngine::Csr {
  using Range = IdSpan;

  std::vector<Id> begin{0};
  std::vector<Id> items;

  std::size_t size() const { return begin.size() - 1; }
  Range operator[](std::size_t i) const {
    return {items.data() + begin[i], items.data() + begin[i + 1]};
  }
  void push(Id item) { items.push_back(item); }
  void close() {
    if (items.size() >= std::numeric_limits<Id>::max())
      throw AdbException("PreservationEngine: problem too large");
    begin.push_back(static_cast<Id>(items.size()));
  }
  // The lists by item: list x holds, in ascending order, every i whose
  // list holds x.
  Csr transpose(std::size_t itemCount) const { return transposeOf(*this, itemCount); }
  template <typename Lists>
  static Csr transposeOf(const Lists& lists, std::size_t itemCount) {
    Csr result;
    reserve_advised(result.begin, itemCount + 1);
    result.begin.assign(itemCount + 1, 0);
    for (std::size_t i = 0; i < lists.size(); ++i)
      for (Id x : lists[i]) ++result.begin[x + 1];
    for (std::size_t x = 0; x < itemCount; ++x) result.begin[x + 1] += result.begin[x];
    reserve_advised(result.items, result.begin.back());
    result.items.resize(result.begin.back());
    std::vector<Id> fill(result.begin.begin(), result.begin.end() - 1);
    for (std::size_t i = 0; i < lists.size(); ++i)
      for (Id x : lists[i]) result.items[fill[x]++] = static_cast<Id>(i);
    return result;
  }
};

// Lists that the inputs already hold, seen through their spans.
struct PreservationEngine::Spans {
  std::vector<IdSpan> lists;
  std::size_t size() const { return lists.size(); }
  IdSpan operator[](std::size_t i) const { return lists[i]; }
};

// One side of every dependency. When the dependencies share the schemas'
// table their ids are engine ids, and the side is read where they keep it;
// otherwise it is a translated copy.
struct PreservationEngine::Sides {
  const Dependencies* shared = nullptr;
  bool isLeft = true;
  Csr copy;

  IdSpan operator[](std::size_t d) const {
    if (shared == nullptr) return copy[d];
    const int index = static_cast<int>(d);
    return isLeft ? shared->leftIds(index) : shared->rightIds(index);
  }
};

namespace {

constexpr std::uint32_t kUnvisited = std::numeric_limits<std::uint32_t>::max();

// The strongly connected components of a graph given as lists of edges by
// vertex (vertex v's edges are items[begin[v]] up to items[begin[v + 1]]):
// the component of each vertex, numbered as they complete, so that what a
// component reaches has a smaller number. Returns their count. Tarjan's
// algorithm, without recursion: a path may run through every vertex.
std::size_t strong_components(const std::vector<std::uint32_t>& begin,
                              const std::vector<std::uint32_t>& items,
                              std::vector<std::uint32_t>& component) {
  using Id = std::uint32_t;
  const std::size_t count = begin.size() - 1;
  component.assign(count, 0);
  std::size_t components = 0;
  std::vector<Id> order(count, kUnvisited), low(count);
  std::vector<char> onStack(count, 0);
  std::vector<Id> stack;
  std::vector<std::pair<Id, Id>> calls;  // a vertex and its next edge
  Id counter = 0;
  auto enter = [&](Id v) {
    order[v] = low[v] = counter++;
    stack.push_back(v);
    onStack[v] = 1;
    calls.emplace_back(v, begin[v]);
  };
  for (Id root = 0; root < count; ++root) {
    if (order[root] != kUnvisited) continue;
    enter(root);
    while (!calls.empty()) {
      const Id v = calls.back().first;
      if (calls.back().second < begin[v + 1]) {
        const Id w = items[calls.back().second++];
        if (order[w] == kUnvisited) {
          enter(w);
        } else if (onStack[w]) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      calls.pop_back();
      if (low[v] == order[v]) {
        Id member;
        do {
          member = stack.back();
          stack.pop_back();
          onStack[member] = 0;
          component[member] = static_cast<Id>(components);
        } while (member != v);
        ++components;
      }
      if (!calls.empty()) low[calls.back().first] = std::min(low[calls.back().first], low[v]);
    }
  }
  return components;
}

}  // namespace

PreservationEngine::PreservationEngine(const Decomposition& decomposition,
                                       const Dependencies& dependencies, std::size_t memoAfter)
    : memoAfter_(memoAfter),
      decomposition_(decomposition),
      dependencies_(dependencies),
      dependencyCount_(static_cast<std::size_t>(dependencies.count())),
      sharedNames_(decomposition.table() == dependencies.table()),
      schemas_(std::make_unique<Spans>()),
      schemasOf_(std::make_unique<Csr>()) {
  buildNames();
  buildSchemaIndex();
  findInsideOneSchema();
}

PreservationEngine::~PreservationEngine() = default;

void PreservationEngine::buildNames() {
  // Engine ids are the decomposition's ids, then the names that only the
  // dependencies know.
  const NameTable& schemaNames = *decomposition_.table();
  const NameTable& dependencyNames = *dependencies_.table();
  nameCount_ = schemaNames.size();
  if (!sharedNames_) {
    fromDependencies_.resize(dependencyNames.size());
    for (Id id = 0; id < dependencyNames.size(); ++id) {
      const Id found = schemaNames.find(dependencyNames.name(id));
      fromDependencies_[id] = found != NameTable::kNoName ? found : static_cast<Id>(nameCount_++);
    }
  }
  schemas_->lists.reserve(static_cast<std::size_t>(decomposition_.count()));
  for (int j = 0; j < decomposition_.count(); ++j) schemas_->lists.push_back(decomposition_.ids(j));
}

PreservationEngine::Id PreservationEngine::engineId(NameId dependencyId) const {
  return sharedNames_ ? dependencyId : fromDependencies_[dependencyId];
}

void PreservationEngine::buildSchemaIndex() {
  std::size_t memberships = 0;
  for (std::size_t j = 0; j < schemas_->size(); ++j) memberships += (*schemas_)[j].size();
  if (memberships >= std::numeric_limits<Id>::max())
    throw AdbException("PreservationEngine: problem too large");
  *schemasOf_ = Csr::transposeOf(*schemas_, nameCount_);
  proven_.assign(dependencyCount_, 0);
  holder_.assign(dependencyCount_, kNoSchema);
}

void PreservationEngine::prefetchFor(Id dependency, int step) const {
  // Once every answer is known, there is nothing left to prefetch.
  if (insideKnown_ || dependency >= dependencyCount_) return;
  const int d = static_cast<int>(dependency);
  for (const IdSpan side : {dependencies_.leftIds(d), dependencies_.rightIds(d)}) {
    if (step == 0) {
      __builtin_prefetch(side.begin());
      continue;
    }
    for (NameId id : side) {
      const Id a = engineId(id);
      if (step == 1) {
        __builtin_prefetch(&schemasOf_->begin[a]);
      } else {
        // The list may be empty, even at the very end of the items.
        __builtin_prefetch(schemasOf_->items.data() + schemasOf_->begin[a]);
      }
    }
  }
}

bool PreservationEngine::insideOneSchema(Id dependency) const {
  return holder_[dependency] != kNoSchema;
}

void PreservationEngine::findInsideOneSchema() {
  // Each answer depends on its dependency alone, so two threads may share
  // the work; that pays only when there is much of it.
  constexpr Id kWorthAThread = Id{1} << 16;
  const auto count = static_cast<Id>(dependencyCount_);
  if (count < kWorthAThread) {
    decideInside(0, count);
  } else {
    const Id half = count / 2;
    std::exception_ptr failure;
    std::thread helper([&] {
      try {
        decideInside(half, count);
      } catch (...) {
        failure = std::current_exception();
      }
    });
    try {
      decideInside(0, half);
    } catch (...) {
      helper.join();
      throw;
    }
    helper.join();
    if (failure) std::rethrow_exception(failure);
  }
  insideKnown_ = true;
}

void PreservationEngine::decideInside(Id from, Id to) {
  std::vector<Id> together, sortedLeft;
  for (Id d = from; d < to; ++d) {
    prefetchFor(d + 24, 0);
    prefetchFor(d + 16, 1);
    prefetchFor(d + 8, 2);
    holder_[d] = decideInside(d, together, sortedLeft);
  }
}

PreservationEngine::Id PreservationEngine::decideInside(Id dependency, std::vector<Id>& together,
                                                        std::vector<Id>& sortedLeft) const {
  // The names the schema must hold: the left side and what the right side
  // adds. A side's names are distinct, and so are their engine ids.
  const int d = static_cast<int>(dependency);
  together.clear();
  for (NameId id : dependencies_.leftIds(d)) together.push_back(engineId(id));
  const std::size_t leftSize = together.size();
  constexpr std::size_t kScanned = 16;  // up to this many left names, a scan is cheaper
  if (leftSize > kScanned) {
    sortedLeft.assign(together.begin(), together.end());
    std::sort(sortedLeft.begin(), sortedLeft.end());
  }
  auto inLeft = [&](Id a) {
    if (leftSize > kScanned) return std::binary_search(sortedLeft.begin(), sortedLeft.end(), a);
    const auto leftEnd = together.begin() + static_cast<std::ptrdiff_t>(leftSize);
    return std::find(together.begin(), leftEnd, a) != leftEnd;
  };
  for (NameId id : dependencies_.rightIds(d)) {
    const Id a = engineId(id);
    if (!inLeft(a)) together.push_back(a);
  }
  if (together.size() == leftSize) return kTrivially;  // the right side adds nothing
  const Id rarest = *std::min_element(together.begin(), together.end(), [&](Id a, Id b) {
    return (*schemasOf_)[a].size() < (*schemasOf_)[b].size();
  });
  auto holds = [](IdSpan holders, Id schema) {
    // Most names lie in a few schemas: a scan beats a search there.
    constexpr std::size_t kScanned = 16;
    if (holders.size() > kScanned)
      return std::binary_search(holders.begin(), holders.end(), schema);
    return std::find(holders.begin(), holders.end(), schema) != holders.end();
  };
  for (Id schema : (*schemasOf_)[rarest]) {
    const bool holdsAll = std::all_of(together.begin(), together.end(), [&](Id a) {
      return a == rarest || holds((*schemasOf_)[a], schema);
    });
    if (holdsAll) return schema;
  }
  return kNoSchema;
}

bool PreservationEngine::someTargetOutOfReach(const std::vector<Id>& hard) const {
  // Z gains names only through schemas that it meets (or through what the
  // empty set implies, which this test leaves to the walks). Schemas that
  // share a name form one group, so Z never leaves X and the groups that X
  // meets: a target outside them is never reached.
  for (int d = 0; d < static_cast<int>(dependencyCount_); ++d)
    if (dependencies_.leftIds(d).empty()) return false;
  std::vector<Id> group(schemas_->size());
  for (Id s = 0; s < group.size(); ++s) group[s] = s;
  auto find = [&](Id s) {
    while (group[s] != s) s = group[s] = group[group[s]];
    return s;
  };
  for (Id a = 0; a < nameCount_; ++a) {
    const IdSpan holders = (*schemasOf_)[a];
    for (Id s : holders) {
      const Id from = find(s), to = find(*holders.begin());
      group[std::max(from, to)] = std::min(from, to);
    }
  }
  auto groupOf = [&](Id a) {
    const IdSpan holders = (*schemasOf_)[a];
    return holders.empty() ? kUnvisited : find(*holders.begin());
  };
  std::vector<Id> met;  // the groups that X meets
  for (Id d : hard) {
    met.clear();
    const IdSpan left = dependencies_.leftIds(static_cast<int>(d));
    for (NameId id : left) met.push_back(groupOf(engineId(id)));
    for (NameId id : dependencies_.rightIds(static_cast<int>(d))) {
      if (std::find(left.begin(), left.end(), id) != left.end()) continue;
      const Id target = groupOf(engineId(id));
      if (target == kUnvisited || std::find(met.begin(), met.end(), target) == met.end())
        return true;
    }
  }
  return false;
}

void PreservationEngine::buildDependencyLists() {
  left_ = std::make_unique<Sides>();
  right_ = std::make_unique<Sides>();
  right_->isLeft = false;
  if (sharedNames_) {
    left_->shared = right_->shared = &dependencies_;
    return;
  }
  left_->copy.begin.reserve(dependencyCount_ + 1);
  right_->copy.begin.reserve(dependencyCount_ + 1);
  for (Id d = 0; d < dependencyCount_; ++d) {
    for (NameId id : dependencies_.leftIds(static_cast<int>(d))) left_->copy.push(engineId(id));
    left_->copy.close();
    for (NameId id : dependencies_.rightIds(static_cast<int>(d))) right_->copy.push(engineId(id));
    right_->copy.close();
  }
}

void PreservationEngine::findImplicationCycles() {
  // Names joined by single-name left sides (a -> b for A -> ..b..) imply
  // each other when they lie on a cycle, so they have one closure.
  Csr edges;
  for (Id a = 0; a < nameCount_; ++a) {
    for (Id d : (*singleLeft_)[a])
      for (Id b : (*right_)[d]) edges.push(b);
    edges.close();
  }
  nodeCount_ = strong_components(edges.begin, edges.items, node_);
}

void PreservationEngine::buildClosureIndex() {
  if (closureIndexBuilt_) return;
  closureIndexBuilt_ = true;
  buildDependencyLists();
  inZAt_.assign(nameCount_, 0);
  neededAt_.assign(nameCount_, 0);
  takenAt_.assign(nameCount_, 0);
  singleLeft_ = std::make_unique<Csr>();
  {
    Csr onlyLeftName;  // by dependency: its left name when it has just one
    for (Id d = 0; d < dependencyCount_; ++d) {
      if ((*left_)[d].size() == 1) onlyLeftName.push(*(*left_)[d].begin());
      onlyLeftName.close();
      if ((*left_)[d].empty()) emptyLeft_.push_back(d);
    }
    *singleLeft_ = onlyLeftName.transpose(nameCount_);
  }
  findImplicationCycles();

  leftNodes_ = std::make_unique<Csr>();
  rightNodes_ = std::make_unique<Csr>();
  reachedAt_.assign(nodeCount_, 0);
  auto distinctNodes = [&](Csr::Range names, Csr& into) {
    const std::uint32_t epoch = next_epoch(closureEpoch_, reachedAt_);
    for (Id a : names) {
      if (reachedAt_[node_[a]] == epoch) continue;
      reachedAt_[node_[a]] = epoch;
      into.push(node_[a]);
    }
    into.close();
  };
  for (Id d = 0; d < dependencyCount_; ++d) {
    distinctNodes((*left_)[d], *leftNodes_);
    distinctNodes((*right_)[d], *rightNodes_);
  }
  watchers_ = std::make_unique<Csr>(leftNodes_->transpose(nodeCount_));

  targetAt_.assign(nodeCount_, 0);
  processedAt_.assign(nodeCount_, 0);
  reachableAt_.assign(nodeCount_, 0);
  memos_.resize(nodeCount_);
  missingAt_.assign(dependencyCount_, 0);
  missing_.assign(dependencyCount_, 0);
  queuedAt_.assign(schemas_->size(), 0);
  fullAt_.assign(schemas_->size(), 0);
  holdsTargetAt_.assign(schemas_->size(), 0);

  // Every schema R adds ({}+ & R) to Z whatever Z holds.
  if (!emptyLeft_.empty()) {
    closeOverNodes({}, {}, true);
    for (Id a = 0; a < nameCount_; ++a)
      if (reached(node_[a]) && !(*schemasOf_)[a].empty()) impliedByNothing_.push_back(a);
  }
}

bool PreservationEngine::reached(Id node) const {
  return reachedAt_[node] == closureEpoch_ || (base_ != nullptr && base_->holds(node));
}

void PreservationEngine::closeOverNodes(const std::vector<Id>& seeds,
                                        const std::vector<Id>& targets, bool exhaustive) {
  const std::uint32_t targetEpoch = next_epoch(targetEpoch_, targetAt_);
  // Visits of schemas that hold the same part of Z close the same seeds,
  // each for other targets: such a closure goes on where the last stopped.
  sortedSeeds_.assign(seeds.begin(), seeds.end());
  std::sort(sortedSeeds_.begin(), sortedSeeds_.end());
  const bool resume = !exhaustive && resumable_ && sortedSeeds_ == lastSeeds_;
  resumable_ = false;
  std::swap(lastSeeds_, sortedSeeds_);
  const std::uint32_t epoch =
      resume ? closureEpoch_ : next_epoch(closureEpoch_, reachedAt_, missingAt_, processedAt_);
  auto inBase = [&](Id v) { return base_ != nullptr && base_->holds(v); };
  if (!resume) {
    // The largest remembered closure of a seed is reached at once, and
    // closed: only what lies beyond it is left to do.
    base_ = nullptr;
    for (Id s : seeds) {
      const Memo* memo = memos_[s].get();
      if (memo != nullptr && (base_ == nullptr || memo->size > base_->size)) base_ = memo;
    }
    reached_.clear();
    resumeNext_ = 0;
    resumeWatcher_ = kUnvisited;
  }
  targetsLeft_ = 0;
  for (Id t : targets) {
    if (targetAt_[t] == targetEpoch) continue;
    targetAt_[t] = targetEpoch;
    if (!reached(t)) ++targetsLeft_;
  }
  auto reach = [&](Id v) {
    if (reachedAt_[v] == epoch || inBase(v)) return;
    reachedAt_[v] = epoch;
    reached_.push_back(v);
    if (targetAt_[v] == targetEpoch) --targetsLeft_;
  };
  auto done = [&] { return !exhaustive && targetsLeft_ == 0; };
  if (!resume) {
    for (Id s : seeds) reach(s);
    if (base_ == nullptr)  // a remembered closure holds what {} implies
      for (Id d : emptyLeft_)
        for (Id w : (*rightNodes_)[d]) reach(w);
  }
  std::size_t next = resumeNext_;
  Id at = resumeWatcher_;  // into the watchers of reached_[next], or kUnvisited before them
  const std::size_t reachedBefore = resume ? reached_.size() : 0;
  auto pause = [&] {
    newlyReached_ = reached_.size() - reachedBefore;
    resumeNext_ = next;
    resumeWatcher_ = at;
    resumable_ = !exhaustive;
  };
  if (done()) return pause();
  for (; next < reached_.size(); ++next, at = kUnvisited) {
    const Id v = reached_[next];
    if (at == kUnvisited) {
      processedAt_[v] = epoch;
      at = watchers_->begin[v];
    }
    while (at < watchers_->begin[v + 1]) {
      const Id d = watchers_->items[at++];
      if (missingAt_[d] != epoch) {
        // First met now: count the left nodes not yet processed (and not in
        // the base); each of those decrements it when its turn comes.
        missingAt_[d] = epoch;
        Id missing = 0;
        for (Id u : (*leftNodes_)[d])
          if (processedAt_[u] != epoch && !inBase(u)) ++missing;
        missing_[d] = missing;
      } else {
        --missing_[d];
      }
      if (missing_[d] != 0) continue;
      for (Id w : (*rightNodes_)[d]) reach(w);
      if (done()) return pause();
    }
  }
  pause();
}

void PreservationEngine::remember(const std::vector<Id>& seeds) {
  // The seed that the most dependencies wait on is the likeliest to come back.
  Id chosen = kUnvisited;
  for (Id s : seeds)
    if (memos_[s] == nullptr &&
        (chosen == kUnvisited || (*watchers_)[s].size() > (*watchers_)[chosen].size()))
      chosen = s;
  const std::size_t bytes = (nodeCount_ + 63) / 64 * sizeof(std::uint64_t);
  if (chosen == kUnvisited || memoBytes_ + bytes > kMemoBudget) return;
  closeOverNodes({chosen}, {}, true);
  auto memo = std::make_unique<Memo>();
  memo->bits.assign((nodeCount_ + 63) / 64, 0);
  for (Id v : reached_) memo->bits[v / 64] |= std::uint64_t{1} << (v % 64);
  if (base_ != nullptr)
    for (std::size_t w = 0; w < memo->bits.size(); ++w) memo->bits[w] |= base_->bits[w];
  for (std::uint64_t word : memo->bits)
    memo->size += static_cast<std::size_t>(__builtin_popcountll(word));
  memoBytes_ += bytes;
  memos_[chosen] = std::move(memo);
}

bool PreservationEngine::grow(Id side, const std::vector<Id>& left, const std::vector<Id>& targets,
                              WalkLog* log) {
  const std::uint32_t epoch = next_epoch(growEpoch_, inZAt_, neededAt_, takenAt_, queuedAt_,
                                         fullAt_, holdsTargetAt_, reachableAt_, sideMetAt_);
  std::vector<Id>& distinctTargets = walkTargets_;
  distinctTargets.clear();
  for (Id t : targets) {
    if (neededAt_[t] == epoch) continue;
    neededAt_[t] = epoch;
    distinctTargets.push_back(t);
  }
  std::size_t remaining = distinctTargets.size();
  // Without a log, the walk ends as soon as one target proves out of reach.
  // With one, each target is settled, and once one is out of reach the walk
  // runs on to the fixpoint, which is the certificate of what is lost.
  bool lostOne = false;
  auto lose = [&](Id t) {
    if (log == nullptr) return false;
    if (neededAt_[t] == epoch) {
      neededAt_[t] = 0;
      --remaining;
    }
    lostOne = true;
    return true;
  };
  // Scratch lists, kept from walk to walk for their storage.
  std::vector<Id>& z = walkZ_;  // in the order the names joined
  std::vector<Id>& queue = walkQueue_;
  std::vector<Id>& urgent = walkUrgent_;
  std::vector<Id>& seeds = walkSeeds_;
  std::vector<Id>& targetNodes = walkTargetNodes_;
  std::vector<Id>& lacking = walkLacking_;
  z.clear();
  queue.clear();
  urgent.clear();
  std::size_t work = 0;  // what the walk cost, to tell whether its Z is worth remembering
  // Without a log, the first remembered Z that applies becomes part of Z
  // without its names being copied: the base.
  const ZMemo* base = nullptr;
  auto inZ = [&](Id a) { return inZAt_[a] == epoch || (base != nullptr && base->holds(a)); };
  auto addToZ = [&](Id a) {
    if (inZ(a)) return;
    inZAt_[a] = epoch;
    z.push_back(a);
    if (neededAt_[a] == epoch) --remaining;
    if (log != nullptr) log->join(a);
  };
  if (log != nullptr) log->restart();
  for (Id a : left) addToZ(a);
  const std::size_t leftCount = z.size();
  for (Id a : impliedByNothing_) {
    if (log != nullptr) log->begin(ProofStep::Kind::kSchema, *(*schemasOf_)[a].begin());
    addToZ(a);
    if (log != nullptr) log->end();
  }
  // Z only gains names of schemas.
  for (Id t : targets)
    if (inZAt_[t] != epoch && (*schemasOf_)[t].empty() && !lose(t)) return false;

  // Z never leaves X+, the closure of the left side. Computing it costs a
  // full closure, so it waits until the visits' closures that ran to
  // exhaustion have cost as much; from then on a target outside it is
  // lost at once, and visits look only for names inside it.
  bool boundKnown = false;
  std::size_t exhaustedWork = 0;
  auto inBound = [&](Id a) { return !boundKnown || reachableAt_[node_[a]] == epoch; };
  auto learnBound = [&] {
    boundKnown = true;
    seeds.clear();
    for (Id a : left) seeds.push_back(node_[a]);
    closeOverNodes(seeds, {}, true);
    for (Id v : reached_) reachableAt_[v] = epoch;
    if (base_ != nullptr)
      for (Id v = 0; v < nodeCount_; ++v)
        if (base_->holds(v)) reachableAt_[v] = epoch;
    bool allInBound = true;
    for (Id t : targets)
      if (!inBound(t) && !lose(t)) allInBound = false;
    return allInBound;
  };

  auto enqueue = [&](Id s) {
    if (queuedAt_[s] == epoch || fullAt_[s] == epoch) return;
    queuedAt_[s] = epoch;
    (holdsTargetAt_[s] == epoch ? urgent : queue).push_back(s);
  };
  // Takes in Z(h), the remembered Z of another left side h that Z now holds:
  // it lies in the fixpoint, and no schema adds to it alone, so its names
  // need no visits of their own. Only the schemas of names the memo lacks,
  // already visited, may now give more.
  auto takeIn = [&](const ZMemo& memo) {
    for (Id a : z)
      if (takenAt_[a] == epoch && !memo.holds(a))
        for (Id s : (*schemasOf_)[a]) enqueue(s);
    work += memo.names.size() + memo.bits.size();
    if (log == nullptr && base == nullptr) {
      base = &memo;
      for (Id t : distinctTargets)
        if (inZAt_[t] != epoch && base->holds(t)) --remaining;
      return;
    }
    if (base != nullptr)
      for (std::size_t w = 0; w < base->bits.size(); ++w)
        for (std::uint64_t word = base->bits[w] & ~memo.bits[w]; word != 0; word &= word - 1)
          for (Id s : (*schemasOf_)[w * 64 + static_cast<unsigned>(__builtin_ctzll(word))])
            enqueue(s);
    auto take = [&](Id a) {
      if (inZ(a)) return;
      addToZ(a);
      takenAt_[a] = epoch;
    };
    if (log == nullptr) {
      for (std::size_t w = 0; w < memo.bits.size(); ++w)
        for (std::uint64_t word = memo.bits[w]; word != 0; word &= word - 1)
          take(static_cast<Id>(w * 64 + static_cast<unsigned>(__builtin_ctzll(word))));
      return;
    }
    // A logged walk replays the steps that reached it, each still valid on
    // the larger Z.
    Id from = 0;
    for (std::size_t k = 0; k < memo.steps.size(); ++k) {
      log->begin(memo.steps[k].first, memo.steps[k].second);
      for (; from < memo.stepEnds[k]; ++from) take(memo.names[from]);
      log->end();
    }
  };
  // Z holds left side h: what was remembered or proven from h applies. True
  // when that settles every target (only without a log, and only while the
  // walk still has targets to reach).
  const std::size_t memoBytes = (nameCount_ + 63) / 64 * sizeof(std::uint64_t);
  auto worthRemembering = [&] {
    return side != kNoSide && work >= memoAfter_ && sideReachable_[side] &&
           zMemos_[side] == nullptr && zMemoBytes_ + memoBytes <= kMemoBudget;
  };
  auto takeSide = [&](Id h, bool toFixpoint) {
    const ZMemo* memo = zMemos_[h].get();
    if (memo != nullptr && (log == nullptr || memo->logged)) {
      if (log == nullptr && !toFixpoint && !worthRemembering()) {
        std::size_t held = 0;
        for (Id t : distinctTargets)
          if (!inZ(t) && memo->holds(t)) ++held;
        if (held == remaining) return true;
      }
      takeIn(*memo);
      return false;
    }
    // Single-name left sides apply their proven dependencies as names join.
    for (Id d : (*members_)[h]) {
      if (!proven_[d] || (*left_)[d].size() == 1) continue;
      work += (*right_)[d].size();
      if (log != nullptr) log->begin(ProofStep::Kind::kDependency, d);
      for (Id b : (*right_)[d]) addToZ(b);
      if (log != nullptr) log->end();
    }
    return false;
  };

  // A target joins Z only through a schema that holds it, so such schemas
  // are visited first, as soon as Z meets them.
  for (Id t : targets)
    if (inZAt_[t] != epoch)
      for (Id s : (*schemasOf_)[t]) holdsTargetAt_[s] = epoch;
  enum class End { kReached, kOutOfReach, kFixpoint };
  std::size_t queueHead = 0, urgentHead = 0, expanded = 0;
  auto walk = [&](bool toFixpoint) {
    while (toFixpoint || remaining > 0 || lostOne) {
      if (urgentHead == urgent.size() && expanded < z.size()) {
        // A new name of Z: its schemas are due for a visit, and dependencies
        // already proven preserved apply to Z as they stand.
        const Id a = z[expanded++];
        if (takenAt_[a] == epoch) continue;  // came with a remembered Z
        takenAt_[a] = epoch;
        work += 1 + (*schemasOf_)[a].size();
        for (Id s : (*schemasOf_)[a]) enqueue(s);
        for (Id d : (*singleLeft_)[a]) {
          if (!proven_[d]) continue;
          if (log != nullptr) log->begin(ProofStep::Kind::kDependency, d);
          for (Id b : (*right_)[d]) addToZ(b);
          if (log != nullptr) log->end();
        }
        if (sidesOf_ == nullptr) continue;
        for (Id h : (*sidesOf_)[a]) {
          // Each of its names counts it down as it is taken up here (names
          // that came with a remembered Z do not, which only forgoes a
          // shortcut).
          if (sideMetAt_[h] != epoch) {
            sideMetAt_[h] = epoch;
            sideMissing_[h] = static_cast<Id>((*sides_)[h].size() - 1);
          } else {
            --sideMissing_[h];
          }
          if (sideMissing_[h] == 0 && takeSide(h, toFixpoint)) return End::kReached;
        }
        continue;
      }
      Id s;
      if (urgentHead < urgent.size()) {
        s = urgent[urgentHead++];
      } else if (queueHead < queue.size()) {
        s = queue[queueHead++];
      } else {
        return End::kFixpoint;
      }
      queuedAt_[s] = 0;
      // Z gains (Z & R)+ & R; only the names R still lacks matter, so the
      // closure stops once it has reached them all.
      seeds.clear();
      targetNodes.clear();
      lacking.clear();
      for (Id a : (*schemas_)[s]) {
        if (inZ(a)) {
          seeds.push_back(node_[a]);
        } else if (inBound(a)) {
          lacking.push_back(a);
          targetNodes.push_back(node_[a]);
        }
      }
      work += 1 + (*schemas_)[s].size();
      if (lacking.empty()) {
        fullAt_[s] = epoch;
        continue;
      }
      closeOverNodes(seeds, targetNodes, false);
      work += newlyReached_;
      const bool exhausted = targetsLeft_ > 0;
      const bool costly = reached_.size() >= memoAfter_;
      if (log != nullptr) log->begin(ProofStep::Kind::kSchema, s);
      for (Id a : lacking)
        if (reached(node_[a])) addToZ(a);
      if (log != nullptr) log->end();
      // A closure that ran to the end over many nodes is worth remembering.
      if (exhausted && costly) remember(seeds);
      // The bound costs a full closure: it is worth it once the closures
      // that ran to exhaustion, which it would have cut short, cost as much.
      // Run on to be remembered, the walk has every target, and the bound
      // would not pay.
      if (exhausted) exhaustedWork += newlyReached_;
      if (exhausted && !boundKnown && !toFixpoint && exhaustedWork >= memoAfter_ && !learnBound())
        return End::kOutOfReach;
    }
    return End::kReached;
  };

  End end = walk(false);
  walkWork_ += work;
  if (end == End::kOutOfReach) return false;
  const bool settledByMemo = end == End::kReached && remaining > 0;
  if (settledByMemo) return true;
  // A costly walk has its Z remembered: run on to the fixpoint, if it has
  // not already. Running on starts only while what it cost so far is under
  // a quarter of what the walks cost (and a little more), so remembering
  // costs little more than one run beyond what it may save.
  const std::size_t allowed = walkWork_ / 4 + memoAfter_ * 1024;
  if (worthRemembering() && memoWork_ < allowed) {
    if (end != End::kFixpoint) {
      const std::size_t before = work;
      end = walk(true);
      memoWork_ += work - before;
    }
    std::size_t bytes = memoBytes;
    if (log != nullptr)
      bytes += (z.size() - leftCount) * sizeof(Id) +
               log->steps().size() * (sizeof(std::pair<ProofStep::Kind, Id>) + sizeof(Id));
    if (end == End::kFixpoint && zMemoBytes_ + bytes <= kMemoBudget) {
      auto memo = std::make_unique<ZMemo>();
      memo->bits.assign((nameCount_ + 63) / 64, 0);
      for (Id a : z) memo->bits[a / 64] |= std::uint64_t{1} << (a % 64);
      if (base != nullptr)
        for (std::size_t w = 0; w < memo->bits.size(); ++w) memo->bits[w] |= base->bits[w];
      if (log != nullptr) {
        memo->logged = true;
        for (const WalkLog::Step& step : log->steps()) {
          memo->steps.emplace_back(step.kind, step.index);
          memo->names.insert(memo->names.end(), log->adds().begin() + step.addsBegin,
                             log->adds().begin() + step.addsEnd);
          memo->stepEnds.push_back(static_cast<Id>(memo->names.size()));
        }
      }
      zMemoBytes_ += bytes;
      zMemos_[side] = std::move(memo);
    }
  }
  return remaining == 0 && !lostOne;
}

bool PreservationEngine::decideGroup(Id side, const std::vector<Id>& members) {
  groupLeft_.assign((*left_)[members.front()].begin(), (*left_)[members.front()].end());
  groupTargets_.clear();
  for (Id d : members)
    groupTargets_.insert(groupTargets_.end(), (*right_)[d].begin(), (*right_)[d].end());
  if (!grow(side, groupLeft_, groupTargets_)) return false;
  for (Id d : members) proven_[d] = 1;
  return true;
}

void PreservationEngine::buildLeftSides(const std::vector<Id>& walked) {
  // One side for each distinct left side: the dependencies ordered by their
  // sorted left sides.
  Csr sorted;  // by position in `walked`
  for (Id d : walked) {
    const auto names = (*left_)[d];
    const std::size_t from = sorted.items.size();
    sorted.items.insert(sorted.items.end(), names.begin(), names.end());
    std::sort(sorted.items.begin() + static_cast<std::ptrdiff_t>(from), sorted.items.end());
    sorted.close();
  }
  std::vector<Id> byLeft(walked.size());
  for (Id i = 0; i < byLeft.size(); ++i) byLeft[i] = i;
  auto before = [&](Id i, Id j) {
    const auto a = sorted[i], b = sorted[j];
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
  };
  std::stable_sort(byLeft.begin(), byLeft.end(), before);
  sides_ = std::make_unique<Csr>();
  members_ = std::make_unique<Csr>();
  sideOf_.assign(dependencyCount_, kNoSide);
  for (std::size_t k = 0; k < byLeft.size(); ++k) {
    if (k == 0 || before(byLeft[k - 1], byLeft[k])) {
      if (k > 0) members_->close();
      for (Id a : sorted[byLeft[k]]) sides_->push(a);
      sides_->close();
    }
    members_->push(walked[byLeft[k]]);
    sideOf_[walked[byLeft[k]]] = static_cast<Id>(sides_->size() - 1);
  }
  if (!byLeft.empty()) members_->close();
  sidesOf_ = std::make_unique<Csr>(sides_->transpose(nameCount_));
  // Only a side whose every name some dependency gives can come to lie in
  // the Z of another; the others are not worth remembering.
  std::vector<char> given(nameCount_, 0);
  for (Id d = 0; d < dependencyCount_; ++d)
    for (Id a : (*right_)[d]) given[a] = 1;
  sideReachable_.assign(sides_->size(), 1);
  for (Id h = 0; h < sides_->size(); ++h)
    for (Id a : (*sides_)[h]) sideReachable_[h] = sideReachable_[h] && given[a];
  zMemos_.clear();
  zMemos_.resize(sides_->size());
  zMemoBytes_ = 0;
  sideMetAt_.assign(sides_->size(), 0);
  sideMissing_.assign(sides_->size(), 0);
}

std::vector<PreservationEngine::Id> PreservationEngine::sidesDownstreamFirst() const {
  // A name's rank: its component in a graph where each dependency leads
  // from its left names to its right names, through a vertex of its own
  // when it has several left names. A name that Z(X) reaches is reached
  // from X along this graph, so it has no larger a rank than X's largest.
  // Without walked left sides of several names, the nodes are that order.
  bool wide = false;
  for (Id h = 0; h < sides_->size() && !wide; ++h) wide = (*sides_)[h].size() >= 2;
  std::vector<Id> rank;
  if (!wide) {
    rank = node_;
  } else {
    Spans leftSides;
    leftSides.lists.reserve(dependencyCount_);
    for (Id d = 0; d < dependencyCount_; ++d) leftSides.lists.push_back((*left_)[d]);
    const Csr byLeftName = Csr::transposeOf(leftSides, nameCount_);
    std::vector<Id> vertexOf(dependencyCount_, kNoSide);
    std::vector<Id> wideDependencies;
    for (Id d = 0; d < dependencyCount_; ++d) {
      if ((*left_)[d].size() < 2) continue;
      vertexOf[d] = static_cast<Id>(nameCount_ + wideDependencies.size());
      wideDependencies.push_back(d);
    }
    Csr edges;
    for (Id a = 0; a < nameCount_; ++a) {
      for (Id d : byLeftName[a]) {
        if (vertexOf[d] != kNoSide) {
          edges.push(vertexOf[d]);
        } else {
          for (Id b : (*right_)[d]) edges.push(b);
        }
      }
      edges.close();
    }
    for (Id d : wideDependencies) {
      for (Id b : (*right_)[d]) edges.push(b);
      edges.close();
    }
    strong_components(edges.begin, edges.items, rank);
  }
  std::vector<Id> sideRank(sides_->size(), 0), order(sides_->size());
  for (Id h = 0; h < sides_->size(); ++h) {
    order[h] = h;
    for (Id a : (*sides_)[h]) sideRank[h] = std::max(sideRank[h], rank[a]);
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](Id a, Id b) { return sideRank[a] < sideRank[b]; });
  return order;
}

template <typename Decide>
void PreservationEngine::walkSides(const std::vector<Id>& hard, Decide decide) {
  buildClosureIndex();
  buildLeftSides(hard);
  std::vector<Id> members;
  for (Id h : sidesDownstreamFirst()) {
    members.assign((*members_)[h].begin(), (*members_)[h].end());
    if (!decide(h, members)) return;
  }
}

bool PreservationEngine::preservesAll() {
  std::vector<Id> hard;
  for (Id d = 0; d < dependencyCount_; ++d) {
    prefetchFor(d + 24, 0);
    prefetchFor(d + 16, 1);
    prefetchFor(d + 8, 2);
    if (insideOneSchema(d)) {
      proven_[d] = 1;
    } else {
      hard.push_back(d);
    }
  }
  if (hard.empty()) return true;
  if (someTargetOutOfReach(hard)) return false;
  bool all = true;
  walkSides(hard, [&](Id side, const std::vector<Id>& members) {
    all = decideGroup(side, members);
    return all;
  });
  return all;
}

std::vector<DependencyAccount> PreservationEngine::accountForAll() {
  std::vector<DependencyAccount> accounts(dependencyCount_);
  std::vector<Id> hard;
  for (Id d = 0; d < dependencyCount_; ++d) {
    const Id holder = holder_[d];
    if (holder == kNoSchema) {
      hard.push_back(d);
      continue;
    }
    proven_[d] = 1;
    accounts[d].preserved = true;
    if (holder != kTrivially) accounts[d].heldBy = static_cast<int>(holder);
  }
  if (hard.empty()) return accounts;

  WalkLog log(nameCount_);
  DerivationBuilder derivations(
      nameCount_, dependencyCount_, [this](Id s) { return (*schemas_)[s]; },
      [this](Id d) { return (*left_)[d]; }, [this](Id d) { return (*right_)[d]; });
  std::vector<Id> left, targets;
  std::vector<std::pair<std::uint32_t, Id>> byCompletion;
  walkSides(hard, [&](Id side, const std::vector<Id>& group) {
    left.assign((*left_)[group.front()].begin(), (*left_)[group.front()].end());
    targets.clear();
    for (Id d : group) targets.insert(targets.end(), (*right_)[d].begin(), (*right_)[d].end());
    grow(side, left, targets, &log);

    // Members are derived in the order the walk completed them, so later
    // ones can cite earlier ones.
    byCompletion.clear();
    for (Id d : group) {
      std::uint32_t completed = 0;
      bool inZ = true;
      for (Id a : (*right_)[d]) {
        if (!log.inZ(a)) {
          inZ = false;
          break;
        }
        if (log.stepOf(a) != WalkLog::kInLeft) completed = std::max(completed, log.stepOf(a) + 1);
      }
      byCompletion.emplace_back(inZ ? completed : WalkLog::kInLeft, d);
    }
    std::sort(byCompletion.begin(), byCompletion.end());
    std::shared_ptr<const std::vector<NameId>> closure;  // Z, for the lost ones
    derivations.start(log, IdSpan{left.data(), left.data() + left.size()});
    for (const auto& [completed, d] : byCompletion) {
      DependencyAccount& account = accounts[d];
      if (completed != WalkLog::kInLeft) {
        account.preserved = true;
        account.steps = derivations.derive(d);
        proven_[d] = 1;
        continue;
      }
      if (!closure) closure = std::make_shared<const std::vector<NameId>>(log.order());
      account.closure = closure;
      for (Id a : (*right_)[d])
        if (!log.inZ(a)) account.missing.push_back(a);
    }
    return true;
  });
  return accounts;
}

bool PreservationEngine::preserves(int index) {
  const Id d = static_cast<Id>(index);
  if (insideOneSchema(d)) return true;
  buildClosureIndex();
  if (sides_ == nullptr) {
    // Once, so that what later questions ask can use what this one reached.
    std::vector<Id> hard;
    for (Id e = 0; e < dependencyCount_; ++e)
      if (!insideOneSchema(e)) hard.push_back(e);
    buildLeftSides(hard);
  }
  return decideGroup(sideOf_[d], {d});
}

}  // namespace depkeep
