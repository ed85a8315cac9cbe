#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "repair/helper_thread.h"
#include "util/file.h"

namespace tova::repair {

// The output file is written in blocks of at least this size (the last may
// be shorter).
inline constexpr size_t kOutputBatchSize = 512 * 1024;
// With write-behind, a full batch that finds the writer still busy with the
// one before grows by up to this much, so that the scan waits for the
// writer only when it falls behind for longer than that.
inline constexpr size_t kOutputBatchLag = 128 * 1024;

// Storage of the OutputBuffer's loads on their way to the output file. The
// OutputBuffer decides what is appended and when a load is written out; one
// write call per load would cost a system call for every 25000 bytes, so
// the loads written out are held here until together they make
// kOutputBatchSize bytes, and then go to the file in one call. The load
// being filled follows them in the same store, so no byte is copied twice.
//
// With write-behind a full batch goes to the file on a helper thread while
// the next one fills a second store; while the writer is busy, the batch
// takes more loads first (kOutputBatchLag). A write the system refuses
// there is thrown at the next hand-over, or at the end, as if it had been
// refused then; the loads held meanwhile are dropped with it, as a refused
// write ends the run.
//
// Held loads count as written: a run that ends early calls WriteHeldLoads,
// and the file then holds exactly what one write per load would have left
// in it. The load being filled never goes out that way.
class OutputBatch {
 public:
  // room: the most bytes that may follow the held loads: the load being
  // filled, or a piece held like a load (see HoldPiece).
  explicit OutputBatch(size_t room);

  // Nothing held, the load being filled empty: a new run, with its batches
  // written behind or not.
  void Clear(bool write_behind = false);

  // Where the load being filled begins.
  uint8_t* Load() { return store_ + held_; }
  const uint8_t* Load() const { return store_ + held_; }

  // The load being filled, of size bytes, is written out: it joins the held
  // loads, and these go to file once they reach kOutputBatchSize bytes. The
  // next load begins empty behind it.
  void LoadWrittenOut(File& file, size_t size);

  // A piece written out on its own, as a load of its own, while the load
  // being filled is empty. Held like a load when it fits the room, else
  // written straight behind the held loads.
  void HoldPiece(File& file, const uint8_t* bytes, size_t size);

  // Writes the held loads to file now, after any batch still being written
  // behind; the load being filled, of load_size bytes, moves to the front
  // of the store.
  void WriteHeldLoads(File& file, size_t load_size);

  // Writes the held loads and the load_size bytes of the load being filled
  // in one call, after any batch still being written behind: the end of a
  // run.
  void WriteAll(File& file, size_t load_size);

 private:
  // The held loads go to file as one batch: behind, or now.
  void SendBatch(File& file);
  // The held loads are written now; the load being filled moves to the
  // front.
  void WriteHeldNow(File& file, size_t load_size);
  // Until the batch written behind is in the file. A refused write is
  // thrown here, and the held loads are dropped.
  void AwaitWriter();
  // AwaitWriter, and the writer's thread ends, whatever came of the batch.
  void EndWriteBehind();
  uint8_t* OtherStore();

  size_t room_;
  std::unique_ptr<uint8_t[]> stores_[2];
  uint8_t* store_;  // the store being filled
  size_t held_ = 0;  // bytes of held loads at the front of the store
  bool write_behind_ = false;
  // The batch being written behind: set before it is posted.
  File* behind_to_ = nullptr;
  const uint8_t* behind_bytes_ = nullptr;
  size_t behind_size_ = 0;
  HelperThread writer_{"tova-write"};  // last: ends before the stores go
};

}  // namespace tova::repair
