#ifndef DEPKEEP_DESIGN_LOCAL_SET_H_
#define DEPKEEP_DESIGN_LOCAL_SET_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Bits.h"

namespace depkeep {

// A set of a schema's names by their place in the schema (0 .. size-1), a
// bit each: subset tests over keys and transversals cost a few words. Sets
// of up to 128 places keep their words inline: a judgement makes many
// sets, and most schemas are small.
class LocalSet {
 public:
  LocalSet() = default;
  explicit LocalSet(std::size_t size) : wordCount_((size + 63) / 64) {
    if (wordCount_ > kInline) heap_.assign(wordCount_, 0);
  }
  static LocalSet full(std::size_t size) {
    LocalSet set(size);
    for (std::size_t i = 0; i < size; ++i) set.add(i);
    return set;
  }

  void add(std::size_t i) { set_bit(words(), i); }
  void remove(std::size_t i) { clear_bit(words(), i); }
  bool has(std::size_t i) const { return has_bit(words(), i); }

  bool subsetOf(const LocalSet& other) const {
    const std::uint64_t *mine = words(), *theirs = other.words();
    for (std::size_t w = 0; w < wordCount_; ++w)
      if (mine[w] & ~theirs[w]) return false;
    return true;
  }
  bool intersects(const LocalSet& other) const {
    const std::uint64_t *mine = words(), *theirs = other.words();
    for (std::size_t w = 0; w < wordCount_; ++w)
      if (mine[w] & theirs[w]) return true;
    return false;
  }
  LocalSet& operator|=(const LocalSet& other) {
    std::uint64_t* mine = words();
    const std::uint64_t* theirs = other.words();
    for (std::size_t w = 0; w < wordCount_; ++w) mine[w] |= theirs[w];
    return *this;
  }
  LocalSet& operator&=(const LocalSet& other) {
    std::uint64_t* mine = words();
    const std::uint64_t* theirs = other.words();
    for (std::size_t w = 0; w < wordCount_; ++w) mine[w] &= theirs[w];
    return *this;
  }
  LocalSet& operator-=(const LocalSet& other) {
    std::uint64_t* mine = words();
    const std::uint64_t* theirs = other.words();
    for (std::size_t w = 0; w < wordCount_; ++w) mine[w] &= ~theirs[w];
    return *this;
  }
  bool operator==(const LocalSet& other) const {
    return wordCount_ == other.wordCount_ &&
           std::equal(words(), words() + wordCount_, other.words());
  }
  bool operator!=(const LocalSet& other) const { return !(*this == other); }

  bool empty() const {
    return std::all_of(words(), words() + wordCount_, [](std::uint64_t w) { return w == 0; });
  }
  std::size_t count() const {
    std::size_t n = 0;
    for (std::size_t w = 0; w < wordCount_; ++w)
      n += static_cast<std::size_t>(__builtin_popcountll(words()[w]));
    return n;
  }
  // Calls `visit(i)` for each member, ascending.
  template <typename Visit>
  void forEach(Visit visit) const {
    for_each_bit(words(), wordCount_, visit);
  }

 private:
  static constexpr std::size_t kInline = 2;
  std::uint64_t* words() { return wordCount_ > kInline ? heap_.data() : inline_; }
  const std::uint64_t* words() const { return wordCount_ > kInline ? heap_.data() : inline_; }

  std::size_t wordCount_ = 0;
  std::uint64_t inline_[kInline] = {0, 0};
  std::vector<std::uint64_t> heap_;  // only past kInline words
};

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_LOCAL_SET_H_
