#include "repair/input_window.h"

#include <algorithm>
#include <cstring>

namespace tova::repair {

// Left uninitialised: only bytes read from a file are ever looked at, and a
// short run touches only the pages it reads into.
InputWindow::InputWindow()
    : stores_{std::unique_ptr<uint8_t[]>(new uint8_t[kStoreSize])}, store_(stores_[0].get()) {}

void InputWindow::DropReadAhead() {
  reader_.Reset();
  blocks_ahead_ = 0;
  view_ = 0;
  stored_end_ = 0;
  input_ended_ = false;
}

void InputWindow::ReadAheadForView() {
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

void InputWindow::TakeNextBlock() {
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
  } else if (read_ahead_) {
    ReadBlocksAhead();
  }
}

void InputWindow::ReadBlocksAhead() {
  // Only the reader touches the input until the scan takes these blocks.
  for (; blocks_ahead_ < kBlocksAhead; ++blocks_ahead_) {
    const int into = (current_ + 1 + blocks_ahead_) % kStores;
    if (!stores_[into]) stores_[into].reset(new uint8_t[kStoreSize]);
    reader_.Post([this, into] { got_ahead_[into] = input_->Read(stores_[into].get() + kBlockAt, kReadAheadSize); });
  }
}

size_t InputWindow::ReadFrom(File& file, size_t count) {
  DropReadAhead();
  count = std::min<size_t>(count, kInputWindowSize);
  return file.Read(Bytes(), count);
}

void InputWindow::Fill(File& input, int32_t input_size, int32_t text_start, bool read_ahead) {
  DropReadAhead();
  input_ = &input;
  input_left_ = input_size - text_start;
  read_ahead_ = read_ahead;
  const int32_t want = std::clamp<int32_t>(input_left_, 0, kInputWindowSize);
  if (want > 0) ReadAheadForView();
  const auto got = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(want), stored_end_ - view_));
  input_left_ -= got;
  more_input_ = input_left_ > 0;
  length_ = got;
  scan_pos_ = 1;
}

void InputWindow::Refill() {
  const int keep = std::max(0, length_ - scan_pos_ + 1);
  // The bytes before scan_pos are consumed: the view moves past them, which
  // puts the kept tail at position 1 with the following input behind it.
  view_ += static_cast<size_t>(length_ - keep);
  ReadAheadForView();
  const size_t after_tail = stored_end_ - view_ - static_cast<size_t>(keep);
  const auto got = static_cast<int>(std::min<size_t>(static_cast<size_t>(kInputWindowSize - keep), after_tail));
  input_left_ -= got;
  more_input_ = input_left_ > 0;
  length_ = keep + got;
  if (on_refill_) on_refill_();
  scan_pos_ = 1;
}

}  // namespace tova::repair
