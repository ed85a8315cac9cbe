#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace tova::repair {

// One job at a time on a thread of its own: the reads ahead and the writes
// behind that overlap the scan. The thread starts with the first job, so a
// run that posts none never has one, and it blocks every signal: signals
// keep reaching the main thread, where their handlers expect them.
//
// A job that throws keeps its exception for the next Wait, which throws it
// in the caller's thread. Where no thread can be started the job runs at
// once, and its exception still waits for Wait.
class HelperThread {
 public:
  // name: the thread's name as tools show it (at most 15 characters).
  explicit HelperThread(const char* name) : name_(name) {}
  ~HelperThread() { Stop(); }
  HelperThread(const HelperThread&) = delete;
  HelperThread& operator=(const HelperThread&) = delete;

  // Hands the job over. The job posted before must have been waited for.
  void Post(std::function<void()> job);
  // Until the job posted last is done; throws its exception, once.
  void Wait();
  // Whether the job posted last is still running. Never waits for it.
  bool Busy();
  // Until the job posted last is done, then ends the thread (the next Post
  // starts another). The job's exception stays for Wait. Never throws.
  void Stop() noexcept;
  // Stop, and the job's exception is forgotten: a new run.
  void Reset() noexcept;

 private:
  void StartThread();
  void Serve();
  static std::exception_ptr Run(const std::function<void()>& job) noexcept;

  const char* name_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // posted, not yet taken by the thread
  bool pending_ = false;       // a job is posted and not yet done
  bool ending_ = false;        // the thread is to end once idle
  std::exception_ptr failure_;
  std::thread thread_;
  bool no_thread_ = false;  // starting one failed: jobs run at once
};

}  // namespace tova::repair
