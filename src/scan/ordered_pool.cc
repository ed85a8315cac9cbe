#include "scan/ordered_pool.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tova::scan {

void RunInOrder(size_t count, int jobs, const std::function<void(size_t index, int worker)>& work,
                const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle) {
  jobs = std::max(1, jobs);
  const size_t ahead = 4 * static_cast<size_t>(jobs) + 16;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> finished(count, 0);
  size_t next_claim = 0;
  size_t delivered = 0;
  size_t done = 0;

  auto worker_loop = [&](int worker) {
    std::unique_lock lock(mutex);
    while (true) {
      changed.wait(lock, [&] { return next_claim >= count || next_claim < delivered + ahead; });
      if (next_claim >= count) return;
      const size_t index = next_claim++;
      lock.unlock();
      work(index, worker);
      lock.lock();
      finished[index] = 1;
      ++done;
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (int w = 0; w < jobs && static_cast<size_t>(w) < count; ++w) threads.emplace_back(worker_loop, w);

  std::unique_lock lock(mutex);
  while (delivered < count) {
    if (!finished[delivered]) {
      changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return finished[delivered] != 0; });
      if (!finished[delivered]) {
        const size_t now_done = done;
        lock.unlock();
        idle(now_done);
        lock.lock();
        continue;
      }
    }
    const size_t index = delivered;
    lock.unlock();
    deliver(index);
    lock.lock();
    ++delivered;
    changed.notify_all();
  }
  lock.unlock();
  for (std::thread& t : threads) t.join();
}

}  // namespace tova::scan
