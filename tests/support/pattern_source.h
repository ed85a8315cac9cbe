#pragma once

// A byte source of any size whose bytes follow from their offsets, for
// tests of the file browser: it holds no memory of its own, counts what it
// is asked to read, and fails its reads on demand.

#include <algorithm>
#include <cstdint>

#include "ui/byte_source.h"

namespace tova::test {

class PatternSource : public ui::ByteSource {
 public:
  // The byte at an offset: the offset's low byte, mixed with its line so
  // that lines differ.
  static uint8_t ByteAt(int64_t offset) { return static_cast<uint8_t>(offset ^ (offset >> 4) * 7); }

  explicit PatternSource(int64_t size) : size_(size) {}
  int64_t Size() const override { return size_; }
  ssize_t ReadAt(int64_t offset, uint8_t* into, size_t count) override {
    ++reads;
    largest_read = std::max(largest_read, count);
    if (fail) return -1;
    const int64_t end = std::min<int64_t>(size_, offset + static_cast<int64_t>(count));
    for (int64_t at = offset; at < end; ++at) into[at - offset] = ByteAt(at);
    bytes_read += std::max<int64_t>(0, end - offset);
    return static_cast<ssize_t>(std::max<int64_t>(0, end - offset));
  }

  int reads = 0;
  size_t largest_read = 0;
  int64_t bytes_read = 0;
  bool fail = false;

 private:
  int64_t size_;
};

}  // namespace tova::test
