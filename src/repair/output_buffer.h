#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "repair/input_window.h"
#include "repair/output_batch.h"
#include "util/file.h"

namespace tova::repair {

inline constexpr int kOutputBufferSize = 25000;
// The longest piece appended: a rebuilt code whose length word still fits
// 16 bits. Beyond the buffer's size its head is written out alone.
inline constexpr size_t kLongestPiece = 0xFFFF + 4;

// The fixed buffer that holds repaired bytes not yet written: buffered()
// of them, and buffered() + free() == kOutputBufferSize. Its rule alone
// decides what is appended and when a load is written out, and the marker
// rule looks only at the buffered bytes. The loads it writes out reach the
// file in batches (OutputBatch), written behind in a large scan; a run that
// ends early writes the held ones out with WriteHeldLoads.
//
// Window bytes appended unchanged are not copied at once: consecutive
// pieces passed unchanged (text runs, sound codes) make one stretch, copied
// when something looks at the buffered bytes, appends a piece from
// elsewhere, or before the window moves (CopyPassedStretch). They are the
// last buffered bytes. The scan never changes a byte it has passed, so the
// window's store holds them until the copy.
class OutputBuffer {
 public:
  // window: where the pieces passed unchanged come from.
  explicit OutputBuffer(const InputWindow& window);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  // Empty, for a new run that writes to output (nullptr while nothing is
  // written), its batches written behind on a helper thread or not.
  void Start(File* output, bool write_behind);

  size_t buffered() const { return next_ - 1; }
  int free() const { return free_; }

  // Appends count bytes, writing the buffered bytes out first when the
  // piece does not fit. A piece larger than the whole buffer (only a
  // rebuilt code can be one) has its head written out on its own and its
  // last 25000 bytes buffered, so the marker rule still sees the bytes
  // appended last.
  void Append(const uint8_t* bytes, size_t count) {
    // The common case: the next stretch of window bytes, which joins the
    // one already passed; it is copied with it later.
    if (bytes == passed_end_ && count <= static_cast<size_t>(free_)) {
      passed_end_ += count;
      next_ += count;
      free_ -= static_cast<int>(count);
      return;
    }
    AppendOtherPiece(bytes, count);
  }
  // Appends "**FIX**" unless the buffered bytes already end with it (the
  // marker rule, fix_marker.h); returns whether it did.
  bool AddFixMarker();
  // Writes the buffered bytes to the output file, after every batch
  // written behind.
  void Flush();
  // For a run that ends in the middle of the scan: makes the output file
  // hold every load written out so far, and none of the buffered bytes.
  void WriteHeldLoads();
  // Copies the window bytes passed unchanged into the buffer: before the
  // window moves.
  void CopyPassedStretch() {
    if (passed_end_ != passed_begin_) CopyPassedStretchNow();
  }

  // Off for a scan whose output no one reads (a dry run that only counts
  // the repairs): the bytes passed unchanged are not copied into the
  // buffer, but for the last few the marker rule looks at. The loads
  // written out then hold what they hold; only their sizes are right.
  void set_keeps_output(bool keeps_output) { keeps_output_ = keeps_output; }
  bool keeps_output() const { return keeps_output_; }
  // Called with the size of each load written out, the last (Flush's)
  // included, empty ones not: the 25000-byte rule's blocks, whichever
  // batches the file gets them in. For tests.
  void set_on_write_out(std::function<void(size_t)> on_write_out) { on_write_out_ = std::move(on_write_out); }

 private:
  // The buffered bytes are written out.
  void WriteOutLoad();
  // Append's general case: a piece that is not the next window stretch, or
  // does not fit.
  void AppendOtherPiece(const uint8_t* bytes, size_t count);
  void CopyPassedStretchNow();

  const InputWindow& window_;
  File* output_ = nullptr;
  size_t next_ = 1;  // 1 + buffered()
  int free_ = kOutputBufferSize;
  const uint8_t* passed_begin_ = nullptr;
  const uint8_t* passed_end_ = nullptr;
  bool keeps_output_ = true;
  std::function<void(size_t)> on_write_out_;
  OutputBatch batch_{std::max<size_t>(kOutputBufferSize, kLongestPiece - kOutputBufferSize)};
};

}  // namespace tova::repair
