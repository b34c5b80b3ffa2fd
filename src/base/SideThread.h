#ifndef DEPKEEP_BASE_SIDE_THREAD_H_
#define DEPKEEP_BASE_SIDE_THREAD_H_

#include <exception>
#include <functional>
#include <thread>

namespace depkeep {

// Work done on a thread of its own while the caller goes on. Where no
// thread can start (the page's WebAssembly, or a process at its limit),
// the work runs in the caller when joined, so the result is the same.
class SideThread {
 public:
  explicit SideThread(std::function<void()> work);
  // Waits for the work; a failure it had is dropped, as the caller is
  // already failing.
  ~SideThread();
  SideThread(const SideThread&) = delete;
  SideThread& operator=(const SideThread&) = delete;

  // Waits for the work (or does it), then throws what it threw.
  void join();

 private:
  std::function<void()> work_;  // run by the thread, or by join() when none started
  std::thread thread_;
  std::exception_ptr failure_;
};

}  // namespace depkeep

#endif  // DEPKEEP_BASE_SIDE_THREAD_H_
