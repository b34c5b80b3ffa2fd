#include "base/Hash.h"

#include <chrono>
#include <random>

namespace depkeep {

namespace {

std::uint64_t fresh_key() {
  std::uint64_t key = 0;
  try {
    std::random_device device;
    key = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy source: the clock still differs from run to run.
  }
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return mix64(key ^ static_cast<std::uint64_t>(now) ^ reinterpret_cast<std::uintptr_t>(&key));
}

}  // namespace

std::uint64_t process_hash_key() {
  static const std::uint64_t key = fresh_key();
  return key;
}

}  // namespace depkeep
