#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tova::repair {

// Jobs run in turn on a thread of their own: the reads ahead and the writes
// behind that overlap the scan. The thread starts with the first job, so a
// run that posts none never has one, and it blocks every signal: signals
// keep reaching the main thread, where their handlers expect them.
//
// Each job posted is waited for once, in the order they were posted; a job
// that throws keeps its exception for its Wait, which throws it in the
// caller's thread. Where no thread can be started the job runs at once, and
// its exception still waits for its Wait.
//
// Waking a sleeping thread costs the waker a system call and, on a virtual
// machine, an interrupt to another processor: several microseconds, more
// than a short job's hand-over is worth. So where the machine has a
// processor for each thread of the scan, both sides look for work (the
// helper) or a finished job (Wait) for a short while before they sleep,
// and a hand-over at the pace of a scan finds the other side awake.
class HelperThread {
 public:
  // name: the thread's name as tools show it (at most 15 characters).
  explicit HelperThread(const char* name) : name_(name) {}
  ~HelperThread() { Stop(); }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Queues the job behind those posted before.
  void Post(std::function<void()> job);
  // Until the oldest job not yet waited for is done; throws its exception.
  // Returns at once when every job has been waited for.
  void Wait();
  // Whether a job posted is not yet done. Never waits.
  bool Busy();
  // Until every job posted is done, then ends the thread (the next Post
  // starts another). What came of the jobs stays for their Waits. Never
  // throws.
  void Stop() noexcept;
  // Stop, and what came of the jobs is forgotten: a new run.
  void Reset() noexcept;

 private:
  void StartThread();
  void Serve();
  // Whether a Wait would return without sleeping.
  bool WaitIsOver() const {
    return outcomes_ready_.load(std::memory_order_acquire) > 0 || unfinished_.load(std::memory_order_acquire) == 0;
  }
  static std::exception_ptr Run(const std::function<void()>& job) noexcept;

  const char* name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Changed under mutex_; the counts are atomic so that a side looking
  // before it sleeps may read them without the lock.
  std::deque<std::function<void()>> queue_;  // posted, not yet taken by the thread
  std::atomic<int> queued_{0};               // queue_.size()
  std::atomic<int> unfinished_{0};           // posted and not yet done
  std::deque<std::exception_ptr> outcomes_;  // of the jobs done, not yet waited for, oldest first
  std::atomic<int> outcomes_ready_{0};       // outcomes_.size()
  std::atomic<bool> ending_{false};          // the thread is to end once idle
  std::thread thread_;
  bool no_thread_ = false;  // starting one failed: jobs run at once
};

}  // namespace tova::repair
