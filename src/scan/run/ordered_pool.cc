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

#include "scan/run/chunked_slots.h"

namespace tova::scan {

// Small files take microseconds each, so nothing is signalled per file: an
// index is claimed with one atomic add and marked finished with a store.
// The deliverer delivers all that are finished in order, and when the next
// one is not, it sleeps on a condition until a batch ahead of it is done:
// it names the last index of the batch, and only the worker that finishes
// that very index wakes it (a wake-up costs more than a small file). A
// worker that ran too far ahead sleeps until the deliverer catches up.
void ItemSupply::Add(size_t count) {
  known_.fetch_add(count, std::memory_order_release);
  if (waiting_.load() > 0) {
    std::lock_guard lock(mutex_);
    more_.notify_all();
  }
}

void ItemSupply::Close() {
  {
    std::lock_guard lock(mutex_);
    whole_.store(true, std::memory_order_release);
  }
  more_.notify_all();
}

void ItemSupply::WaitBeyond(size_t have, std::chrono::steady_clock::time_point until) {
  std::unique_lock lock(mutex_);
  waiting_.fetch_add(1);
  more_.wait_until(lock, until, [&] { return Known() > have || Whole(); });
  waiting_.fetch_sub(1);
}

int RunInOrder(size_t count, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
               const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle) {
  ItemSupply items(count);
  return RunInOrder(items, jobs, ahead, work, deliver, idle);
}

int RunInOrder(ItemSupply& items, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
               const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle) {
  using Clock = std::chrono::steady_clock;
  constexpr size_t kNobody = std::numeric_limits<size_t>::max();
  const auto kIdleEvery = std::chrono::milliseconds(100);
  jobs = std::max(1, jobs);
  ahead = std::max(ahead, static_cast<size_t>(jobs));
  ChunkedSlots<std::atomic<bool>> finished;
  std::atomic<size_t> next_claim{0};
  std::atomic<size_t> delivered{0};
  std::atomic<size_t> done{0};
  std::atomic<bool> stopping{false};
  std::atomic<int> workers_waiting{0};
  std::atomic<size_t> deliverer_waits_for{kNobody};
  std::mutex mutex;
  std::condition_variable workers_wake;
  std::condition_variable deliverer_wake;

  // Whether item index is one of the run's, waiting while it may still be
  // found; false once the supply is whole without it (or the run stops).
  auto known = [&](size_t index) {
    while (index >= items.Known()) {
      if (stopping.load()) return false;
      if (items.Whole()) return index < items.Known();
      items.WaitBeyond(index, Clock::now() + kIdleEvery);
    }
    return !stopping.load();
  };
  auto worker_loop = [&](int worker) {
    while (true) {
      const size_t index = next_claim.fetch_add(1);
      if (!known(index)) return;
      if (index >= delivered.load() + ahead) {
        std::unique_lock lock(mutex);
        workers_waiting.fetch_add(1);
        workers_wake.wait(lock, [&] { return stopping.load() || index < delivered.load() + ahead; });
        workers_waiting.fetch_sub(1);
        if (stopping.load()) return;
      }
      work(index, worker);
      finished[index].store(true, std::memory_order_release);
      done.fetch_add(1);
      if (deliverer_waits_for.load() == index) {
        std::lock_guard lock(mutex);
        deliverer_wake.notify_one();
      }
    }
  };
  std::vector<std::thread> threads;
  try {
    for (int w = 0; w < jobs && (!items.Whole() || static_cast<size_t>(w) < items.Known()); ++w) {
      threads.emplace_back(worker_loop, w);
    }
  } catch (const std::system_error&) {
    // The threads that started do the work; where none did, this one.
    if (threads.empty()) {
      for (size_t index = next_claim.fetch_add(1); known(index); index = next_claim.fetch_add(1)) {
        work(index, 0);
        deliver(index);
      }
      return 0;
    }
  }
  const int started = static_cast<int>(threads.size());

  auto last_idle = Clock::now();
  auto idle_when_due = [&] {
    if (Clock::now() - last_idle >= kIdleEvery) {
      idle(done.load());
      last_idle = Clock::now();
    }
  };
  // Within what the workers may run ahead of delivery, so that the batch's
  // last index is always one they can reach.
  const size_t batch = std::max<size_t>(1, std::min<size_t>(64, ahead / 2));
  // Where delivery throws (no memory left), the workers take no more and
  // end before the exception goes on.
  struct Ending {
    std::atomic<bool>& stopping;
    std::mutex& mutex;
    std::condition_variable& workers_wake;
    std::vector<std::thread>& threads;
    ~Ending() {
      {
        std::lock_guard lock(mutex);
        stopping.store(true);
      }
      workers_wake.notify_all();
      for (std::thread& t : threads) {
        if (t.joinable()) t.join();
      }
    }
  } ending{stopping, mutex, workers_wake, threads};
  for (size_t next = 0;;) {
    const size_t count = items.Known();
    if (next >= count) {
      if (items.Whole() && next >= items.Known()) break;
      items.WaitBeyond(next, last_idle + kIdleEvery);
      idle_when_due();
      continue;
    }
    if (!finished[next].load(std::memory_order_acquire)) {
      // The end of the batch, or, when that one is in already (a file
      // before it is slow), the first one still out: waiting for one that
      // is in would return at once, again and again.
      size_t until = std::min(next + batch - 1, count - 1);
      if (finished[until].load(std::memory_order_acquire)) until = next;
      std::unique_lock lock(mutex);
      deliverer_waits_for.store(until);
      // Finished between the look and the store: no wake-up will come.
      deliverer_wake.wait_until(lock, last_idle + kIdleEvery,
                                [&] { return finished[until].load(std::memory_order_acquire); });
      deliverer_waits_for.store(kNobody);
      lock.unlock();
      idle_when_due();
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
