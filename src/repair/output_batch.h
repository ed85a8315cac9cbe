#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "util/file.h"

namespace tova::repair {

// The output file is written in blocks of at least this size (the last may
// be shorter).
inline constexpr size_t kOutputBatchSize = 1024 * 1024;

// Storage of the OutputBuffer's loads on their way to the output file. The
// OutputBuffer decides what is appended and when a load is written out; one
// write call per load would cost a system call for every 25000 bytes, so
// the loads written out are held here until together they make
// kOutputBatchSize bytes, and then go to the file in one call. The load
// being filled follows them in the same store, so no byte is copied twice.
//
// Held loads count as written: a run that ends early calls WriteHeldLoads,
// and the file then holds exactly what one write per load would have left
// in it. The load being filled never goes out that way.
class OutputBatch {
 public:
  // room: the most bytes that may follow the held loads: the load being
  // filled, or a piece held like a load (see HoldPiece).
  explicit OutputBatch(size_t room);

  // Nothing held, the load being filled empty: a new run.
  void Clear() { held_ = 0; }

  // Where the load being filled begins.
  uint8_t* Load() { return store_.get() + held_; }
  const uint8_t* Load() const { return store_.get() + held_; }

  // The load being filled, of size bytes, is written out: it joins the held
  // loads, and these go to file once they reach kOutputBatchSize bytes. The
  // next load begins empty behind it.
  void LoadWrittenOut(File& file, size_t size);

  // A piece written out on its own, as a load of its own, while the load
  // being filled is empty. Held like a load when it fits the room, else
  // written straight behind the held loads.
  void HoldPiece(File& file, const uint8_t* bytes, size_t size);

  // Writes the held loads to file now; the load being filled, of load_size
  // bytes, moves to the front of the store.
  void WriteHeldLoads(File& file, size_t load_size);

  // Writes the held loads and the load_size bytes of the load being filled
  // in one call: the end of a run.
  void WriteAll(File& file, size_t load_size);

 private:
  size_t room_;
  std::unique_ptr<uint8_t[]> store_;
  size_t held_ = 0;  // bytes of held loads at the front of the store
};

}  // namespace tova::repair
