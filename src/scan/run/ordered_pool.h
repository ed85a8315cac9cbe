#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace tova::scan {

// How many items a run has: all known from the start, or found while the
// first are done (a walk that goes on while the scan begins). One thread
// tells of more (Add) and of the end (Close); any thread may wait for them.
class ItemSupply {
 public:
  explicit ItemSupply(size_t count) : known_(count), whole_(true) {}  // all known
  ItemSupply() = default;                                             // coming
  ItemSupply(const ItemSupply&) = delete;
  ItemSupply& operator=(const ItemSupply&) = delete;

  // count more items are known: each one written before it is told of.
  void Add(size_t count = 1);
  // That is all.
  void Close();
  size_t Known() const { return known_.load(std::memory_order_acquire); }
  bool Whole() const { return whole_.load(std::memory_order_acquire); }
  // Until more than have are known, the supply is whole, or until passes.
  void WaitBeyond(size_t have, std::chrono::steady_clock::time_point until);

 private:
  std::atomic<size_t> known_{0};
  std::atomic<bool> whole_{false};
  std::atomic<int> waiting_{0};
  std::mutex mutex_;
  std::condition_variable more_;
};

// Runs work(index, worker) for every index the supply holds on jobs threads
// (worker numbers 0 .. jobs - 1, so each may keep its own buffers), and
// calls deliver(index) on the calling thread for each index in order, as
// soon as it and all before it are done. At most ahead items run ahead of
// delivery, so results do not pile up. While it waits the calling thread
// calls idle(done) every tenth of a second. work must not throw. Threads
// the system will not start are done without: the work goes to those that
// started, or, where none did, is done on the calling thread, each index
// delivered as soon as it is done. Returns how many threads worked (0: the
// calling thread alone).
int RunInOrder(ItemSupply& items, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
               const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle);

// The same for count items, all known.
int RunInOrder(size_t count, int jobs, size_t ahead, const std::function<void(size_t index, int worker)>& work,
               const std::function<void(size_t index)>& deliver, const std::function<void(size_t done)>& idle);

}  // namespace tova::scan
