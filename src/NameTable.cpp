/*
 * Gives each new name its position in names_ as its id.
 */
#include "NameTable.h"

#include "AdbException.h"

namespace depkeep {

NameId NameTable::intern(std::string_view name) {
  auto found = ids_.find(name);
  if (found != ids_.end()) return found->second;
  // kNoName must never become a real id.
  if (names_.size() >= kNoName) throw AdbException("NameTable: too many names");
  const auto id = static_cast<NameId>(names_.size());
  names_.emplace_back(name);
  // The key views the stored copy, as the caller's bytes may not last.
  ids_.emplace(names_.back(), id);
  return id;
}

NameId NameTable::find(std::string_view name) const {
  auto found = ids_.find(name);
  return found == ids_.end() ? kNoName : found->second;
}

}  // namespace depkeep
