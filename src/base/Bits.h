#ifndef DEPKEEP_BASE_BITS_H_
#define DEPKEEP_BASE_BITS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace depkeep {

// Sets of small numbers as bits in 64-bit words, number i in word i / 64,
// wherever the words live.
inline bool has_bit(const std::uint64_t* words, std::size_t i) {
  return ((words[i / 64] >> (i % 64)) & 1) != 0;
}
inline void set_bit(std::uint64_t* words, std::size_t i) {
  words[i / 64] |= std::uint64_t{1} << (i % 64);
}
inline void clear_bit(std::uint64_t* words, std::size_t i) {
  words[i / 64] &= ~(std::uint64_t{1} << (i % 64));
}
inline bool has_bit(const std::vector<std::uint64_t>& words, std::size_t i) {
  return has_bit(words.data(), i);
}
inline void set_bit(std::vector<std::uint64_t>& words, std::size_t i) { set_bit(words.data(), i); }
// Calls visit(i) for each number i of the `count` words, ascending.
template <typename Visit>
void for_each_bit(const std::uint64_t* words, std::size_t count, Visit visit) {
  for (std::size_t w = 0; w < count; ++w)
    for (std::uint64_t word = words[w]; word != 0; word &= word - 1)
      visit(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_BITS_H_
