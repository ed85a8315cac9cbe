#pragma once

// Slots numbered from 0 with no count given beforehand, for the items of a
// run that are still being found while the first are done. A chunk of
// slots is made when one of them is first reached, by whichever thread
// reaches it, and a slot never moves; what it holds is its users' to share
// safely (one writes it before it tells the others of it). Each chunk is
// twice the one before, so that a run of one file costs a few hundred
// slots and one of millions a few dozen chunks.

#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <stdexcept>

namespace tova::scan {

template <class T>
class ChunkedSlots {
 public:
  static constexpr size_t kFirst = 256;
  static constexpr size_t kChunks = 32;
  static constexpr size_t kMost = kFirst * ((size_t{1} << kChunks) - 1);  // more than a run ever holds

  ChunkedSlots() = default;
  ~ChunkedSlots() {
    for (std::atomic<T*>& chunk : chunks_) delete[] chunk.load(std::memory_order_relaxed);
  }
  ChunkedSlots(const ChunkedSlots&) = delete;
  ChunkedSlots& operator=(const ChunkedSlots&) = delete;

  T& operator[](size_t index) {
    if (index >= kMost) throw std::length_error("more items than a run takes");
    // Chunk k holds kFirst << k slots, from kFirst * (2^k - 1) on.
    const size_t k = static_cast<size_t>(std::bit_width(index / kFirst + 1)) - 1;
    const size_t from = kFirst * ((size_t{1} << k) - 1);
    std::atomic<T*>& chunk = chunks_[k];
    T* slots = chunk.load(std::memory_order_acquire);
    if (slots == nullptr) {
      T* made = new T[kFirst << k]();
      if (chunk.compare_exchange_strong(slots, made, std::memory_order_acq_rel)) {
        slots = made;
      } else {
        delete[] made;  // another thread made it first: slots is its
      }
    }
    return slots[index - from];
  }

 private:
  std::array<std::atomic<T*>, kChunks> chunks_{};
};

}  // namespace tova::scan
