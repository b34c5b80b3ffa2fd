/*
 * Stores a set of interned name ids in insertion order, moving to heavier storage as it grows: up
 * to three ids stay inside the object, more go to a heap vector, and past sixteen a hash index is
 * added for lookups. Additions go through addId(), which checks membership first and keeps size_
 * equal to the number of stored ids. Ids mean something only within their NameTable, so operations
 * on two sets compare ids when the tables match and go through the names' text otherwise.
 */
#include "problem/AttributeSet.h"

#include <algorithm>
#include <utility>

#include "base/AdbException.h"

namespace depkeep {

namespace {
// Up to this many names a linear scan beats hashing.
constexpr std::size_t kLinearLimit = 16;
}  // namespace

// Open-addressing hash set of ids, for large sets only: four bytes a slot,
// at most three quarters full.
class IdIndex {
 public:
  // Indexes `ids`, with room for `expected` ids in all.
  IdIndex(const std::vector<NameId>& ids, std::size_t expected) {
    // The size stays a power of two because mask() depends on it. For 100 expected ids, 128 slots
    // fail the test (384 < 404), so 256 are taken.
    std::size_t size = 32;
    while (3 * size < 4 * std::max(expected, ids.size()) + 4) size *= 2;
    slots_.assign(size, NameTable::kNoName);
    for (NameId id : ids) insert(id);
  }

  // Probing ends because insert() always leaves empty slots. Callers must not pass kNoName, which
  // would match an empty slot and count as present.
  bool contains(NameId id) const {
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (slots_[i] == id) return true;
      if (slots_[i] == NameTable::kNoName) return false;
    }
  }

  void insert(NameId id) {
    // Growing comes before probing, so the slot found below stays valid. With 32 slots, the 25th
    // id triggers it (100 > 96).
    if (4 * (used_ + 1) > 3 * slots_.size()) grow();
    std::size_t i = home(id);
    while (slots_[i] != NameTable::kNoName) {
      if (slots_[i] == id) return;
      i = (i + 1) & mask();
    }
    slots_[i] = id;
    ++used_;
  }

 private:
  std::size_t mask() const { return slots_.size() - 1; }
  std::size_t home(NameId id) const {
    return (static_cast<std::size_t>(id) * 0x9E3779B97F4A7C15ull >> 17) & mask();
  }
  void grow() {
    std::vector<NameId> old(slots_.size() * 2, NameTable::kNoName);
    old.swap(slots_);
    // insert() counts every id again, so the count restarts at zero. The doubled table has room
    // for them all, so these inserts never grow it again.
    used_ = 0;
    for (NameId id : old)
      if (id != NameTable::kNoName) insert(id);
  }

  std::vector<NameId> slots_;
  std::size_t used_ = 0;
};

struct AttributeSet::Large {
  std::vector<NameId> ids;
  std::unique_ptr<IdIndex> index;  // only past kLinearLimit names
};

AttributeSet::AttributeSet() = default;
AttributeSet::AttributeSet(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}
AttributeSet::~AttributeSet() = default;
// A moved-from set is left empty, not with a count its storage lost.
AttributeSet::AttributeSet(AttributeSet&& other) noexcept
    : names_(std::move(other.names_)),
      size_(std::exchange(other.size_, 0)),
      large_(std::move(other.large_)) {
  std::copy(other.inline_, other.inline_ + kInline, inline_);
}

AttributeSet& AttributeSet::operator=(AttributeSet&& other) noexcept {
  names_ = std::move(other.names_);
  size_ = std::exchange(other.size_, 0);
  std::copy(other.inline_, other.inline_ + kInline, inline_);
  large_ = std::move(other.large_);
  return *this;
}

// Copying the inline ids first keeps insertion order. Once large_ exists, inline_ is no longer
// read.
AttributeSet::Large& AttributeSet::large() {
  if (!large_) {
    large_ = std::make_unique<Large>();
    large_->ids.assign(inline_, inline_ + size_);
  }
  return *large_;
}

