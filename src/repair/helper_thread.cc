#include "repair/helper_thread.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <chrono>
#include <utility>

namespace tova::repair {

namespace {

// How long a side looks for the other before it sleeps: longer than the
// gap between a scan's hand-overs (a block of input or a batch of output
// every 100 to 200 microseconds at full speed), short enough that an idle
// helper soon stops costing a processor.
constexpr std::chrono::microseconds kLookBeforeSleep{250};

// The scan and its two helpers each need a processor for looking to pay;
// with fewer, the one looking only delays the one it waits for.
bool LookingPays() {
  static const bool pays = [] {
    cpu_set_t usable;
    return sched_getaffinity(0, sizeof usable, &usable) == 0 && CPU_COUNT(&usable) >= 3;
  }();
  return pays;
}

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// Looks at ready() until it holds or kLookBeforeSleep has passed; returns
// whether it held.
template <typename Ready>
bool LookBeforeSleep(Ready ready) {
  if (ready()) return true;
  if (!LookingPays()) return false;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 1;; ++k) {
    PauseBriefly();
    if (ready()) return true;
    if (k % 64 == 0 && std::chrono::steady_clock::now() - start > kLookBeforeSleep) return false;
  }
}

}  // namespace

std::exception_ptr HelperThread::Run(const std::function<void()>& job) noexcept {
  try {
    job();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

void HelperThread::StartThread() {
  // The new thread inherits the mask in force when it is made: every signal
  // blocked, from its first instruction on. Ours comes back at once; a
  // signal that arrives meanwhile waits for it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this] { Serve(); });
    pthread_setname_np(thread_.native_handle(), name_);
  } catch (...) {
    no_thread_ = true;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void HelperThread::Serve() {
  const auto has_work = [this] {
    return queued_.load(std::memory_order_acquire) > 0 || ending_.load(std::memory_order_acquire);
  };
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!has_work()) {
      lock.unlock();
      LookBeforeSleep(has_work);
      lock.lock();
      changed_.wait(lock, has_work);
    }
    if (queue_.empty()) return;
    const std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    queued_.fetch_sub(1, std::memory_order_relaxed);
    lock.unlock();
    std::exception_ptr failure = Run(job);
    lock.lock();
    outcomes_.push_back(std::move(failure));
    outcomes_ready_.fetch_add(1, std::memory_order_release);
    unfinished_.fetch_sub(1, std::memory_order_release);
    changed_.notify_all();
  }
}

void HelperThread::Post(std::function<void()> job) {
  if (!thread_.joinable() && !no_thread_) StartThread();
  if (no_thread_) {
    std::exception_ptr failure = Run(job);
    std::lock_guard lock(mutex_);
    outcomes_.push_back(std::move(failure));
    outcomes_ready_.fetch_add(1, std::memory_order_release);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    unfinished_.fetch_add(1, std::memory_order_relaxed);
    queued_.fetch_add(1, std::memory_order_release);
  }
  changed_.notify_all();
}

void HelperThread::Wait() {
  LookBeforeSleep([this] { return WaitIsOver(); });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return WaitIsOver(); });
  if (outcomes_.empty()) return;
  std::exception_ptr failure = std::move(outcomes_.front());
  outcomes_.pop_front();
  outcomes_ready_.fetch_sub(1, std::memory_order_relaxed);
  if (failure) std::rethrow_exception(failure);
}

bool HelperThread::Busy() { return unfinished_.load(std::memory_order_acquire) > 0; }

void HelperThread::Stop() noexcept {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return unfinished_.load(std::memory_order_acquire) == 0; });
    ending_.store(true, std::memory_order_release);
  }
  changed_.notify_all();
  thread_.join();
  ending_.store(false, std::memory_order_relaxed);
}

void HelperThread::Reset() noexcept {
  Stop();
  std::lock_guard lock(mutex_);
  outcomes_.clear();
  outcomes_ready_.store(0, std::memory_order_relaxed);
}

}  // namespace tova::repair
