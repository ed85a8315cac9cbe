#include "repair/stream_buffers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "repair/fix_marker.h"

namespace tova::repair {

namespace {
// A window piece shorter than this is copied at once rather than begin a
// stretch: in damaged text the next piece rarely follows it.
constexpr size_t kShortestStretch = 32;
}  // namespace

// Left uninitialised: only bytes read from a file are ever looked at, and a
// short run touches only the pages it reads into.
StreamBuffers::StreamBuffers()
    : stores_{std::unique_ptr<uint8_t[]>(new uint8_t[kStoreSize])}, store_(stores_[0].get()) {}

void StreamBuffers::DropReadAhead() {
  reader_.Reset();
  blocks_ahead_ = 0;
  passed_begin_ = passed_end_ = nullptr;
  view_ = 0;
  stored_end_ = 0;
  input_ended_ = false;
}

void StreamBuffers::ReadAheadForView() {
  if (!input_ended_ && stored_end_ < view_ + kInputWindowSize) {
    TakeNextBlock();
  } else if (view_ + kInputWindowSize > kStoreSize) {
    // The input has ended; the view still needs a whole window of store.
    const size_t kept = stored_end_ - view_;
    std::memmove(store_ + (kBlockAt - kept), store_ + view_, kept);
    view_ = kBlockAt - kept;
    stored_end_ = kBlockAt;
  }
}

void StreamBuffers::TakeNextBlock() {
  // Less than a window is kept here, so this moves < 15000 bytes for every
  // block that the window slides over.
  const size_t kept = stored_end_ - view_;
  size_t got = 0;
  if (blocks_ahead_ > 0) {
    --blocks_ahead_;
    reader_.Wait();  // a refused read of this block is thrown here
    const int next = (current_ + 1) % kStores;
    got = got_ahead_[next];
    std::memcpy(stores_[next].get() + (kBlockAt - kept), store_ + view_, kept);
    current_ = next;
    store_ = stores_[next].get();
  } else {
    std::memmove(store_ + (kBlockAt - kept), store_ + view_, kept);
    got = input_->Read(store_ + kBlockAt, kReadAheadSize);
  }
  view_ = kBlockAt - kept;
  stored_end_ = kBlockAt + got;
  if (got < kReadAheadSize) {
    input_ended_ = true;
  } else if (overlap_) {
    ReadBlocksAhead();
  }
}

void StreamBuffers::ReadBlocksAhead() {
  // Only the reader touches the input until the scan takes these blocks.
  for (; blocks_ahead_ < kBlocksAhead; ++blocks_ahead_) {
    const int into = (current_ + 1 + blocks_ahead_) % kStores;
    if (!stores_[into]) stores_[into].reset(new uint8_t[kStoreSize]);
    reader_.Post([this, into] {
      got_ahead_[into] = ahead_from_->Read(stores_[into].get() + kBlockAt, kReadAheadSize);
    });
  }
}

size_t StreamBuffers::ReadIntoWindow(File& file, size_t count) {
  DropReadAhead();
  count = std::min<size_t>(count, kInputWindowSize);
  return file.Read(Window(), count);
}

void StreamBuffers::FillWindow(int32_t input_size, int32_t text_start) {
  DropReadAhead();
  input_left = input_size - text_start;
  overlap_ = overlap_allowed && input_left > kOverlapAbove;
  ahead_from_ = input_;
  const int32_t want = std::clamp<int32_t>(input_left, 0, kInputWindowSize);
  if (want > 0) ReadAheadForView();
  const auto got = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(want), stored_end_ - view_));
  input_left -= got;
  more_input = input_left > 0;
  window_length = got;
  scan_pos = 1;
  output_free = kOutputBufferSize;
  output_next = 1;
  output_batch_.Clear(overlap_);
}

