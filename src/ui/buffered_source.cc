/*
 * Keeps one stretch of a source in memory, known by its start and length, and reads again only
 * when a wanted range falls outside it. A range longer than the buffer needs Reserve before Load.
 */
#include "ui/buffered_source.h"

#include <algorithm>
#include <limits>

namespace tova::ui {

namespace {

// Reads start at multiples of this, as the page cache holds them.
constexpr int64_t kAlignment = 4096;

}  // namespace

BufferedSource::BufferedSource(size_t capacity) : buffer_(std::max(capacity, size_t{kAlignment})) {}

void BufferedSource::Open(std::unique_ptr<ByteSource> source) {
  source_ = std::move(source);
  size_ = source_ == nullptr
              ? 0
              : static_cast<int32_t>(std::min<int64_t>(source_->Size(), std::numeric_limits<int32_t>::max()));
  length_ = 0;
}

void BufferedSource::Close() {
  source_.reset();
  size_ = 0;
  length_ = 0;
}

void BufferedSource::Reserve(size_t bytes) {
  if (buffer_.size() >= bytes) return;
  buffer_.resize(bytes);
  length_ = 0;
}

bool BufferedSource::Load(int64_t from, int64_t to) {
  to = std::min<int64_t>(to, size_);
  if (source_ == nullptr || from >= to || Holds(from, to)) return true;
  // A buffer's worth around what is wanted, so that the next pages need no
  // read.
  const auto capacity = static_cast<int64_t>(buffer_.size());
  // With capacity 8192 and a wanted range of 10000 to 10400, 3896 bytes of lead give 6104, rounded
  // down to 4096.
  int64_t start = std::max<int64_t>(0, from - (capacity - (to - from)) / 2) / kAlignment * kAlignment;
  // Rounding down can push the end out of reach; starting at from gives up alignment to hold the
  // range.
  if (start + capacity < to) start = from;
  const int64_t count = std::min<int64_t>(capacity, size_ - start);
  // A failed read may have overwritten part of the buffer, so the old bytes stop counting first.
  length_ = 0;
  if (source_->ReadAt(start, buffer_.data(), static_cast<size_t>(count)) != count) return false;
  start_ = start;
  length_ = count;
  return true;
}

SearchOutcome BufferedSource::Search(const ByteMatcher& matcher, bool backward, int64_t from, int64_t& found) {
  if (source_ == nullptr) return SearchOutcome::kNotFound;
  length_ = 0;
  return SearchSource(*source_, size_, buffer_, matcher, backward, from, found);
}

}  // namespace tova::ui
