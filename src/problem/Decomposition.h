#ifndef DEPKEEP_PROBLEM_DECOMPOSITION_H_
#define DEPKEEP_PROBLEM_DECOMPOSITION_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "base/Repeats.h"
#include "problem/AttributeSet.h"
#include "problem/Dependencies.h"

namespace depkeep {

class NameReader;

// The relation schemas of a decomposition, in file order (duplicates and
// empty schemas kept). Filled once by the constructor; read-only afterwards,
// and safe to read from several threads at once.
class Decomposition {
 public:
  // Reads the decomposition section: one schema a line, up to and including
  // the first empty line (or to the end of `in`). A line without names gives
  // an empty schema. A null `in` throws
  // "Decomposition constructor: null parameter passed".
  // Names are interned in `names` (a new table when null).
  explicit Decomposition(std::istream* in, std::shared_ptr<NameTable> names = nullptr);
  // The same, reading the lines of `text` up to and including its first
  // empty line; what follows is not read.
  Decomposition(std::string_view text, std::shared_ptr<NameTable> names);

  int count() const;
  // The stored schema at `index`. Throws AdbException
  // "Decomposition::get() - Tulindexeles" when out of range. The sets are
  // made on the first call; the references stay valid while this object
  // lives.
  const AttributeSet& get(int index) const;
  // The ids of the schema at `index`, which must be valid: the names of
  // get(index) in order, without making the sets.
  IdSpan ids(int index) const {
    return {ids_.data() + begin_[static_cast<std::size_t>(index)],
            ids_.data() + begin_[static_cast<std::size_t>(index) + 1]};
  }
  // The names of every schema, a name each time a schema holds it.
  std::size_t namesWritten() const { return ids_.size(); }

  // True when every dependency of `dependencies` is preserved: implied by
  // the dependencies that can be enforced inside the single schemas.
  bool keeps(const Dependencies& dependencies) const;
  // True when the dependency at `index` is preserved. An index out of range
  // throws "Dependencies::get() - Tulindexeles" before any work.
  bool keeps(const Dependencies& dependencies, int index) const;

  // How many lines the constructor consumed, the closing empty line included.
  long long linesRead() const { return linesRead_; }
  const std::shared_ptr<NameTable>& table() const { return names_; }

 private:
  // Reads one schema line; false for the empty line that ends the section.
  bool readLine(std::string_view line, NameReader& reader);

  const std::vector<AttributeSet>& sets() const;

  std::shared_ptr<NameTable> names_;
  // Every schema's ids, one after another: schema j is ids_[begin_[j],
  // begin_[j + 1]).
  std::vector<NameId> ids_;
  std::vector<std::size_t> begin_{0};
  long long linesRead_ = 0;
  // The sets, made on the first get().
  mutable std::unique_ptr<std::once_flag> setsMade_ = std::make_unique<std::once_flag>();
  mutable std::vector<AttributeSet> sets_;
};

// The schemas of `schemas` (indexes, ascending) that hold the same names as
// an earlier one of them, in any order, each with the first that does.
// The hash that groups them is keyed, so that no input can make many
// unequal schemas collide.
std::vector<Repeat> repeated_schemas(const Decomposition& decomposition,
                                     const std::vector<std::uint32_t>& schemas);

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_DECOMPOSITION_H_
