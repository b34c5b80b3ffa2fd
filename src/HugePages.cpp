#include "HugePages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace depkeep {

void advise_huge_pages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  // Advice only; when the kernel declines, small pages serve as before.
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

void prefer_huge_pages_for_heap(std::size_t bytes) {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kWorthIt = std::size_t{64} << 20;
  if (bytes < kWorthIt) return;
  // The large lists are few: each gets a mapping of its own, which its
  // owner advises (reserve_advised) and which goes back to the system when
  // freed, so that lists that grew by doubling, and tables dropped after
  // use, leave nothing resident behind.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  // Other threads allocate here too, rather than in heaps of their own.
  mallopt(M_ARENA_MAX, 1);
#else
  (void)bytes;
#endif
}

}  // namespace depkeep
