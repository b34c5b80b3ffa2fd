#ifndef DEPKEEP_PROBLEM_NAME_TABLE_H_
#define DEPKEEP_PROBLEM_NAME_TABLE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/HugePages.h"

namespace depkeep {

using NameId = std::uint32_t;

// Interns attribute names: each distinct byte string gets one dense id,
// 0, 1, 2, ... in the order names are first seen. Ids never change and names
// are never removed, so two names are equal exactly when their ids are.
// Sets that share a table compare names as integers.
class NameTable {
 public:
  static constexpr NameId kNoName = UINT32_MAX;

  // The id of `name`, adding it when new.
  NameId intern(std::string_view name);

  // Interns names[0..count) into ids[0..count), looking all of them up
  // at once so that their cache misses overlap.
  void internAll(const std::string_view* names, std::size_t count, NameId* ids);

  // The id of `name`, or kNoName when it was never interned.
  NameId find(std::string_view name) const;

  // The name behind `id`, which must come from this table. The view is
  // valid until the next intern().
  std::string_view name(NameId id) const {
    return std::string_view(text_).substr(start_[id], start_[id + 1] - start_[id]);
  }

  std::size_t size() const { return start_.size() - 1; }

 private:
  // One slot of the hash index. Most names are short, so a slot holds enough
  // of its name (length and first bytes) to settle a lookup without reading
  // the name itself: one cache miss a lookup instead of three.
  struct Slot {
    NameId idPlus1;        // 0: empty
    unsigned char length;  // kLongName when longer than that
    unsigned char tag;     // bits of the hash the position does not use
    char prefix[10];       // the name's first bytes, zero-padded
  };
  static constexpr unsigned char kLongName = 255;

  NameId intern(std::string_view name, std::uint64_t hash);
  static Slot slotFor(std::string_view name, std::uint64_t hash, NameId id);
  bool holds(const Slot& slot, const Slot& probe, std::string_view name) const;
  // Where `name` is, or the empty slot where it belongs.
  std::size_t slotOf(std::string_view name, std::uint64_t hash) const;
  void grow();

  // All names one after another; name i is text_[start_[i], start_[i + 1]).
  std::string text_;
  std::vector<std::uint32_t> start_{0};  // four bytes a name: the text stays below 4 GiB
  // Open addressing with linear probing, at most half full; an all-zero
  // slot is empty.
  static Slot* slotsIn(const ZeroedBlock& block, std::size_t count);
  std::size_t slotCount_ = 64;
  ZeroedBlock slotBlock_{slotCount_ * sizeof(Slot)};
  Slot* slots_ = slotsIn(slotBlock_, slotCount_);
};

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_NAME_TABLE_H_
