#ifndef DEPKEEP_DEPENDENCIES_H_
#define DEPKEEP_DEPENDENCIES_H_

#include <istream>
#include <memory>
#include <vector>

#include "AttributeSet.h"

namespace depkeep {

// A functional dependency: left side -> right side. Owns both sets; never
// changes after construction.
class Dependency {
 public:
  Dependency(std::unique_ptr<AttributeSet> left, std::unique_ptr<AttributeSet> right);

  const AttributeSet& left() const { return *left_; }
  const AttributeSet& right() const { return *right_; }

 private:
  std::unique_ptr<AttributeSet> left_;
  std::unique_ptr<AttributeSet> right_;
};

// The dependencies of a problem, in file order (duplicates kept). Filled once
// by the constructor; read-only afterwards.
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

  int count() const;
  // The stored record at `index`. Throws AdbException
  // "Dependencies::get() - Tulindexeles" when out of range.
  const Dependency& get(int index) const;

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
  std::shared_ptr<NameTable> names_;
  std::vector<Dependency> dependencies_;
  long long firstLineNumber_;
  // For each skipped line, how many dependencies came before it: skipped
  // lines are rare, so line numbers cost nothing when there are none.
  std::vector<std::size_t> skippedAfter_;
};

}  // namespace depkeep

#endif  // DEPKEEP_DEPENDENCIES_H_
