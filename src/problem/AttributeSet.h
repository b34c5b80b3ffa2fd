#ifndef DEPKEEP_PROBLEM_ATTRIBUTE_SET_H_
#define DEPKEEP_PROBLEM_ATTRIBUTE_SET_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/IdLists.h"  // IdSpan, a set's ids in order
#include "problem/NameTable.h"

namespace depkeep {

class IdIndex;

// An ordered set of attribute names: insertion order, no name twice, names
// compared byte for byte (case and apostrophes matter). No operation sorts.
//
// Names are interned in a NameTable that sets may share; sets read from one
// problem share one table, so their operations compare integers. Sets with
// different tables still work together, through the names' text.
// Membership is a hash lookup once a set grows past a few names, so building
// a set of n names costs O(n).
class AttributeSet {
 public:
  // An empty set with a table of its own (made on first use).
  AttributeSet();
  // An empty set that interns its names in `names`.
  explicit AttributeSet(std::shared_ptr<NameTable> names);
  ~AttributeSet();
  AttributeSet(AttributeSet&&) noexcept;
  AttributeSet& operator=(AttributeSet&&) noexcept;
  AttributeSet(const AttributeSet&) = delete;
  AttributeSet& operator=(const AttributeSet&) = delete;

  // Appends `name` unless it is present; returns this set.
  AttributeSet& add(std::string_view name);
  // Adds each name of `other`, in `other`'s order; returns this set.
  AttributeSet& add(const AttributeSet& other);

  bool contains(std::string_view name) const;
  // True when every name of `other` is here (so true for an empty `other`).
  bool contains(const AttributeSet& other) const;

  // A new set, sharing this set's table: the names of this set, in this
  // set's order, that `other` contains.
  std::unique_ptr<AttributeSet> intersect(const AttributeSet& other) const;

  // A copy of the name at `index`. Throws AdbException
  // "AttributeSet::get() - Tulindexeles" when `index` is negative or not
  // below count().
  std::string get(int index) const;
  int count() const;

  // The names joined by "," (no blanks); "||" for the empty set.
  std::string toString() const;

  // For the algorithms that work on ids: the table (null while a
  // default-constructed set is empty) and the ids in order.
  const std::shared_ptr<NameTable>& table() const { return names_; }
  IdSpan ids() const;
  bool containsId(NameId id) const;
  // Appends an id of this set's table unless present.
  void addId(NameId id);
  // Appends ids[0..count) of this set's table, as addId() one by one.
  void addIds(const NameId* ids, std::size_t count);

 private:
  NameTable& ensureTable();
  // The heap storage, made (from the inline ids) on first use.
  struct Large;
  Large& large();
  bool sameTable(const AttributeSet& other) const;

  // Most sets are a dependency's side of one to three names: those live in
  // the object itself, so a side costs one small allocation.
  static constexpr std::size_t kInline = 3;

  std::shared_ptr<NameTable> names_;
  std::uint32_t size_ = 0;
  NameId inline_[kInline] = {};
  std::unique_ptr<Large> large_;  // the ids (and an index) past kInline names
};

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_ATTRIBUTE_SET_H_