NameTable& AttributeSet::ensureTable() {
  if (!names_) names_ = std::make_shared<NameTable>();
  return *names_;
}

// The span points into the set's own storage, so an addition that moves to the heap or reallocates
// leaves it stale.
IdSpan AttributeSet::ids() const {
  if (large_) return {large_->ids.data(), large_->ids.data() + large_->ids.size()};
  return {inline_, inline_ + size_};
}

// An empty `other` has no ids to translate, so it counts as matching even when its table is null.
bool AttributeSet::sameTable(const AttributeSet& other) const {
  return names_ == other.names_ || other.size_ == 0;
}

bool AttributeSet::containsId(NameId id) const {
  if (large_ && large_->index) return large_->index->contains(id);
  const IdSpan all = ids();
  return std::find(all.begin(), all.end(), id) != all.end();
}

void AttributeSet::addId(NameId id) {
  if (containsId(id)) return;
  if (!large_ && size_ < kInline) {
    inline_[size_++] = id;
    return;
  }
  Large& storage = large();
  storage.ids.push_back(id);
  ++size_;
  if (storage.index) {
    storage.index->insert(id);
  } else if (size_ > kLinearLimit) {
    // The new id is already in storage.ids, so the index starts complete at the 17th name; later
    // ids are inserted singly. Passing the capacity lets a reservation made by addIds() size the
    // index too.
    storage.index = std::make_unique<IdIndex>(storage.ids, storage.ids.capacity());
  }
}

AttributeSet& AttributeSet::add(std::string_view name) {
  addId(ensureTable().intern(name));
  return *this;
}

// The reservation counts duplicates, so a set may move to the heap and still end with three ids or
// fewer. `ids` must not point into this set's own heap storage, which reserve() can move.
void AttributeSet::addIds(const NameId* ids, std::size_t count) {
  if (size_ + count > kInline) large().ids.reserve(size_ + count);
  for (std::size_t i = 0; i < count; ++i) addId(ids[i]);
}

AttributeSet& AttributeSet::add(const AttributeSet& other) {
  if (other.size_ == 0) return *this;
  // A set without a table adopts the other's, so the ids can be copied without interning.
  if (!names_) names_ = other.names_;
  if (names_ == other.names_) {
    for (NameId id : other.ids()) addId(id);
  } else {
    // The tables differ, so interning here cannot move the name being read.
    for (NameId id : other.ids()) addId(names_->intern(other.names_->name(id)));
  }
  return *this;
}

bool AttributeSet::contains(std::string_view name) const {
  if (!names_) return false;
  const NameId id = names_->find(name);
  return id != NameTable::kNoName && containsId(id);
}

bool AttributeSet::contains(const AttributeSet& other) const {
  const IdSpan wanted = other.ids();
  if (sameTable(other)) {
    return std::all_of(wanted.begin(), wanted.end(), [this](NameId id) { return containsId(id); });
  }
  return std::all_of(wanted.begin(), wanted.end(),
                     [&](NameId id) { return contains(other.names_->name(id)); });
}

std::unique_ptr<AttributeSet> AttributeSet::intersect(const AttributeSet& other) const {
  auto result = std::make_unique<AttributeSet>(names_);
  // sameTable() is not needed here: the ids walked are this set's own, and an `other` without a
  // table simply contains nothing.
  const bool same = names_ == other.names_;
  for (NameId id : ids()) {
    if (same ? other.containsId(id) : other.contains(names_->name(id))) result->addId(id);
  }
  return result;
}

std::string AttributeSet::get(int index) const {
  // The unsigned cast turns a negative index into a huge value, so one comparison rejects both
  // ends.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(count()))
    throw AdbException("AttributeSet::get() - Tulindexeles");
  return std::string(names_->name(ids().begin()[index]));
}

int AttributeSet::count() const { return static_cast<int>(size_); }

std::string AttributeSet::toString() const {
  if (size_ == 0) return "||";
  std::string text;
  bool first = true;
  for (NameId id : ids()) {
    if (!first) text += ',';
    first = false;
    text += names_->name(id);
  }
  return text;
}

}  // namespace depkeep
