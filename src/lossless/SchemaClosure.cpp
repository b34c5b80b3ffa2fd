/*
 * Computes closures by counting: a dependency keeps the number of its left names still missing,
 * each reached name lowers the counts of its watchers, and a count of zero reaches the right side.
 * The constructor settles once what the empty set implies, and coversAll() runs the rest from one
 * schema. firstLacked() puts a memo in front of that, keyed by componentsOf(). Marks are compared
 * with epoch_, so reached() speaks only of the latest coversAll().
 */
#include "lossless/SchemaClosure.h"

#include <algorithm>

#include "base/Hash.h"
#include "base/StrongComponents.h"
#include "problem/NameTable.h"

namespace depkeep {

std::size_t SchemaClosure::SetHash::operator()(const std::vector<std::uint32_t>& ids) const {
  // Keyed, so that no input can aim many sets at one bucket.
  return static_cast<std::size_t>(mix_ids(process_hash_key(), ids));
}

SchemaClosure::SchemaClosure(const DependencyIndex& dependencies,
                             const std::vector<char>& inSchemas, std::size_t schemaNames)
    : dependencies_(dependencies),
      inSchemas_(inSchemas),
      schemaNames_(schemaNames),
      reachedAt_(inSchemas.size(), 0),
      countedAt_(dependencies.count(), 0),
      missing_(dependencies.count(), 0) {
  // Must run before schemaIds_ is filled, which leaves out the names found here.
  if (!dependencies.emptyLeft().empty()) closeEmptySet();
  for (NameId id = 0; id < inSchemas.size(); ++id)
    if (inSchemas[id] && (impliedByNothing_.empty() || !impliedByNothing_[id]))
      schemaIds_.push_back(id);
}

void SchemaClosure::closeEmptySet() {
  // Every closure holds what the empty set implies, and each reached it
  // anew: with many empty left sides, a pass over them for each row. A
  // dependency counts only its left names outside that set.
  impliedByNothing_.assign(inSchemas_.size(), 0);
  impliedBy_.assign(inSchemas_.size(), 0);
  std::vector<NameId> queue;
  auto imply = [&](NameId id, std::uint32_t by) {
    if (impliedByNothing_[id]) return;
    impliedByNothing_[id] = 1;
    impliedBy_[id] = by;
    queue.push_back(id);
    if (inSchemas_[id]) ++heldByNothing_;
  };
  leftOutside_.resize(dependencies_.count());
  for (std::size_t d = 0; d < dependencies_.count(); ++d)
    leftOutside_[d] = static_cast<std::uint32_t>(dependencies_.left(d).size());
  for (std::uint32_t d : dependencies_.emptyLeft())
    for (NameId id : dependencies_.right(d)) imply(id, d);
  // With A implied, the count of {A, B} -> C goes from 2 to 1, and later closures start from that
  // 1.
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const IdSpan watchers = dependencies_.watchers(queue[next]);
    work_ += watchers.size() + 1;
    for (std::uint32_t d : watchers)
      if (--leftOutside_[d] == 0)
        for (NameId id : dependencies_.right(d)) imply(id, d);
  }
}

bool SchemaClosure::heldWithImplied(IdSpan schema) const {
  if (impliedByNothing_.empty()) return false;
  // With 5 names in the schemas and 2 of them implied, a schema needs the other 3. Its own implied
  // names are left out so as not to count twice.
  const auto own = static_cast<std::size_t>(std::count_if(
      schema.begin(), schema.end(), [&](NameId id) { return !impliedByNothing_[id]; }));
  return own + heldByNothing_ == schemaNames_;
}

bool SchemaClosure::coversAll(IdSpan schema, std::int64_t& budget) {
  ++epoch_;
  reached_.clear();
  held_ = heldByNothing_;
  for (NameId id : schema) reach(id);
  // Stops once every name of the schemas is held, so after a true answer reached() may miss names
  // outside them.
  for (std::size_t next = 0; next < reached_.size() && held_ < schemaNames_; ++next) {
    const IdSpan watchers = dependencies_.watchers(reached_[next]);
    const std::int64_t cost = static_cast<std::int64_t>(watchers.size()) + 1;
    budget -= cost;
    work_ += static_cast<std::uint64_t>(cost);
    for (std::uint32_t d : watchers) {
      // The first touch in this closure sets the count afresh, which spares a pass over all
      // dependencies for each schema.
      if (countedAt_[d] != epoch_) {
        countedAt_[d] = epoch_;
        missing_[d] = leftOutside_.empty()
                          ? static_cast<std::uint32_t>(dependencies_.left(d).size())
                          : leftOutside_[d];
      }
      if (--missing_[d] == 0)
        for (NameId id : dependencies_.right(d)) reach(id);
    }
  }
  return held_ == schemaNames_;
}

void SchemaClosure::reach(NameId id) {
  if (reached(id)) return;
  reachedAt_[id] = epoch_;
  reached_.push_back(id);
  if (inSchemas_[id]) ++held_;
}

NameId SchemaClosure::firstLacked(IdSpan schema, std::int64_t& budget) {
  // Until some closure has lacked a name there is nothing to look up, so the components are not
  // computed for it.
  const bool keyed = !lacking_.empty();
  if (keyed) {
    const auto known = lacking_.find(componentsOf(schema));
    // A hit runs no closure: reached() still tells of the schema closed last.
    if (known != lacking_.end()) {
      budget -= known->second.charge;
      return known->second.first;
    }
  }
  const std::int64_t before = budget;
  if (coversAll(schema, budget)) return NameTable::kNoName;
  Lacking lacking{NameTable::kNoName, before - budget};
  for (NameId id : schemaIds_) {
    ++work_;
    if (!reached(id)) {
      lacking.first = id;
      break;
    }
  }
  // When keyed, key_ still holds this schema's key, since coversAll() leaves it alone.
  lacking_.emplace(keyed ? key_ : componentsOf(schema), lacking);
  return lacking.first;
}

const std::vector<std::uint32_t>& SchemaClosure::componentsOf(IdSpan schema) {
  if (component_.empty()) {
    IdLists edges;
    for (NameId a = 0; a < inSchemas_.size(); ++a) {
      for (std::uint32_t d : dependencies_.watchers(a))
        if (dependencies_.left(d).size() == 1)
          for (NameId b : dependencies_.right(d)) edges.push(b);
      // Every name closes a list, even an empty one, so that list numbers are name ids.
      edges.close();
    }
    work_ += edges.count() + edges.items.size();
    strong_components(edges, component_);
  }
  // With A -> B and B -> A, the schemas {A, C} and {B, C} give one key. The next call overwrites
  // it.
  key_.clear();
  for (NameId id : schema) key_.push_back(component_[id]);
  std::sort(key_.begin(), key_.end());
  key_.erase(std::unique(key_.begin(), key_.end()), key_.end());
  work_ += schema.size();
  return key_;
}

}  // namespace depkeep
