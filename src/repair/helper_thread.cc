#include "repair/helper_thread.h"

#include <pthread.h>
#include <signal.h>

#include <utility>

namespace tova::repair {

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
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || ending_; });
    if (queue_.empty()) return;
    const std::function<void()> job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    std::exception_ptr failure = Run(job);
    lock.lock();
    outcomes_.push_back(std::move(failure));
    --unfinished_;
    changed_.notify_all();
  }
}

void HelperThread::Post(std::function<void()> job) {
  if (!thread_.joinable() && !no_thread_) StartThread();
  if (no_thread_) {
    std::exception_ptr failure = Run(job);
    std::lock_guard lock(mutex_);
    outcomes_.push_back(std::move(failure));
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(job));
    ++unfinished_;
  }
  changed_.notify_all();
}

void HelperThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !outcomes_.empty() || unfinished_ == 0; });
  if (outcomes_.empty()) return;
  std::exception_ptr failure = std::move(outcomes_.front());
  outcomes_.pop_front();
  if (failure) std::rethrow_exception(failure);
}

bool HelperThread::Busy() {
  std::lock_guard lock(mutex_);
  return unfinished_ > 0;
}

void HelperThread::Stop() noexcept {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return unfinished_ == 0; });
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
  ending_ = false;
}

void HelperThread::Reset() noexcept {
  Stop();
  std::lock_guard lock(mutex_);
  outcomes_.clear();
}

}  // namespace tova::repair