void StreamBuffers::RefillWindow() {
  CopyPassedStretch();
  const int keep = std::max(0, window_length - scan_pos + 1);
  // The bytes before scan_pos are consumed: the view moves past them, which
  // puts the kept tail at position 1 with the following input behind it.
  view_ += static_cast<size_t>(window_length - keep);
  ReadAheadForView();
  const size_t after_tail = stored_end_ - view_ - static_cast<size_t>(keep);
  const auto got = static_cast<int>(std::min<size_t>(static_cast<size_t>(kInputWindowSize - keep), after_tail));
  input_left -= got;
  more_input = input_left > 0;
  window_length = keep + got;
  if (on_refill) on_refill();
  scan_pos = 1;
}

void StreamBuffers::WriteOutLoad() {
  const auto size = static_cast<size_t>(output_next - 1);
  if (size > 0) {
    output_batch_.LoadWrittenOut(*output_, size);
    if (on_write_out) on_write_out(size);
  }
  output_next = 1;
  output_free = kOutputBufferSize;
}

void StreamBuffers::CopyPassedStretchNow() {
  auto count = static_cast<size_t>(passed_end_ - passed_begin_);
  const uint8_t* from = passed_begin_;
  // Bytes no one will read need not be there: only the marker rule looks
  // at the buffer, and at its last bytes only.
  if (!keeps_output && count > kFixMarker.size()) {
    from += count - kFixMarker.size();
    count = kFixMarker.size();
  }
  std::memcpy(output_batch_.Load() + (static_cast<size_t>(output_next - 1) - count), from, count);
  passed_begin_ = passed_end_ = nullptr;
}

void StreamBuffers::AppendOtherPiece(const uint8_t* bytes, size_t count) {
  CopyPassedStretch();
  if (static_cast<size_t>(output_free) < count) WriteOutLoad();
  if (count > kOutputBufferSize) {
    // Its head is written out on its own, its last 25000 bytes buffered,
    // so the marker rule still sees the bytes appended last.
    const size_t head = count - kOutputBufferSize;
    output_batch_.HoldPiece(*output_, bytes, head);
    if (on_write_out) on_write_out(head);
    bytes += head;
    count = kOutputBufferSize;
  }
  const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
  const uintptr_t store = reinterpret_cast<uintptr_t>(store_);
  if (count >= kShortestStretch && at >= store && at < store + kStoreSize) {
    passed_begin_ = bytes;  // window bytes: a new stretch
    passed_end_ = bytes + count;
  } else {
    std::memcpy(output_batch_.Load() + (output_next - 1), bytes, count);
  }
  output_next += static_cast<int>(count);
  output_free -= static_cast<int>(count);
}

bool StreamBuffers::AddFixMarker() {
  CopyPassedStretch();
  if (!MarkerDue(output_batch_.Load(), static_cast<size_t>(output_next - 1))) return false;
  AppendOutput(FixMarkerBytes(), kFixMarker.size());
  return true;
}

void StreamBuffers::FlushOutput() {
  CopyPassedStretch();
  reader_.Stop();
  const auto size = static_cast<size_t>(output_next - 1);
  output_batch_.WriteAll(*output_, size);
  if (size > 0 && on_write_out) on_write_out(size);
}

void StreamBuffers::WriteHeldLoads() {
  CopyPassedStretch();
  reader_.Stop();
  output_batch_.WriteHeldLoads(*output_, static_cast<size_t>(output_next - 1));
}

int64_t CopyFileBlock(StreamBuffers& buffers, File& from, File& to, int64_t count) {
  int64_t copied = 0;
  while (count > 0) {
    const auto piece = static_cast<size_t>(std::min<int64_t>(count, kInputWindowSize));
    const size_t got = buffers.ReadIntoWindow(from, piece);
    if (got == 0) break;
    to.Write(buffers.Window(), got);
    count -= static_cast<int64_t>(got);
    copied += static_cast<int64_t>(got);
  }
  return copied;
}

}  // namespace tova::repair
