#ifndef DEPKEEP_DESIGN_WORK_LIMIT_H_
#define DEPKEEP_DESIGN_WORK_LIMIT_H_

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace depkeep {

// A limit on counted work that a search checks from time to time, and
// that another thread may lower while it runs: a search started before
// its limit is known runs under a generous one. The highest work checked
// tells afterwards whether the search would have passed a lower limit at
// one of its checks, so its answer is the one the lower limit gives,
// however early or late the lower limit came.
class WorkLimit {
 public:
  explicit WorkLimit(std::uint64_t limit) : limit_(limit) {}
  WorkLimit(const WorkLimit&) = delete;
  WorkLimit& operator=(const WorkLimit&) = delete;

  // True when `work` is past the limit; notes `work` as checked.
  bool passed(std::uint64_t work) {
    highestChecked_ = std::max(highestChecked_, work);
    return work > limit_.load(std::memory_order_relaxed);
  }
  // Never raises it.
  void lower(std::uint64_t limit) {
    std::uint64_t now = limit_.load(std::memory_order_relaxed);
    while (limit < now && !limit_.compare_exchange_weak(now, limit, std::memory_order_relaxed)) {
    }
  }
  // The highest work passed() was given; 0 before the first check.
  std::uint64_t highestChecked() const { return highestChecked_; }

 private:
  std::atomic<std::uint64_t> limit_;
  std::uint64_t highestChecked_ = 0;  // the searching thread's alone
};

}  // namespace depkeep

#endif  // DEPKEEP_DESIGN_WORK_LIMIT_H_
