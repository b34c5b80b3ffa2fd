#ifndef DEPKEEP_BASE_BITS_H_
#define DEPKEEP_BASE_BITS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace depkeep {

// Sets of small numbers as bits in 64-bit words, number i in word i / 64.
inline bool has_bit(const std::vector<std::uint64_t>& words, std::size_t i) {
  return ((words[i / 64] >> (i % 64)) & 1) != 0;
}
inline void set_bit(std::vector<std::uint64_t>& words, std::size_t i) {
  words[i / 64] |= std::uint64_t{1} << (i % 64);
}
// Calls visit(i) for each number i of `words`, ascending.
template <typename Visit>
void for_each_bit(const std::vector<std::uint64_t>& words, Visit visit) {
  for (std::size_t w = 0; w < words.size(); ++w)
    for (std::uint64_t word = words[w]; word != 0; word &= word - 1)
      visit(w * 64 + static_cast<std::size_t>(__builtin_ctzll(word)));
}

}  // namespace depkeep

#endif  // DEPKEEP_BASE_BITS_H_
