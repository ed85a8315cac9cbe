#include "scan/analysis/trailer_lengths.h"

#include <algorithm>

#include "util/little_endian.h"
#include "wp5/code_tables.h"

namespace tova::scan {

namespace {

// The length n of a trailer for the code at at: bytes at + n .. at + n + 3
// hold n, the code's subgroup and its code byte. 0 when none does.
size_t TrailerLength(std::span<const uint8_t> d, size_t at) {
  const size_t reach = std::min<size_t>(static_cast<size_t>(kTrailerReach), d.size() - at - 4);
  for (size_t n = 4; n <= reach; ++n) {
    if (d[at + n + 3] == d[at] && d[at + n + 2] == d[at + 1] && ReadWord(&d[at + n]) == n) return n;
  }
  return 0;
}

}  // namespace

std::vector<uint8_t> MendLengthsFromTrailers(std::span<const uint8_t> input, int64_t text_start, int& mended) {
  std::vector<uint8_t> d(input.begin(), input.end());
  mended = 0;
  const size_t size = d.size();
  for (auto at = static_cast<size_t>(std::max<int64_t>(text_start, 0)); at < size;) {
    const uint8_t b = d[at];
    if (b < 0xC0 || (b >= 0xC8 && b < 0xD0)) {
      ++at;
    } else if (wp5::IsFixedCode(b)) {
      const auto n = static_cast<size_t>(wp5::FixedCodeLength(b));
      at += at + n <= size && d[at + n - 1] == b ? n : 1;
    } else if (at + 8 > size) {
      break;
    } else if (const size_t n = ReadWord(&d[at + 2]);
               n >= 4 && at + n + 4 <= size && ReadWord(&d[at + n]) == n && d[at + n + 2] == d[at + 1] &&
               d[at + n + 3] == b) {
      at += n + 4;
    } else if (const size_t found = TrailerLength(d, at); found > 0) {
      WriteWord(&d[at + 2], static_cast<uint16_t>(found));
      mended += 1;
      at += found + 4;
    } else {
      ++at;
    }
  }
  return d;
}

}  // namespace tova::scan
