#include "repair/output_batch.h"

#include <cstring>
#include <utility>

namespace tova::repair {

namespace {
// Held loads stay below kOutputBatchSize + kOutputBatchLag between calls,
// so a store never needs more than that plus the room. It is left
// uninitialised: a short run touches only the pages it fills.
std::unique_ptr<uint8_t[]> NewStore(size_t room) {
  return std::unique_ptr<uint8_t[]>(new uint8_t[kOutputBatchSize + kOutputBatchLag + room]);
}
}  // namespace

OutputBatch::OutputBatch(size_t room) : room_(room), stores_{NewStore(room), nullptr}, store_(stores_[0].get()) {}

void OutputBatch::Clear(bool write_behind) {
  writer_.Reset();
  held_ = 0;
  write_behind_ = write_behind;
}

uint8_t* OutputBatch::OtherStore() {
  std::unique_ptr<uint8_t[]>& other = store_ == stores_[0].get() ? stores_[1] : stores_[0];
  if (!other) other = NewStore(room_);  // the second store, for the first batch written behind
  return other.get();
}

void OutputBatch::LoadWrittenOut(File& file, size_t size) {
  held_ += size;
  if (held_ < kOutputBatchSize) return;
  if (write_behind_ && held_ < kOutputBatchSize + kOutputBatchLag && writer_.Busy()) return;
  SendBatch(file);
}

void OutputBatch::HoldPiece(File& file, const uint8_t* bytes, size_t size) {
  if (size <= room_) {
    std::memcpy(Load(), bytes, size);
    LoadWrittenOut(file, size);
    return;
  }
  AwaitWriter();
  WriteHeldNow(file, 0);
  file.Write(bytes, size);
}

void OutputBatch::SendBatch(File& file) {
  if (!write_behind_) {
    WriteHeldNow(file, 0);
    return;
  }
  // The load being filled is empty here: the next one begins in the other
  // store, which the writer has finished with.
  AwaitWriter();
  uint8_t* next = OtherStore();
  behind_to_ = &file;
  behind_bytes_ = store_;
  behind_size_ = std::exchange(held_, 0);
  writer_.Post([this] { behind_to_->Write(behind_bytes_, behind_size_); });
  store_ = next;
}

void OutputBatch::WriteHeldNow(File& file, size_t load_size) {
  // Forgotten before the write: a write that fails is not tried again by
  // the clean-up of the run it ends.
  const size_t held = std::exchange(held_, 0);
  if (held == 0) return;
  file.Write(store_, held);
  std::memmove(store_, store_ + held, load_size);
}

void OutputBatch::AwaitWriter() {
  try {
    writer_.Wait();
  } catch (...) {
    held_ = 0;
    throw;
  }
}

void OutputBatch::EndWriteBehind() {
  try {
    AwaitWriter();
  } catch (...) {
    writer_.Stop();
    throw;
  }
  writer_.Stop();
}

void OutputBatch::WriteHeldLoads(File& file, size_t load_size) {
  EndWriteBehind();
  WriteHeldNow(file, load_size);
}

void OutputBatch::WriteAll(File& file, size_t load_size) {
  EndWriteBehind();
  const size_t total = std::exchange(held_, 0) + load_size;
  if (total > 0) file.Write(store_, total);
}

}  // namespace tova::repair
