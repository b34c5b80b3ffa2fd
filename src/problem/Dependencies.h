#ifndef DEPKEEP_PROBLEM_DEPENDENCIES_H_
#define DEPKEEP_PROBLEM_DEPENDENCIES_H_

#include <cstdint>
#include <istream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "problem/AttributeSet.h"

namespace depkeep {

// A functional dependency: left side -> right side. Owns both sets; never
// changes after construction.
class Dependency {
 public:
  Dependency(std::unique_ptr<AttributeSet> left, std::unique_ptr<AttributeSet> right);
  Dependency(AttributeSet left, AttributeSet right);

  const AttributeSet& left() const { return left_; }
  const AttributeSet& right() const { return right_; }

 private:
  AttributeSet left_;
  AttributeSet right_;
};

// The dependencies of a problem, in file order (duplicates kept). Filled once
// by the constructor; read-only afterwards, and safe to read from several
// threads at once.
class Dependencies {
 public:
  // Reads the dependency section: every line left in `in`. Each line is cut
  // at its first "->"; the tokens before it are the left side, the tokens
  // after it the right side. A line without "->" and without tokens is
  // skipped; one without "->" but with a token throws AdbException
  // 'Hianyzo "->" a(z) N. sorban: LINE', N counting from `firstLineNumber`
  // for the first line read here. A null `in` throws
  // "Dependencies constructor: null parameter passed".
  // Names are interned in `names` (a new table when null).
  explicit Dependencies(std::istream* in, std::shared_ptr<NameTable> names = nullptr,
                        long long firstLineNumber = 1);
  // The same, reading every line of `section`, which is only read here.
  Dependencies(std::string_view section, std::shared_ptr<NameTable> names,
               long long firstLineNumber);
  ~Dependencies();

  int count() const;
  // The stored record at `index`. Throws AdbException
  // "Dependencies::get() - Tulindexeles" when out of range. The records are
  // made on the first call; the references stay valid while this list lives.
  const Dependency& get(int index) const;

  // The ids of the left and right side of the dependency at `index`, which
  // must be valid: the names of get(index).left() and .right() in order,
  // without making the records.
  IdSpan leftIds(int index) const { return span(begin_[index], split_[index]); }
  IdSpan rightIds(int index) const { return span(split_[index], begin_[index + 1]); }
  // The names of every side, a name each time a side holds it.
  std::size_t namesWritten() const { return ids_.size(); }

  // Moves the list onto `names`: each name of its table is interned there,
  // in the order of its id, and the list uses `names` from then on. Reading
  // a section into a table of its own and then moving it onto the table of
  // the text before it gives the ids that reading into that table would.
  void moveTo(std::shared_ptr<NameTable> names);

  // The closure of `set` under all the dependencies, as a new set: the names
  // of `set` in their order, then each newly reached name in the order in
  // which repeated passes over the list in file order would first add it.
  // Runs in O(size of the list x log).
  std::unique_ptr<AttributeSet> close_set(const AttributeSet& set) const;

  // The problem file's line number of the dependency at `index` (valid),
  // counted as the constructor's `firstLineNumber` counts.
  long long lineNumber(int index) const;

  const std::shared_ptr<NameTable>& table() const { return names_; }

 private:
  void read(std::string_view section, long long firstLineNumber);
  IdSpan span(std::uint32_t from, std::uint32_t to) const {
    return {ids_.data() + from, ids_.data() + to};
  }
  const std::vector<Dependency>& records() const;

  std::shared_ptr<NameTable> names_;
  // Both sides of every dependency, one after another, without repeats
  // within a side: dependency d's left side is ids_[begin_[d], split_[d]),
  // its right side ids_[split_[d], begin_[d + 1]). A million dependencies
  // take a few bytes each this way; records cost some eighty.
  std::vector<NameId> ids_;
  std::vector<std::uint32_t> begin_{0};
  std::vector<std::uint32_t> split_;
  // The records, made on the first get().
  mutable std::unique_ptr<std::once_flag> recordsMade_ = std::make_unique<std::once_flag>();
  mutable std::vector<Dependency> records_;
  long long firstLineNumber_ = 1;
  // For each skipped line, how many dependencies came before it: skipped
  // lines are rare, so line numbers cost nothing when there are none.
  std::vector<std::size_t> skippedAfter_;
};

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_DEPENDENCIES_H_
