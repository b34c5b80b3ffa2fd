#ifndef DEPKEEP_BASE_HUGE_PAGES_H_
#define DEPKEEP_BASE_HUGE_PAGES_H_

#include <cstddef>
#include <vector>

namespace depkeep {

// Asks the kernel to back [data, data + bytes) with huge pages when it is
// first touched. Large problems read through big arrays at random, and with
// small pages the page faults and TLB misses cost more than the work. Call it
// on fresh, untouched memory; a no-op where unsupported or for small ranges.
void advise_huge_pages(const void* data, std::size_t bytes);

// Lets the allocator's heap use huge pages too, for a program about to
// build about `bytes` of small objects: the heap grows by that much at once
// (address space only; nothing is touched) and the range is advised. Does
// nothing below 64 MiB, where small pages cost little, or where
// unsupported; when the heap cannot grow that far, the allocator's
// defaults are restored.
void prefer_huge_pages_for_heap(std::size_t bytes);

// Reserves room for `count` elements in `list`, and advises the new block
// when the list had to move: for large lists filled right after.
template <typename T>
void reserve_advised(std::vector<T>& list, std::size_t count) {
  if (count <= list.capacity()) return;
  list.reserve(count);
  advise_huge_pages(list.data() + list.size(), (list.capacity() - list.size()) * sizeof(T));
}

// Zero-filled memory for one large array, owned. Blocks of a MiB or more
// are mapped apart: they go back to the system when freed (a table that
// doubles leaves nothing resident behind), pages never touched cost
// nothing, and they are advised for huge pages. Smaller ones come from the
// heap. Throws std::bad_alloc when no memory is left.
class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  explicit ZeroedBlock(std::size_t bytes);
  ~ZeroedBlock();
  ZeroedBlock(ZeroedBlock&& other) noexcept;
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept;
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;

  void* data() const { return data_; }

 private:
  void release();

  void* data_ = nullptr;
  std::size_t mappedBytes_ = 0;  // 0 when the block came from the heap
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_HUGE_PAGES_H_
