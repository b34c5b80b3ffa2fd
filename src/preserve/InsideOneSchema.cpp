#include "preserve/InsideOneSchema.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "base/Hash.h"
#include "base/SideThread.h"
#include "base/SpanLookup.h"

namespace depkeep {

InsideOneSchema::InsideOneSchema(const EngineIndex& index)
    : index_(index), holder_(index.dependencyCount(), kNoSchema) {
  // Each answer depends on its dependency alone, so up to four threads
  // may share the work; a thread pays only for much of it.
  constexpr Id kWorthAThread = Id{1} << 16;
  constexpr Id kMostParts = 4;
  const auto count = static_cast<Id>(index.dependencyCount());
  const Id parts = std::min<Id>(count / kWorthAThread + 1, kMostParts);
  std::vector<std::unique_ptr<SideThread>> helpers;
  for (Id part = 1; part < parts; ++part) {
    const Id from = count / parts * part;
    const Id to = part + 1 == parts ? count : count / parts * (part + 1);
    helpers.push_back(std::make_unique<SideThread>([this, from, to] { decide(from, to); }));
  }
  decide(0, count / parts);
  for (const auto& helper : helpers) helper->join();
}

void InsideOneSchema::prefetchFor(Id dependency, int step) const {
  if (dependency >= index_.dependencyCount()) return;
  const Dependencies& dependencies = index_.dependencies();
  const IdLists& schemasOf = index_.schemasByName();
  const int d = static_cast<int>(dependency);
  for (const IdSpan side : {dependencies.leftIds(d), dependencies.rightIds(d)}) {
    if (step == 0) {
      __builtin_prefetch(side.begin());
      continue;
    }
    for (NameId id : side) {
      const Id a = index_.engineId(id);
      if (step == 1) {
        __builtin_prefetch(&schemasOf.begin[a]);
      } else {
        // The list may be empty, even at the very end of the items.
        __builtin_prefetch(schemasOf.items.data() + schemasOf.begin[a]);
      }
    }
  }
}

std::size_t InsideOneSchema::SetHash::operator()(const std::vector<Id>& names) const {
  // Keyed, so that no input can aim many sets at one bucket.
  return static_cast<std::size_t>(mix_ids(process_hash_key(), names));
}

void InsideOneSchema::decide(Id from, Id to) {
  std::vector<Id> together, sortedLeft;
  LongScans longScans;
  for (Id d = from; d < to; ++d) {
    prefetchFor(d + 24, 0);
    prefetchFor(d + 16, 1);
    prefetchFor(d + 8, 2);
    holder_[d] = decide(d, together, sortedLeft, longScans);
  }
}

InsideOneSchema::Id InsideOneSchema::decide(Id dependency, std::vector<Id>& together,
                                            std::vector<Id>& sortedLeft,
                                            LongScans& longScans) const {
  // The names the schema must hold: the left side and what the right side
  // adds. A side's names are distinct, and so are their engine ids.
  const Dependencies& dependencies = index_.dependencies();
  const int d = static_cast<int>(dependency);
  const IdSpan left = dependencies.leftIds(d), right = dependencies.rightIds(d);
  together.clear();
  // Room for both sides first: the lookup reads the left side in place.
  together.reserve(left.size() + right.size());
  for (NameId id : left) together.push_back(index_.engineId(id));
  const std::size_t leftSize = together.size();
  const SpanLookup inLeft({together.data(), together.data() + leftSize}, sortedLeft);
  for (NameId id : right) {
    const Id a = index_.engineId(id);
    if (!inLeft.has(a)) together.push_back(a);
  }
  if (together.size() == leftSize) return kTrivially;  // the right side adds nothing
  const IdLists& schemasOf = index_.schemasByName();
  const Id rarest = *std::min_element(together.begin(), together.end(), [&](Id a, Id b) {
    return schemasOf[a].size() < schemasOf[b].size();
  });
  constexpr std::size_t kLongScan = 64;
  if (schemasOf[rarest].size() > kLongScan) return decideLong(together, rarest, longScans);
  return firstHolder(together, rarest);
}

InsideOneSchema::Id InsideOneSchema::firstHolder(const std::vector<Id>& together, Id rarest) const {
  const IdLists& schemasOf = index_.schemasByName();
  auto holds = [](IdSpan holders, Id schema) {
    // Most names lie in a few schemas: a scan beats a search there.
    constexpr std::size_t kScanned = 16;
    if (holders.size() > kScanned)
      return std::binary_search(holders.begin(), holders.end(), schema);
    return std::find(holders.begin(), holders.end(), schema) != holders.end();
  };
  for (Id schema : schemasOf[rarest]) {
    const bool holdsAll = std::all_of(together.begin(), together.end(), [&](Id a) {
      return a == rarest || holds(schemasOf[a], schema);
    });
    if (holdsAll) return schema;
  }
  return kNoSchema;
}

InsideOneSchema::Id InsideOneSchema::decideLong(const std::vector<Id>& together, Id rarest,
                                                LongScans& longScans) const {
  std::vector<Id> key(together);
  std::sort(key.begin(), key.end());
  const auto known = longScans.find(key);
  if (known != longScans.end()) return known->second;
  const Id holder = firstHolder(together, rarest);
  longScans.emplace(std::move(key), holder);
  return holder;
}

}  // namespace depkeep
