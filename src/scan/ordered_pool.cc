#include "scan/ordered_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tova::scan {

// Small files take microseconds each, so nothing is signalled per file: an
// index is claimed with one atomic add and marked finished with a store,
// and the deliverer, when the next index is not finished yet, looks again
// a moment later and then delivers all that finished meanwhile. Only a
// thread that ran too far ahead sleeps until it is woken.
void RunInOrder(size_t count, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
                const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle) {
  jobs = std::max(1, jobs);
  ahead = std::max(ahead, static_cast<size_t>(jobs));
  std::vector<std::atomic<bool>> finished(count);
  std::atomic<size_t> next_claim{0};
  std::atomic<size_t> delivered{0};
  std::atomic<size_t> done{0};
  std::atomic<int> workers_waiting{0};
  std::mutex mutex;
  std::condition_variable workers_wake;

  auto worker_loop = [&](int worker) {
    while (true) {
      const size_t index = next_claim.fetch_add(1);
      if (index >= count) return;
      if (index >= delivered.load() + ahead) {
        std::unique_lock lock(mutex);
        workers_waiting.fetch_add(1);
        workers_wake.wait(lock, [&] { return index < delivered.load() + ahead; });
        workers_waiting.fetch_sub(1);
      }
      work(index, worker);
      finished[index].store(true);
      done.fetch_add(1);
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < jobs && static_cast<size_t>(w) < count; ++w) threads.emplace_back(worker_loop, w);

  using Clock = std::chrono::steady_clock;
  auto last_idle = Clock::now();
  for (size_t next = 0; next < count;) {
    if (!finished[next].load()) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      if (Clock::now() - last_idle >= std::chrono::milliseconds(100)) {
        idle(done.load());
        last_idle = Clock::now();
      }
      continue;
    }
    deliver(next);
    delivered.store(++next);
    if (workers_waiting.load() > 0) {
      std::lock_guard lock(mutex);
      workers_wake.notify_all();
    }
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace tova::scan
