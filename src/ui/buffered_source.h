#pragma once

// A byte source read through one bounded buffer: the part a browser shows
// is read with what lies around it, so that the next pages need no read,
// and memory stays the same whatever the source's size. Searches read
// through the same buffer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/byte_search.h"
#include "ui/byte_source.h"

namespace tova::ui {

class BufferedSource {
 public:
  // capacity: the buffer's size in bytes (raised to a page of the reads).
  explicit BufferedSource(size_t capacity);

  // Takes source. Of a source of 2 GiB or more, the first 2 GiB - 1 bytes
  // count: offsets are 32-bit.
  void Open(std::unique_ptr<ByteSource> source);
  void Close();
  bool IsOpen() const { return source_ != nullptr; }
  int32_t Size() const { return size_; }

  // Room for at least bytes (a screenful) from now on.
  void Reserve(size_t bytes);
  // The bytes from from up to to are held once it returns true; false when
  // the read fails. Reads only when they are not held already.
  bool Load(int64_t from, int64_t to);
  bool Holds(int64_t from, int64_t to) const {
    return from >= start_ && to <= start_ + length_;
  }
  // The held byte at offset (Holds(offset, offset + 1)).
  const uint8_t* At(int64_t offset) const { return &buffer_[static_cast<size_t>(offset - start_)]; }

  // SearchSource over the whole source through the buffer; what was held
  // is read again at the next Load.
  SearchOutcome Search(const ByteMatcher& matcher, bool backward, int64_t from, int64_t& found);

 private:
  std::unique_ptr<ByteSource> source_;
  std::vector<uint8_t> buffer_;
  int64_t start_ = 0;   // the source offset of the buffer's first byte
  int64_t length_ = 0;  // bytes held
  int32_t size_ = 0;
};

}  // namespace tova::ui
