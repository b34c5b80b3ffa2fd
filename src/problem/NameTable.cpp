#include "problem/NameTable.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "base/AdbException.h"
#include "base/Hash.h"
#include "base/HugePages.h"

namespace depkeep {

namespace {

// Keyed by a secret of the run: names cannot be made (from the table's
// code alone) to share a slot. Ids come in first-seen order whatever the
// key, so only the speed of a run depends on it.
std::uint64_t hash_of(std::string_view name) {
  static const std::uint64_t key = process_hash_key();
  std::uint64_t h = key ^ name.size();
  std::size_t i = 0;
  for (; i + 8 <= name.size(); i += 8) {
    std::uint64_t chunk;
    std::memcpy(&chunk, name.data() + i, 8);
    h = mix64(h ^ chunk);
  }
  std::uint64_t tail = 0;
  std::memcpy(&tail, name.data() + i, name.size() - i);
  return mix64(h ^ tail);
}

unsigned char tag_of(std::uint64_t hash) { return static_cast<unsigned char>(hash >> 56); }

}  // namespace

NameTable::Slot NameTable::slotFor(std::string_view name, std::uint64_t hash, NameId id) {
  Slot slot{};
  slot.idPlus1 = id + 1;
  slot.length = static_cast<unsigned char>(std::min<std::size_t>(name.size(), kLongName));
  slot.tag = tag_of(hash);
  std::memcpy(slot.prefix, name.data(), std::min(name.size(), sizeof slot.prefix));
  return slot;
}

bool NameTable::holds(const Slot& slot, const Slot& probe, std::string_view name) const {
  // The probe is `name`'s own slot: comparing whole slots (but the id) takes
  // a few fixed-size loads instead of a call comparing bytes.
  if (slot.tag != probe.tag || slot.length != probe.length) return false;
  if (std::memcmp(slot.prefix, probe.prefix, sizeof slot.prefix) != 0) return false;
  return name.size() <= sizeof slot.prefix || this->name(slot.idPlus1 - 1) == name;
}

std::size_t NameTable::slotOf(std::string_view name, std::uint64_t hash) const {
  const Slot probe = slotFor(name, hash, 0);
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    if (slots_[i].idPlus1 == 0 || holds(slots_[i], probe, name)) return i;
  }
}

NameId NameTable::intern(std::string_view name) { return intern(name, hash_of(name)); }

void NameTable::internAll(const std::string_view* names, std::size_t count, NameId* ids) {
  constexpr std::size_t kBatch = 32;
  std::uint64_t hashes[kBatch];
  for (std::size_t first = 0; first < count; first += kBatch) {
    const std::size_t n = std::min(kBatch, count - first);
    for (std::size_t i = 0; i < n; ++i) {
      hashes[i] = hash_of(names[first + i]);
      __builtin_prefetch(&slots_[hashes[i] & (slotCount_ - 1)]);
    }
    for (std::size_t i = 0; i < n; ++i) ids[first + i] = intern(names[first + i], hashes[i]);
  }
}

NameId NameTable::intern(std::string_view name, std::uint64_t hash) {
  std::size_t i = slotOf(name, hash);
  if (slots_[i].idPlus1 != 0) return slots_[i].idPlus1 - 1;
  if (size() >= kNoName - 1 || text_.size() + name.size() > UINT32_MAX)
    throw AdbException("NameTable: too many names");
  const auto id = static_cast<NameId>(size());
  const Slot slot = slotFor(name, hash, id);  // before `name` may move, if it views text_
  text_.append(name.data(), name.size());
  start_.push_back(static_cast<std::uint32_t>(text_.size()));
  if (2 * (size() + 1) > slotCount_) {
    grow();
    i = slotOf(this->name(id), hash);
  }
  slots_[i] = slot;
  return id;
}

NameId NameTable::find(std::string_view name) const {
  const Slot& slot = slots_[slotOf(name, hash_of(name))];
  return slot.idPlus1 == 0 ? kNoName : slot.idPlus1 - 1;
}

NameTable::Slot* NameTable::slotsIn(const ZeroedBlock& block, std::size_t count) {
  // Zero bytes are empty slots; this only begins the slots' lifetime.
  auto* const slots = static_cast<Slot*>(block.data());
  std::uninitialized_default_construct_n(slots, count);
  return slots;
}

void NameTable::grow() {
  const ZeroedBlock old = std::exchange(slotBlock_, ZeroedBlock(2 * slotCount_ * sizeof(Slot)));
  const Slot* const oldSlots = slots_;
  const std::size_t oldCount = slotCount_;
  slotCount_ *= 2;
  slots_ = slotsIn(slotBlock_, slotCount_);
  const std::size_t mask = slotCount_ - 1;
  for (std::size_t k = 0; k < oldCount; ++k) {
    const Slot& slot = oldSlots[k];
    if (slot.idPlus1 == 0) continue;
    std::size_t i = hash_of(name(slot.idPlus1 - 1)) & mask;
    while (slots_[i].idPlus1 != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace depkeep
