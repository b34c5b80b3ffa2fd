#ifndef DEPKEEP_HUGE_PAGES_H_
#define DEPKEEP_HUGE_PAGES_H_

#include <cstddef>
#include <vector>

namespace depkeep {

// Asks the kernel to back [data, data + bytes) with huge pages when it is
// first touched. Large problems read through big arrays at random, and with
// small pages the page faults and TLB misses cost more than the work. Call it
// on fresh, untouched memory; a no-op where unsupported or for small ranges.
void advise_huge_pages(const void* data, std::size_t bytes);

// Prepares the allocator for a program about to build about `bytes` of
// large lists: blocks of a MiB or more get mappings of their own, which go
// back to the system when freed (so lists that grew by doubling, and tables
// dropped after use, leave nothing resident), and threads share one heap.
// The owners of large lists advise them (reserve_advised). Does nothing
// below 64 MiB, or where unsupported.
void prefer_huge_pages_for_heap(std::size_t bytes);

// Reserves room for `count` elements in `list`, and advises the new block
// when the list had to move: for large lists filled right after.
template <typename T>
void reserve_advised(std::vector<T>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  list.reserve(count);
  advise_huge_pages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

}  // namespace depkeep

#endif  // DEPKEEP_HUGE_PAGES_H_
