#ifndef DEPKEEP_PROBLEM_FORMAT_H_
#define DEPKEEP_PROBLEM_FORMAT_H_

#include <string_view>
#include <vector>

#include "problem/AttributeSet.h"
#include "problem/StringTokenizer.h"

namespace depkeep {

// How the problem file's lines split into attribute names, shared by the
// decomposition and dependency readers: blank, comma and parentheses
// separate names; apostrophes quote.
inline constexpr const char* kNameSeparators = " ,()";
inline constexpr char kNameQuote = '\'';

// Cuts names out of problem-file text, as a StringTokenizer with the rules
// above would, but as views into the text, without copies. Names can be
// queued from many lines and interned as one batch, which lets the cache
// misses of the lookups overlap.
class NameReader {
 public:
  NameReader();

  // Adds every name of `text` to `set`, in order; `set` must have a table.
  void addNames(std::string_view text, AttributeSet& set);
  // True when `text` holds at least one name.
  bool hasName(std::string_view text) const;

  // Queues the names of `text`, which must stay alive until intern();
  // returns how many names are queued in all.
  std::size_t queue(std::string_view text);
  // Interns the queued names in `table`.
  void intern(NameTable& table);
  // Adds queued names [from, to) to `set`, whose table intern() was given.
  void addInterned(std::size_t from, std::size_t to, AttributeSet& set) const;
  // Appends the ids of queued names [from, to), once interned, to `ids`,
  // leaving out those already appended since `ids` had `start` elements.
  void appendDistinct(std::size_t from, std::size_t to, std::size_t start,
                      std::vector<NameId>& ids);
  void clear();

 private:
  TokenRules rules_;
  std::vector<std::string_view> names_;
  std::vector<NameId> ids_;
  // For long lists, appendDistinct() marks the ids it appends with a stamp.
  std::vector<std::uint32_t> seenAt_;
  std::uint32_t stamp_ = 0;
};

}  // namespace depkeep

#endif  // DEPKEEP_PROBLEM_FORMAT_H_
