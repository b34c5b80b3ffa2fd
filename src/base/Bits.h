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

}  // namespace depkeep

#endif  // DEPKEEP_BASE_BITS_H_
