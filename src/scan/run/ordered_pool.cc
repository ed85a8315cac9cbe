#include "scan/run/ordered_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tova::scan {

// Small files take microseconds each, so nothing is signalled per file: an
// index is claimed with one atomic add and marked finished with a store.
// The deliverer delivers all that are finished in order, and when the next
// one is not, it sleeps on a condition until a batch ahead of it is done:
// it names the last index of the batch, and only the worker that finishes
// that very index wakes it (a wake-up costs more than a small file). A
// worker that ran too far ahead sleeps until the deliverer catches up.
int RunInOrder(size_t count, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
               const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle) {
  constexpr size_t kNobody = std::numeric_limits<size_t>::max();
  jobs = std::max(1, jobs);
  ahead = std::max(ahead, static_cast<size_t>(jobs));
  std::vector<std::atomic<bool>> finished(count);
  std::atomic<size_t> next_claim{0};
  std::atomic<size_t> delivered{0};
  std::atomic<size_t> done{0};
  std::atomic<int> workers_waiting{0};
  std::atomic<size_t> deliverer_waits_for{kNobody};
  std::mutex mutex;
  std::condition_variable workers_wake;
  std::condition_variable deliverer_wake;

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
      if (deliverer_waits_for.load() == index) {
        std::lock_guard lock(mutex);
        deliverer_wake.notify_one();
      }
    }
  };
  std::vector<std::thread> threads;
  try {
    for (int w = 0; w < jobs && static_cast<size_t>(w) < count; ++w) threads.emplace_back(worker_loop, w);
  } catch (const std::system_error&) {
    // The threads that started do the work; where none did, this one.
    if (threads.empty()) {
      for (size_t index = next_claim.fetch_add(1); index < count; index = next_claim.fetch_add(1)) {
        work(index, 0);
        deliver(index);
      }
      return static_cast<int>(threads.size());
    }
  }
  const int started = static_cast<int>(threads.size());

  using Clock = std::chrono::steady_clock;
  const auto kIdleEvery = std::chrono::milliseconds(100);
  auto last_idle = Clock::now();
  // Within what the workers may run ahead of delivery, so that the batch's
  // last index is always one they can reach.
  const size_t batch = std::max<size_t>(1, std::min<size_t>(64, ahead / 2));
  // Where delivery throws (no memory left), the workers take no more and
  // end before the exception goes on.
  struct Ending {
    std::atomic<size_t>& next_claim;
    std::atomic<size_t>& delivered;
    std::mutex& mutex;
    std::condition_variable& workers_wake;
    std::vector<std::thread>& threads;
    size_t count;
    ~Ending() {
      next_claim.store(count);
      {
        std::lock_guard lock(mutex);
        delivered.store(count);
      }
      workers_wake.notify_all();
      for (std::thread& t : threads) {
        if (t.joinable()) t.join();
      }
    }
  } ending{next_claim, delivered, mutex, workers_wake, threads, count};
  for (size_t next = 0; next < count;) {
    if (!finished[next].load()) {
      // The end of the batch, or, when that one is in already (a file
      // before it is slow), the first one still out: waiting for one that
      // is in would return at once, again and again.
      size_t until = std::min(next + batch - 1, count - 1);
      if (finished[until].load()) until = next;
      std::unique_lock lock(mutex);
      deliverer_waits_for.store(until);
      // Finished between the look and the store: no wake-up will come.
      deliverer_wake.wait_until(lock, last_idle + kIdleEvery, [&] { return finished[until].load(); });
      deliverer_waits_for.store(kNobody);
      lock.unlock();
      if (Clock::now() - last_idle >= kIdleEvery) {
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
  return started;
}

}  // namespace tova::scan
