#pragma once

#include <cstddef>
#include <cstdint>

#include "repair/input_window.h"
#include "repair/output_buffer.h"
#include "util/file.h"

namespace tova::repair {

// A scan of more document text than this overlaps its reads and writes
// with the walk: the next block is read ahead and full batches are written
// behind, each on a helper thread. A smaller one is over before a thread
// would pay for itself.
inline constexpr int32_t kOverlapAbove = static_cast<int32_t>(kOutputBatchSize);

// The two fixed buffers through which the document text streams: the
// InputWindow the scan walks and the OutputBuffer the repaired bytes go
// to, and the run's two open files. What moves the window goes through
// here, which first has the OutputBuffer copy out the window bytes it
// still points at. FlushOutput and WriteHeldLoads end the scan's helper
// threads.
class StreamBuffers {
 public:
  StreamBuffers() = default;
  StreamBuffers(const StreamBuffers&) = delete;
  StreamBuffers& operator=(const StreamBuffers&) = delete;

  InputWindow& window() { return window_; }
  const InputWindow& window() const { return window_; }
  OutputBuffer& output() { return output_; }
  const OutputBuffer& output() const { return output_; }

  // The run's two open files. Either may be changed between uses.
  void Attach(File* input, File* output) {
    input_file_ = input;
    output_file_ = output;
  }

  // Reads up to count bytes (at most kInputWindowSize) from file into
  // window positions 1 onward; returns the number read.
  size_t ReadIntoWindow(File& file, size_t count) {
    output_.CopyPassedStretch();
    return window_.ReadFrom(file, count);
  }
  // The first read of a scan of the attached input (InputWindow::Fill); the
  // OutputBuffer starts empty for the attached output.
  void FillWindow(int32_t input_size, int32_t text_start);
  // InputWindow::Refill, once the OutputBuffer no longer needs the bytes
  // it moves.
  void RefillWindow() {
    output_.CopyPassedStretch();
    window_.Refill();
  }
  // OutputBuffer::Flush and WriteHeldLoads, and the reads ahead end.
  void FlushOutput() {
    window_.StopReadingAhead();
    output_.Flush();
  }
  void WriteHeldLoads() {
    window_.StopReadingAhead();
    output_.WriteHeldLoads();
  }

  // Whether a large scan may read ahead and write behind on helper threads
  // (on by default). A program that already runs a scan on every core
  // turns it off: more threads would only take turns.
  void set_overlap_allowed(bool allowed) { overlap_allowed_ = allowed; }

 private:
  InputWindow window_;
  OutputBuffer output_{window_};
  File* input_file_ = nullptr;
  File* output_file_ = nullptr;
  bool overlap_allowed_ = true;
};

// Copies count bytes from the current position of from to the current
// position of to, staged through the InputWindow in pieces of at most
// 15000 bytes. A count of 0 or less copies nothing; a source that ends
// early ends the copy. Returns the number of bytes copied.
int64_t CopyFileBlock(StreamBuffers& buffers, File& from, File& to, int64_t count);

}  // namespace tova::repair
