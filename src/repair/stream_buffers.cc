#include "repair/stream_buffers.h"

#include <algorithm>
#include <cstring>

#include "util/text.h"

namespace tova::repair {

size_t StreamBuffers::ReadIntoWindow(File& file, size_t count) {
  count = std::min<size_t>(count, kInputWindowSize);
  return file.Read(window_.data(), count);
}

void StreamBuffers::FillWindow(int32_t input_size, int32_t text_start) {
  input_left = input_size - text_start;
  int32_t want = std::clamp<int32_t>(input_left, 0, kInputWindowSize);
  size_t got = input_->Read(window_.data(), static_cast<size_t>(want));
  input_left -= static_cast<int32_t>(got);
  more_input = input_left > 0;
  window_length = static_cast<int>(got);
  scan_pos = 1;
  output_free = kOutputBufferSize;
  output_next = 1;
}

void StreamBuffers::RefillWindow() {
  int keep = std::max(0, window_length - scan_pos + 1);
  if (keep > 0) std::memmove(window_.data(), window_.data() + (scan_pos - 1), static_cast<size_t>(keep));
  size_t got = input_->Read(window_.data() + keep, static_cast<size_t>(kInputWindowSize - keep));
  input_left -= static_cast<int32_t>(got);
  more_input = input_left > 0;
  window_length = keep + static_cast<int>(got);
  if (on_refill) on_refill();
  scan_pos = 1;
}

void StreamBuffers::AppendOutput(const uint8_t* bytes, size_t count) {
  if (static_cast<size_t>(output_free) < count) {
    output_->Write(output_buffer_.data(), static_cast<size_t>(output_next - 1));
    output_next = 1;
    output_free = kOutputBufferSize;
  }
  if (count > kOutputBufferSize) {
    // A piece larger than the whole buffer: its head goes straight to the
    // file and its tail starts the fresh buffer, so the marker rule still
    // sees the last bytes appended.
    size_t head = count - kOutputBufferSize;
    output_->Write(bytes, head);
    bytes += head;
    count = kOutputBufferSize;
  }
  std::memcpy(output_buffer_.data() + (output_next - 1), bytes, count);
  output_next += static_cast<int>(count);
  output_free -= static_cast<int>(count);
}

void StreamBuffers::AddFixMarker() {
  const auto* marker = reinterpret_cast<const uint8_t*>(kFixMarker.data());
  const int n = static_cast<int>(kFixMarker.size());
  if (output_next > n &&
      BytesEqual(output_buffer_.data() + (output_next - 1 - n), marker, static_cast<size_t>(n))) {
    return;
  }
  AppendOutput(marker, static_cast<size_t>(n));
}

void StreamBuffers::FlushOutput() { output_->Write(output_buffer_.data(), static_cast<size_t>(output_next - 1)); }

int64_t CopyFileBlock(StreamBuffers& buffers, File& from, File& to, int64_t count) {
  int64_t copied = 0;
  while (count > 0) {
    size_t piece = static_cast<size_t>(std::min<int64_t>(count, kInputWindowSize));
    size_t got = from.Read(buffers.Window(), piece);
    if (got == 0) break;
    to.Write(buffers.Window(), got);
    count -= static_cast<int64_t>(got);
    copied += static_cast<int64_t>(got);
  }
  return copied;
}

}  // namespace tova::repair
