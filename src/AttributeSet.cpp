/*
 * Keeps a set of names as ids from a name table that several sets can share, listed in the order
 * they were first added. Membership is a scan of that list while it is short and a hash lookup
 * once it has grown past the limit. Sets on the same table compare ids directly; sets on different
 * tables have to go through the names.
 */
#include "AttributeSet.h"

#include <algorithm>

#include "AdbException.h"

namespace depkeep {

namespace {
// Up to this many names a linear scan beats hashing.
constexpr std::size_t kLinearLimit = 16;
}  // namespace

// Open-addressing hash set of ids, for large sets only: four bytes a slot,
// at most half full.
class IdIndex {
 public:
  explicit IdIndex(const std::vector<NameId>& ids) {
    // The size stays a power of two, because mask() relies on it: 17 ids need 36 slots and get 64,
    // while 32 need 66 and get 128.
    std::size_t size = 64;
    while (size < 2 * ids.size() + 2) size *= 2;
    slots_.assign(size, NameTable::kNoName);
    for (NameId id : ids) insert(id);
  }

  bool contains(NameId id) const {
    // Probing wraps around and ends at the first empty slot; the half-full limit guarantees there
    // is one.
    for (std::size_t i = home(id);; i = (i + 1) & mask()) {
      if (slots_[i] == id) return true;
      if (slots_[i] == NameTable::kNoName) return false;
    }
  }

  void insert(NameId id) {
    // With 64 slots, the 33rd id doubles the table first, since 2 * 33 > 64.
    if (2 * (used_ + 1) > slots_.size()) grow();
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
    // insert() counts every id again, so the count must restart at zero.
    used_ = 0;
    for (NameId id : old)
      if (id != NameTable::kNoName) insert(id);
  }

  std::vector<NameId> slots_;
  std::size_t used_ = 0;
};

AttributeSet::AttributeSet() = default;
AttributeSet::AttributeSet(std::shared_ptr<NameTable> names) : names_(std::move(names)) {}
AttributeSet::~AttributeSet() = default;
AttributeSet::AttributeSet(AttributeSet&&) noexcept = default;
AttributeSet& AttributeSet::operator=(AttributeSet&&) noexcept = default;

NameTable& AttributeSet::ensureTable() {
  if (!names_) names_ = std::make_shared<NameTable>();
  return *names_;
}

bool AttributeSet::sameTable(const AttributeSet& other) const {
  // An empty set has no ids to translate, so its table doesn't matter.
  return names_ == other.names_ || other.ids_.empty();
}

bool AttributeSet::containsId(NameId id) const {
  if (index_) return index_->contains(id);
  return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

void AttributeSet::addId(NameId id) {
  if (containsId(id)) return;
  ids_.push_back(id);
  if (index_) {
    // The 17th id builds the index from the whole list; later ids must go into both.
    index_->insert(id);
  } else if (ids_.size() > kLinearLimit) {
    index_ = std::make_unique<IdIndex>(ids_);
  }
}

AttributeSet& AttributeSet::add(std::string name) {
  addId(ensureTable().intern(name));
  return *this;
}

AttributeSet& AttributeSet::add(const AttributeSet& other) {
  if (other.ids_.empty()) return *this;
  // A set without a table adopts the other's, so the ids can be copied as they are.
  if (!names_) names_ = other.names_;
  if (names_ == other.names_) {
    for (NameId id : other.ids_) addId(id);
  } else {
    for (NameId id : other.ids_) addId(names_->intern(other.names_->name(id)));
  }
  return *this;
}

bool AttributeSet::contains(std::string name) const {
  if (!names_) return false;
  const NameId id = names_->find(name);
  return id != NameTable::kNoName && containsId(id);
}

bool AttributeSet::contains(const AttributeSet& other) const {
  if (sameTable(other)) {
    return std::all_of(other.ids_.begin(), other.ids_.end(),
                       [this](NameId id) { return containsId(id); });
  }
  // Ids from different tables aren't comparable, so each is turned back into its name.
  return std::all_of(other.ids_.begin(), other.ids_.end(),
                     [&](NameId id) { return contains(other.names_->name(id)); });
}

// The result shares this set's table and keeps this set's order.
std::unique_ptr<AttributeSet> AttributeSet::intersect(const AttributeSet& other) const {
  auto result = std::make_unique<AttributeSet>(names_);
  const bool same = names_ == other.names_;
  for (NameId id : ids_) {
    if (same ? other.containsId(id) : other.contains(names_->name(id))) result->addId(id);
  }
  return result;
}

std::string AttributeSet::get(int index) const {
  // As unsigned, a negative index becomes huge, so one comparison rejects both ends.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(count()))
    throw AdbException("AttributeSet::get() - Tulindexeles");
  return names_->name(ids_[static_cast<std::size_t>(index)]);
}

int AttributeSet::count() const { return static_cast<int>(ids_.size()); }

std::string AttributeSet::toString() const {
  if (ids_.empty()) return "||";
  std::string text;
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (i > 0) text += ',';
    text += names_->name(ids_[i]);
  }
  return text;
}

}  // namespace depkeep
