#include "base/HugePages.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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
  const int pad = static_cast<int>(std::min<std::size_t>(bytes, INT_MAX));
  // Grow the heap in one step, and keep blocks of up to 32 MiB in it so
  // that they share the advice.
  mallopt(M_TOP_PAD, pad);
  mallopt(M_TRIM_THRESHOLD, pad);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // A block larger than what the heap has left makes it grow now; volatile,
  // or the compiler drops an allocation that nothing reads.
  char* const start = static_cast<char*>(sbrk(0));
  void* volatile const probe = malloc(16 << 20);
  char* const end = static_cast<char*>(sbrk(0));
  free(probe);
  // Threads started later keep heaps of their own: sharing this one made
  // the accounts' threads wait for one another's allocations (up to a
  // third of a run), for a fifth less memory.
  if (end - start >= pad) {
    advise_huge_pages(start, static_cast<std::size_t>(end - start));
  } else {
    // The heap could not grow (a memory limit, say): back to the defaults,
    // so that later growth asks for no more than it needs.
    constexpr int kDefault = 128 * 1024;
    mallopt(M_TOP_PAD, kDefault);
    mallopt(M_TRIM_THRESHOLD, kDefault);
    mallopt(M_MMAP_THRESHOLD, kDefault);
  }
#else
  (void)bytes;
#endif
}

ZeroedBlock::ZeroedBlock(std::size_t bytes) {
#if defined(__linux__)
  constexpr std::size_t kMapFrom = std::size_t{1} << 20;
  constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
  if (bytes >= kMapFrom) {
    // Mapped with a huge page to spare, then trimmed to start on a huge-page
    // boundary, so that the advice covers all of it.
    const std::size_t length = (bytes + kHugePage - 1) & ~(kHugePage - 1);
    void* const raw = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + length + kHugePage;
    if (end > aligned + length)
      munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    data_ = reinterpret_cast<void*>(aligned);
    mappedBytes_ = length;
    advise_huge_pages(data_, length);
    return;
  }
#endif
  data_ = std::calloc(bytes > 0 ? bytes : 1, 1);
  if (data_ == nullptr) throw std::bad_alloc();
}

ZeroedBlock::~ZeroedBlock() { release(); }

ZeroedBlock::ZeroedBlock(ZeroedBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      mappedBytes_(std::exchange(other.mappedBytes_, 0)) {}

ZeroedBlock& ZeroedBlock::operator=(ZeroedBlock&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    mappedBytes_ = std::exchange(other.mappedBytes_, 0);
  }
  return *this;
}

void ZeroedBlock::release() {
  if (data_ == nullptr) return;
#if defined(__linux__)
  if (mappedBytes_ > 0) {
    munmap(data_, mappedBytes_);
    data_ = nullptr;
    return;
  }
#endif
  std::free(data_);
  data_ = nullptr;
}

}  // namespace depkeep
