#pragma once

// The repairs made of one file, each once: the candidates the reader read,
// and any other plan made when first wanted. The copy written and the text
// exported are the very bytes the reader weighed.

#include <cstdint>
#include <span>
#include <vector>

#include "repair/stream_buffers.h"
#include "scan/analysis/repair_plan.h"

namespace tova::scan {

class MadeRepairs {
 public:
  // The file's bytes, read whole (empty: not held; nothing is made then).
  explicit MadeRepairs(std::span<const uint8_t> input) : input_(input) {}

  void Add(const RepairPlan& plan, std::vector<uint8_t> bytes);
  // The plan's bytes, made now if they were not; nullptr where the input is
  // not held or the repair cannot be made.
  const std::vector<uint8_t>* Bytes(const RepairPlan& plan, repair::StreamBuffers& buffers);

 private:
  std::span<const uint8_t> input_;
  std::vector<RepairPlan> plans_;
  std::vector<std::vector<uint8_t>> made_;
};

}  // namespace tova::scan
