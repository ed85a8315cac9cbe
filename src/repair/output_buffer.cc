#include "repair/output_buffer.h"

#include <cstring>

#include "repair/fix_marker.h"

namespace tova::repair {

namespace {
// A window piece shorter than this is copied at once rather than begin a
// stretch: in damaged text the next piece rarely follows it.
constexpr size_t kShortestStretch = 32;
}  // namespace

OutputBuffer::OutputBuffer(const InputWindow& window) : window_(window) {}

void OutputBuffer::Start(File* output, bool write_behind) {
  output_ = output;
  passed_begin_ = passed_end_ = nullptr;
  next_ = 1;
  free_ = kOutputBufferSize;
  batch_.Clear(write_behind);
}

void OutputBuffer::WriteOutLoad() {
  const size_t size = buffered();
  if (size > 0) {
    batch_.LoadWrittenOut(*output_, size);
    if (on_write_out_) on_write_out_(size);
  }
  next_ = 1;
  free_ = kOutputBufferSize;
}

void OutputBuffer::CopyPassedStretchNow() {
  auto count = static_cast<size_t>(passed_end_ - passed_begin_);
  const uint8_t* from = passed_begin_;
  // Bytes no one will read need not be there: only the marker rule looks
  // at the buffer, and at its last bytes only.
  if (!keeps_output_ && count > kFixMarker.size()) {
    from += count - kFixMarker.size();
    count = kFixMarker.size();
  }
  std::memcpy(batch_.Load() + (buffered() - count), from, count);
  passed_begin_ = passed_end_ = nullptr;
}

void OutputBuffer::AppendOtherPiece(const uint8_t* bytes, size_t count) {
  CopyPassedStretch();
  if (static_cast<size_t>(free_) < count) WriteOutLoad();
  if (count > kOutputBufferSize) {
    // Its head is written out on its own, its last 25000 bytes buffered,
    // so the marker rule still sees the bytes appended last.
    const size_t head = count - kOutputBufferSize;
    batch_.HoldPiece(*output_, bytes, head);
    if (on_write_out_) on_write_out_(head);
    bytes += head;
    count = kOutputBufferSize;
  }
  if (count >= kShortestStretch && window_.Holds(bytes)) {
    passed_begin_ = bytes;  // window bytes: a new stretch
    passed_end_ = bytes + count;
  } else {
    std::memcpy(batch_.Load() + buffered(), bytes, count);
  }
  next_ += count;
  free_ -= static_cast<int>(count);
}

bool OutputBuffer::AddFixMarker() {
  CopyPassedStretch();
  if (!MarkerDue(batch_.Load(), buffered())) return false;
  Append(FixMarkerBytes(), kFixMarker.size());
  return true;
}

void OutputBuffer::Flush() {
  CopyPassedStretch();
  const size_t size = buffered();
  batch_.WriteAll(*output_, size);
  if (size > 0 && on_write_out_) on_write_out_(size);
}

void OutputBuffer::WriteHeldLoads() {
  CopyPassedStretch();
  batch_.WriteHeldLoads(*output_, buffered());
}

}  // namespace tova::repair
