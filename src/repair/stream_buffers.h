#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "repair/fix_marker.h"
#include "repair/helper_thread.h"
#include "repair/output_batch.h"
#include "util/file.h"

namespace tova::repair {

inline constexpr int kInputWindowSize = 15000;
inline constexpr int kOutputBufferSize = 25000;
// The scan's input is read from the file in blocks of this size; the
// InputWindow slides over them. A large scan holds four (the window's and
// three read ahead), about 1 MB: more blocks in flight ride out the
// reader's slow moments better than fewer larger ones.
inline constexpr int kReadAheadSize = 256 * 1024;
// A scan of more document text than this overlaps its reads and writes
// with the walk: the next block is read ahead and full batches are written
// behind, each on a helper thread. A smaller one is over before a thread
// would pay for itself.
inline constexpr int32_t kOverlapAbove = static_cast<int32_t>(kOutputBatchSize);
// The longest piece appended: a rebuilt code whose length word still fits
// 16 bits. Beyond the OutputBuffer's size its head is written out alone.
inline constexpr size_t kLongestPiece = 0xFFFF + 4;

// The two fixed buffers through which the document text streams.
//
// InputWindow positions count from 1: At(1) .. At(window_length) hold valid
// bytes; anything beyond is stale and never counts as data. The window is
// also the program's general read buffer outside the scan (the 16-byte
// header, CopyFileBlock, Drastic Surgery).
//
// The window is a 15000-byte view into a larger store that holds a block of
// input (kReadAheadSize bytes) behind room for an unscanned tail. A refill
// keeps the unscanned tail and brings in the input that follows it, exactly
// as if the tail were moved to position 1 and the file read behind it, but
// it only moves the view; when the view reaches the block's end, the tail
// (less than a window) goes in front of the next block. So a refill costs
// what it consumes, however often damaged codes ask for one. window_length,
// input_left and more_input count as if the window were read straight from
// the file. In a large scan the next blocks are read ahead into other
// stores while the window is in one; the blocks are read one after the
// other from the input's position, by one thread at a time, so they hold
// the same bytes either way, and a read refused ahead is thrown when the
// scan reaches that block.
//
// The OutputBuffer holds repaired bytes not yet written; output_next - 1 of
// them are buffered, and output_next - 1 + output_free == kOutputBufferSize.
// Its rule alone decides what is appended and when a load is written out,
// and the marker rule looks only at the buffered bytes. The loads it writes
// out reach the file in batches (OutputBatch), written behind in a large
// scan; a run that ends early writes the held ones out with WriteHeldLoads.
// FlushOutput and WriteHeldLoads end the scan's helper threads.
class StreamBuffers {
 public:
  StreamBuffers();
  StreamBuffers(const StreamBuffers&) = delete;
  StreamBuffers& operator=(const StreamBuffers&) = delete;

  // The run's two open files. Either may be changed between uses.
  void Attach(File* input, File* output) {
    input_ = input;
    output_ = output;
  }
  File* input() const { return input_; }
  File* output() const { return output_; }

  // Window access by 1-based position (1 .. kInputWindowSize).
  uint8_t& At(int position) { return store_[view_ + static_cast<size_t>(position - 1)]; }
  uint8_t At(int position) const { return store_[view_ + static_cast<size_t>(position - 1)]; }
  // The byte at position 1; positions follow contiguously. Not valid across
  // a refill.
  uint8_t* Window() { return store_ + view_; }
  const uint8_t* Window() const { return store_ + view_; }

  // Reads up to count bytes (at most kInputWindowSize) from file into
  // positions 1 onward; returns the number read. Used for the header, the
  // donor's header and the backward search.
  size_t ReadIntoWindow(File& file, size_t count);

  // The first read of a scan: InputLeft := input_size - text_start, then
  // min(InputLeft, 15000) bytes from the input's current position. Resets
  // the OutputBuffer.
  void FillWindow(int32_t input_size, int32_t text_start);
  // Keeps the unscanned tail (from scan_pos) at position 1 and reads more
  // behind it; reports one dot through on_refill; scan_pos := 1.
  void RefillWindow();

  // Appends count bytes to the OutputBuffer, writing the buffered bytes out
  // first when the piece does not fit. A piece larger than the whole buffer
  // (only a rebuilt code can be one) has its head written out on its own
  // and its last 25000 bytes buffered, so the marker rule still sees the
  // bytes appended last.
  void AppendOutput(const uint8_t* bytes, size_t count) {
    // The common case: the next stretch of window bytes, which joins the
    // one already passed; it is copied with it later.
    if (bytes == passed_end_ && count <= static_cast<size_t>(output_free)) {
      passed_end_ += count;
      output_next += static_cast<int>(count);
      output_free -= static_cast<int>(count);
      return;
    }
    AppendOtherPiece(bytes, count);
  }
  // Appends "**FIX**" unless the buffered bytes already end with it (the
  // marker rule, fix_marker.h); returns whether it did.
  bool AddFixMarker();
  // Writes the buffered bytes to the output file, after every batch
  // written behind.
  void FlushOutput();
  // For a run that ends in the middle of the scan: makes the output file
  // hold every load written out so far, and none of the buffered bytes.
  void WriteHeldLoads();

