/*
 * Reads the schemas of a decomposition, one per line up to the first empty line, and decides
 * whether dependencies follow from what holds inside the schemas. The constructor leaves the
 * stream just after that empty line, so another reader can go on from there.
 */
#include "Decomposition.h"

#include <utility>

#include "AdbException.h"
#include "LineReader.h"
#include "ProblemFormat.h"

namespace depkeep {

Decomposition::Decomposition(std::istream* in, std::shared_ptr<NameTable> names)
    : names_(names ? std::move(names) : std::make_shared<NameTable>()) {
  if (in == nullptr) throw AdbException("Decomposition constructor: null parameter passed");
  std::string line;
  while (read_line(*in, line)) {
    ++linesRead_;
    // The empty line has been counted by now, so the next line in the stream is number linesRead_
    // + 1.
    if (line.empty()) break;
    schemas_.push_back(std::make_unique<AttributeSet>(names_));
    add_tokens(*schemas_.back(), line);
  }
}

int Decomposition::count() const { return static_cast<int>(schemas_.size()); }

const AttributeSet& Decomposition::get(int index) const {
  // A negative index turns into a huge unsigned value, so one comparison covers both ends.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(count()))
    throw AdbException("Decomposition::get() - Tulindexeles");
  return *schemas_[static_cast<std::size_t>(index)];
}

bool Decomposition::keeps(const Dependencies& dependencies) const {
  for (int i = 0; i < dependencies.count(); ++i)
    if (!keeps(dependencies, i)) return false;
  return true;
}

bool Decomposition::keeps(const Dependencies& dependencies, int index) const {
  const Dependency& d = dependencies.get(index);
  AttributeSet reached(names_);
  reached.add(d.left());
  bool grew = true;
  while (grew && !reached.contains(d.right())) {
    grew = false;
    for (const auto& schema : schemas_) {
      // Schemas AB and BC with A -> B and B -> C keep A -> C: {A} in AB gains B, then {B} in BC
      // gains C.
      auto inside = reached.intersect(*schema);
      auto closure = dependencies.close_set(*inside);
      auto gained = closure->intersect(*schema);
      if (!reached.contains(*gained)) grew = true;
      reached.add(*gained);
      if (reached.contains(d.right())) break;
    }
  }
  return reached.contains(d.right());
}

}  // namespace depkeep
