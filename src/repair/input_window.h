#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "repair/helper_thread.h"
#include "util/file.h"

namespace tova::repair {

inline constexpr int kInputWindowSize = 15000;
// The scan's input is read from the file in blocks of this size; the
// window slides over them. A large scan holds four (the window's and three
// read ahead), about 1 MB: more blocks in flight ride out the reader's slow
// moments better than fewer larger ones.
inline constexpr int kReadAheadSize = 256 * 1024;

// The fixed window through which the document text streams in, and the
// scan's place in it.
//
// Positions count from 1: At(1) .. At(length()) hold valid bytes; anything
// beyond is stale and never counts as data. The window is also the
// program's general read buffer outside the scan (the 16-byte header,
// CopyFileBlock, Drastic Surgery).
//
// The window is a 15000-byte view into a larger store that holds a block of
// input (kReadAheadSize bytes) behind room for an unscanned tail. A refill
// keeps the unscanned tail and brings in the input that follows it, exactly
// as if the tail were moved to position 1 and the file read behind it, but
// it only moves the view; when the view reaches the block's end, the tail
// (less than a window) goes in front of the next block. So a refill costs
// what it consumes, however often damaged codes ask for one. length(),
// input_left() and more_input() count as if the window were read straight
// from the file. In a large scan the next blocks are read ahead into other
// stores while the window is in one; the blocks are read one after the
// other from the input's position, by one thread at a time, so they hold
// the same bytes either way, and a read refused ahead is thrown when the
// scan reaches that block.
//
// Bytes in the store stay where they are until the next Fill, Refill or
// ReadFrom: the OutputBuffer may point at them until then (StreamBuffers
// has it copy them out first).
class InputWindow {
 public:
  InputWindow();
  InputWindow(const InputWindow&) = delete;
  InputWindow& operator=(const InputWindow&) = delete;

  // Access by 1-based position (1 .. kInputWindowSize).
  uint8_t& At(int position) { return store_[view_ + static_cast<size_t>(position - 1)]; }
  uint8_t At(int position) const { return store_[view_ + static_cast<size_t>(position - 1)]; }
  // The byte at position 1; positions follow contiguously. Not valid across
  // a refill.
  uint8_t* Bytes() { return store_ + view_; }
  const uint8_t* Bytes() const { return store_ + view_; }

  int length() const { return length_; }  // 0 .. kInputWindowSize
  // The next position the scanner examines.
  int scan_pos() const { return scan_pos_; }
  void set_scan_pos(int position) { scan_pos_ = position; }
  void Advance(int count) { scan_pos_ += count; }
  // Document-text bytes not yet read into the window.
  int32_t input_left() const { return input_left_; }
  bool more_input() const { return more_input_; }

  // Whether bytes lie in the store the window is in, and so stay put until
  // the window next moves.
  bool Holds(const uint8_t* bytes) const {
    const auto at = reinterpret_cast<uintptr_t>(bytes);
    const auto store = reinterpret_cast<uintptr_t>(store_);
    return at >= store && at < store + kStoreSize;
  }

  // Reads up to count bytes (at most kInputWindowSize) from file into
  // positions 1 onward; returns the number read. Used for the header, the
  // donor's header and the backward search.
  size_t ReadFrom(File& file, size_t count);

  // The first read of a scan: input_left := input_size - text_start, then
  // min(input_left, 15000) bytes from the current position of input, which
  // the later refills read on from. read_ahead: whether the blocks after
  // the first are read ahead on a helper thread.
  void Fill(File& input, int32_t input_size, int32_t text_start, bool read_ahead);
  // Keeps the unscanned tail (from scan_pos) at position 1 and reads more
  // behind it; reports one dot through the refill callback; scan_pos := 1.
  void Refill();
  // Ends the helper thread's reads ahead (waits for the one on its way).
  void StopReadingAhead() noexcept { reader_.Stop(); }

  // Called once per refill: the progress dot.
  void set_on_refill(std::function<void()> on_refill) { on_refill_ = std::move(on_refill); }

 private:
  // A store: room for the kept tail, then a block of input.
  static constexpr size_t kBlockAt = kInputWindowSize;
  static constexpr size_t kStoreSize = kBlockAt + kReadAheadSize;
  static constexpr int kBlocksAhead = 3;
  static constexpr int kStores = 1 + kBlocksAhead;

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

  int length_ = 0;
  int scan_pos_ = 1;
  int32_t input_left_ = 0;
  bool more_input_ = false;
  std::function<void()> on_refill_;

  // The scan's input, set while no read ahead is on its way.
  File* input_ = nullptr;
  // The window's store and, in turn after it, those the blocks read ahead
  // go into (made for the first read ahead).
  std::unique_ptr<uint8_t[]> stores_[kStores];
  int current_ = 0;  // the store the window is in
  uint8_t* store_;   // stores_[current_]
  size_t view_ = 0;           // store index of window position 1
  size_t stored_end_ = 0;     // store[view_ .. stored_end_) is input in file order
  bool input_ended_ = false;  // a read delivered less than asked
  bool read_ahead_ = false;   // this scan reads its blocks ahead
  int blocks_ahead_ = 0;      // the next ones are being read into the stores after current_
  // How much came into each store read ahead (read back after the read is
  // waited for).
  size_t got_ahead_[kStores] = {};
  HelperThread reader_{"tova-read"};  // last: ends before the stores go
};

}  // namespace tova::repair
