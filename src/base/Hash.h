#ifndef DEPKEEP_BASE_HASH_H_
#define DEPKEEP_BASE_HASH_H_

#include <cstdint>

namespace depkeep {

// The splitmix64 finalizer: a bijection of 64-bit words in which every bit
// of `x` reaches every bit of the result, low bits included.
inline std::uint64_t mix64(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ULL;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBULL;
  x ^= x >> 31;
  return x;
}

// Mixes each id of `ids` into `h`, in order.
template <typename Ids>
std::uint64_t mix_ids(std::uint64_t h, const Ids& ids) {
  for (auto id : ids) h = mix64(h ^ id);
  return h;
}

// A secret drawn once per process, for hashes that input must not be able
// to aim at one slot. Changes from run to run; never affects any output.
std::uint64_t process_hash_key();

}  // namespace depkeep

#endif  // DEPKEEP_BASE_HASH_H_
