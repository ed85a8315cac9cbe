#pragma once

// The items of a document's text as a strict reader steps over them.

#include <cstdint>
#include <span>

#include "util/little_endian.h"
#include "wp5/code_tables.h"

namespace tova::scan {

// The size of the item at `at` (inside bytes): a fixed-length code whole,
// a variable-length code (0xD0 and up) by its length word where that is
// there, anything else one byte. The step may run past the end; whether
// the item makes sense is for the caller to judge.
inline int64_t TextItemSize(std::span<const uint8_t> bytes, int64_t at) {
  const uint8_t b = bytes[static_cast<size_t>(at)];
  if (wp5::IsFixedCode(b)) return wp5::FixedCodeLength(b);
  if (b >= 0xD0 && at + 4 <= static_cast<int64_t>(bytes.size())) {
    return ReadWord(&bytes[static_cast<size_t>(at + 2)]) + 4;
  }
  return 1;
}

}  // namespace tova::scan
