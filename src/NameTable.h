#ifndef DEPKEEP_NAME_TABLE_H_
#define DEPKEEP_NAME_TABLE_H_

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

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

  // The id of `name`, or kNoName when it was never interned.
  NameId find(std::string_view name) const;

  // The name behind `id`; `id` must come from this table.
  const std::string& name(NameId id) const { return names_[id]; }

  std::size_t size() const { return names_.size(); }

 private:
  // A deque never moves its elements, so the keys below may view them.
  std::deque<std::string> names_;
  std::unordered_map<std::string_view, NameId> ids_;
};

}  // namespace depkeep

#endif  // DEPKEEP_NAME_TABLE_H_