  // Scan state of the InputWindow.
  int window_length = 0;   // 0 .. kInputWindowSize
  int scan_pos = 1;        // next position the scanner examines
  int32_t input_left = 0;  // document-text bytes not yet read into the window
  bool more_input = false;

  // OutputBuffer state.
  int output_next = 1;
  int output_free = kOutputBufferSize;

  // Called once per refill: the progress dot.
  std::function<void()> on_refill;
  // Called with the size of each load the OutputBuffer writes out, the last
  // (FlushOutput's) included, empty ones not: the 25000-byte rule's blocks,
  // whichever batches the file gets them in. For tests.
  std::function<void(size_t)> on_write_out;

  // Off for a scan whose output no one reads (a dry run that only counts
  // the repairs): the bytes passed unchanged are not copied into the
  // OutputBuffer, but for the last few the marker rule looks at. The loads
  // written out then hold what they hold; only their sizes are right.
  bool keeps_output = true;

  // Whether a large scan may read ahead and write behind on helper threads
  // (on by default). A program that already runs a scan on every core
  // turns it off: more threads would only take turns.
  bool overlap_allowed = true;

 private:
  // A store: room for the kept tail, then a block of input.
  static constexpr size_t kBlockAt = kInputWindowSize;
  static constexpr size_t kStoreSize = kBlockAt + kReadAheadSize;

  // The buffered bytes, output_next - 1 of them, are written out.
  void WriteOutLoad();
  // AppendOutput's general case: a piece that is not the next window
  // stretch, or does not fit.
  void AppendOtherPiece(const uint8_t* bytes, size_t count);
  // Copies the passed window stretch into the OutputBuffer. Done before
  // anything looks at the buffered bytes, appends a piece from elsewhere,
  // or moves bytes in the store.
  void CopyPassedStretch() {
    if (passed_end_ != passed_begin_) CopyPassedStretchNow();
  }
  void CopyPassedStretchNow();
  // Forgets any read-ahead: the window is used for something else.
  void DropReadAhead();
  // Makes the store hold input up to the view's end (view_ + 15000) unless
  // the input ends first.
  void ReadAheadForView();
  // The tail from the view on goes in front of the next block of input:
  // the one read ahead, or one read now.
  void TakeNextBlock();
  // Posts the reads of the blocks after those taken or posted, into the
  // stores after the window's, until kBlocksAhead are on their way.
  void ReadBlocksAhead();

  File* input_ = nullptr;
  File* output_ = nullptr;
  // The window's store and, in turn after it, those the blocks read ahead
  // go into (made for the first read ahead).
  static constexpr int kBlocksAhead = 3;
  static constexpr int kStores = 1 + kBlocksAhead;
  std::unique_ptr<uint8_t[]> stores_[kStores];
  int current_ = 0;  // the store the window is in
  uint8_t* store_;   // stores_[current_]
  // Window bytes appended to the OutputBuffer but not yet copied there:
  // consecutive pieces passed unchanged (text runs, sound codes) make one
  // stretch, copied at once. They are the last buffered bytes. The scan
  // never changes a byte it has passed, so the store holds them until the
  // copy.
  const uint8_t* passed_begin_ = nullptr;
  const uint8_t* passed_end_ = nullptr;
  size_t view_ = 0;         // store index of window position 1
  size_t stored_end_ = 0;   // store[view_ .. stored_end_) is input in file order
  bool input_ended_ = false;  // a read delivered less than asked
  bool overlap_ = false;      // this scan reads ahead and writes behind
  int blocks_ahead_ = 0;      // the next ones are being read into the stores after current_
  // The reads ahead: from where (the scan's input, set while no read is on
  // its way), and how much came into each store once done (read back after
  // the read is waited for).
  File* ahead_from_ = nullptr;
  size_t got_ahead_[kStores] = {};
  OutputBatch output_batch_{std::max<size_t>(kOutputBufferSize, kLongestPiece - kOutputBufferSize)};
  HelperThread reader_{"tova-read"};  // last: ends before the stores go
};

// Copies count bytes from the current position of from to the current
// position of to, staged through the InputWindow in pieces of at most
// 15000 bytes. A count of 0 or less copies nothing; a source that ends
// early ends the copy. Returns the number of bytes copied.
int64_t CopyFileBlock(StreamBuffers& buffers, File& from, File& to, int64_t count);

}  // namespace tova::repair
