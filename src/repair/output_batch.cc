#include "repair/output_batch.h"

#include <cstring>
#include <utility>

namespace tova::repair {

// Held loads stay below kOutputBatchSize between calls, so the store never
// needs more than that plus the room. It is left uninitialised: a short run
// touches only the pages it fills.
OutputBatch::OutputBatch(size_t room) : room_(room), store_(new uint8_t[kOutputBatchSize + room]) {}

void OutputBatch::LoadWrittenOut(File& file, size_t size) {
  held_ += size;
  if (held_ >= kOutputBatchSize) WriteHeldLoads(file, 0);
}

void OutputBatch::HoldPiece(File& file, const uint8_t* bytes, size_t size) {
  if (size <= room_) {
    std::memcpy(Load(), bytes, size);
    LoadWrittenOut(file, size);
    return;
  }
  WriteHeldLoads(file, 0);
  file.Write(bytes, size);
}

void OutputBatch::WriteHeldLoads(File& file, size_t load_size) {
  // Forgotten before the write: a write that fails is not tried again by
  // the clean-up of the run it ends.
  const size_t held = std::exchange(held_, 0);
  if (held == 0) return;
  file.Write(store_.get(), held);
  std::memmove(store_.get(), store_.get() + held, load_size);
}

void OutputBatch::WriteAll(File& file, size_t load_size) {
  const size_t total = std::exchange(held_, 0) + load_size;
  if (total > 0) file.Write(store_.get(), total);
}

}  // namespace tova::repair
