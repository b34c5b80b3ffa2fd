#ifndef DEPKEEP_DESIGN_LOCAL_SET_H_
#define DEPKEEP_DESIGN_LOCAL_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/Bits.h"

namespace depkeep {

// A set of a schema's names by their place in the schema (0 .. size-1), a
// bit each: subset tests over keys and transversals cost a few words.
class LocalSet {
 public:
  LocalSet() = default;
  explicit LocalSet(std::size_t size) : words_((size + 63) / 64, 0) {}
  static LocalSet full(std::size_t size) {
    LocalSet set(size);
    for (std::size_t i = 0; i < size; ++i) set.add(i);
    return set;
  }

  void add(std::size_t i) { set_bit(words_, i); }
  void remove(std::size_t i) { words_[i / 64] &= ~(std::uint64_t{1} << (i % 64)); }
  bool has(std::size_t i) const { return has_bit(words_, i); }

  bool subsetOf(const LocalSet& other) const {
    for (std::size_t w = 0; w < words_.size(); ++w)
      if (words_[w] & ~other.words_[w]) return false;
    return true;
  }
  bool intersects(const LocalSet& other) const {
    for (std::size_t w = 0; w < words_.size(); ++w)
      if (words_[w] & other.words_[w]) return true;
    return false;
  }
  LocalSet& operator|=(const LocalSet& other) {
    for (std::size_t w = 0; w < words_.size(); ++w) words_[w] |= other.words_[w];
    return *this;
  }
  LocalSet& operator&=(const LocalSet& other) {
    for (std::size_t w = 0; w < words_.size(); ++w) words_[w] &= other.words_[w];
    return *this;
  }
  LocalSet& operator-=(const LocalSet& other) {
    for (std::size_t w = 0; w < words_.size(); ++w) words_[w] &= ~other.words_[w];
    return *this;
  }
  bool operator==(const LocalSet& other) const { return words_ == other.words_; }
  bool operator!=(const LocalSet& other) const { return words_ != other.words_; }

  bool empty() const {
    for (std::uint64_t w : words_)
      if (w) return false;
    return true;
  }
  std::size_t count() const {
    std::size_t n = 0;
    for (std::uint64_t w : words_) n += static_cast<std::size_t>(__builtin_popcountll(w));
    return n;
  }
  // Calls `visit(i)` for each member, ascending.
  template <typename Visit>
  void forEach(Visit visit) const {
    for_each_bit(words_, visit);
  }

 private:
  std::vector<std::uint64_t> words_;
};

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_LOCAL_SET_H_
