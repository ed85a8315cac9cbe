/*
 * Starts both buffers for a scan under one shared overlap decision, and copies file blocks through
 * the window's memory.
 */
#include "repair/stream_buffers.h"

#include <algorithm>

namespace tova::repair {

void StreamBuffers::FillWindow(int32_t input_size, int32_t text_start) {
  // Strictly above: text of exactly kOverlapAbove bytes is scanned without overlap.
  const bool overlap = overlap_allowed_ && input_size - text_start > kOverlapAbove;
  // The output first: a refused first read still ends the run through it.
  output_.Start(output_file_, overlap);
  window_.Fill(*input_file_, input_size, text_start, overlap);
}

int64_t CopyFileBlock(StreamBuffers& buffers, File& from, File& to, int64_t count) {
  int64_t copied = 0;
  while (count > 0) {
    const auto piece = static_cast<size_t>(std::min<int64_t>(count, kInputWindowSize));
    const size_t got = buffers.ReadIntoWindow(from, piece);
    // Only an empty read ends the copy; after a short one the loop asks for the rest.
    if (got == 0) break;
    to.Write(buffers.window().Bytes(), got);
    count -= static_cast<int64_t>(got);
    copied += static_cast<int64_t>(got);
  }
  return copied;
}

}  // namespace tova::repair
