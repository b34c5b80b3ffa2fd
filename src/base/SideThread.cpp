/*
 * Starts the work in the constructor; join() waits for it or runs it, then passes on its failure.
 */
#include "base/SideThread.h"

#include <system_error>
#include <utility>

namespace depkeep {

SideThread::SideThread(std::function<void()> work) : work_(std::move(work)) {
  try {
    thread_ = std::thread([this] {
      try {
        work_();
      } catch (...) {
        // An exception leaving a thread's function would end the process, so it is kept for
        // join().
        failure_ = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    // No thread: join() does the work.
    return;
  }
}

SideThread::~SideThread() {
  if (thread_.joinable()) thread_.join();
}

void SideThread::join() {
  if (thread_.joinable()) {
    thread_.join();
    work_ = nullptr;
  } else if (work_) {
    std::exchange(work_, nullptr)();
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

}  // namespace depkeep
