#pragma once

// Slots numbered from 0 with no count given beforehand, for the items of a
// run that are still being found while the first are done. A chunk of
// slots is made when one of them is first reached, by whichever thread
// reaches it, and a slot never moves; what it holds is its users' to share
// safely (one writes it before it tells the others of it).

#include <atomic>
#include <cstddef>
#include <memory>
#include <stdexcept>

namespace tova::scan {

template <class T>
class ChunkedSlots {
 public:
  static constexpr size_t kMost = size_t{1} << 28;  // 268 million items

  ChunkedSlots() : chunks_(new std::atomic<T*>[kChunks]()) {}
  ~ChunkedSlots() {
    for (size_t k = 0; k < kChunks; ++k) delete[] chunks_[k].load(std::memory_order_relaxed);
  }
  ChunkedSlots(const ChunkedSlots&) = delete;
  ChunkedSlots& operator=(const ChunkedSlots&) = delete;

  T& operator[](size_t index) {
    if (index >= kMost) throw std::length_error("more items than a run takes");
    std::atomic<T*>& chunk = chunks_[index >> kShift];
    T* slots = chunk.load(std::memory_order_acquire);
    if (slots == nullptr) {
      T* made = new T[kChunkSize]();
      if (chunk.compare_exchange_strong(slots, made, std::memory_order_acq_rel)) {
        slots = made;
      } else {
        delete[] made;  // another thread made it first: slots is its
      }
    }
    return slots[index & (kChunkSize - 1)];
  }

 private:
  static constexpr size_t kShift = 12;
  static constexpr size_t kChunkSize = size_t{1} << kShift;
  static constexpr size_t kChunks = kMost >> kShift;
  std::unique_ptr<std::atomic<T*>[]> chunks_;
};

}  // namespace tova::scan
