#pragma once

// Tests of a variable-length code standing in the InputWindow, and the
// repair of one whose frame is damaged. Layout of such a code (offsets from
// the code byte): code, subgroup, length word n, n - 4 bytes of contents,
// then the trailer: n again, subgroup, code. Its total size is n + 4.
//
// Every test reads only positions 1 .. length(): a code whose header
// or trailer would reach beyond is not whole and not intact.

#include <cstdint>
#include <cstring>

#include "repair/stream_buffers.h"

namespace tova::repair {

// Whether the code at scan_pos lies wholly within the valid window data.
// When it does not and more input is left, refills once (the code then
// stands at position 1) and answers for the refilled window.
bool CodeFitsWindow(StreamBuffers& b);

// Whether the trailer of the code at at repeats its length word, subgroup
// and code byte. total is set to the length word + 4 whenever the length
// word lies within the valid data (0 otherwise), intact or not.
bool FrameIsIntact(const InputWindow& b, int at, int& total);

// The distance from at to the first of the count bytes at at, at + 1, ...
// equal to value, or count if none is (0 when count is 0 or less). Inline:
// both walks call it for every code byte they drop.
inline int FindByteAhead(const InputWindow& b, int count, uint8_t value, int at) {
  if (count <= 0) return 0;
  const uint8_t* from = b.Bytes() + (at - 1);
  const void* hit = std::memchr(from, value, static_cast<size_t>(count));
  return hit ? static_cast<int>(static_cast<const uint8_t*>(hit) - from) : count;
}

// The search bounds after a dropped code byte (the length repair itself is
// MendOrDropCode, code_rules.h, shared by both walks).
inline constexpr int kBadSubgroupSearch = 10;
inline constexpr int kVaryingLengthSearch = 20;

}  // namespace tova::repair
