#ifndef DEPKEEP_HUGE_PAGES_H_
#define DEPKEEP_HUGE_PAGES_H_

#include <cstddef>

namespace depkeep {

// Asks the kernel to back [data, data + bytes) with huge pages when it is
// first touched. Large problems read through big arrays at random, and with
// small pages the page faults and TLB misses cost more than the work. Call it
// on fresh, untouched memory; a no-op where unsupported or for small ranges.
void advise_huge_pages(const void* data, std::size_t bytes);

// Lets the allocator's heap use huge pages too, for a program about to
// build about `bytes` of small objects: the heap grows by that much at once
// (address space only; nothing is touched) and the range is advised, and
// threads started later share it instead of heaps of their own. Does
// nothing below 64 MiB, where small pages cost little, or where
// unsupported; when the heap cannot grow that far, the allocator's
// defaults are restored.
void prefer_huge_pages_for_heap(std::size_t bytes);

}  // namespace depkeep

#endif  // DEPKEEP_HUGE_PAGES_H_
