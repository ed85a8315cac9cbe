#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "repair/repair_report.h"

namespace tova::repair {

// Run-wide state of the scan that outlives a single step. One per run;
// a fresh object resets everything.
struct ScanState {
  // Set by an 0xDB code of subgroup 0-2; a damaged subgroup 3 code that
  // follows is then replaced by a sound one. Shared by the top level and
  // the rebuilt codes.
  bool db_replacement_due = false;

  // The most bytes the rebuild of one text-holding code may claim: four
  // times the size of each code being rebuilt, nested ones added to their
  // containers'. Past it the run ends with the out-of-memory message, as
  // when the allocation itself fails. Tests lower it.
  size_t rebuild_memory_limit = std::numeric_limits<size_t>::max();

  // Working storage of the rebuild, kept between steps so that a document
  // full of footnotes does not allocate for each one. Its size is bounded
  // by what a walk makes of one window's code (at most about eight bytes
  // for each of its bytes), not by the input.
  std::vector<uint8_t> rebuild_buffer;
  std::vector<uint8_t> code_as_found;
  // The repairs made inside the code being rebuilt, held until it is kept.
  std::vector<Repair> rebuild_reports;
};

}  // namespace tova::repair
