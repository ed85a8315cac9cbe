#include "scan/analysis/zero_bytes.h"

#include <algorithm>

#include "repair/fix_marker.h"
#include "scan/analysis/text_items.h"
#include "wp5/prefix.h"

namespace tova::scan {

int64_t PointedTextStart(std::span<const uint8_t> bytes) {
  const auto size = static_cast<int64_t>(bytes.size());
  if (size < wp5::kHeaderSize) return -1;
  const int64_t pointer = wp5::DocumentPointer(bytes.data());
  return pointer >= wp5::kHeaderSize && pointer < size ? pointer : -1;
}

int64_t FirstZeroInText(std::span<const uint8_t> bytes, int64_t from, int64_t to) {
  for (int64_t at = from; at < to; at += TextItemSize(bytes, at)) {
    if (bytes[static_cast<size_t>(at)] == 0x00) return at;
  }
  return -1;
}

std::optional<std::vector<uint8_t>> ZerosTakenOut(std::span<const uint8_t> bytes) {
  const int64_t start = PointedTextStart(bytes);
  if (start < 0) return std::nullopt;
  const auto size = static_cast<int64_t>(bytes.size());
  int64_t zero = FirstZeroInText(bytes, start, size);
  if (zero < 0) return std::nullopt;
  std::vector<uint8_t> out(bytes.begin(), bytes.begin() + zero);
  out.reserve(bytes.size());
  for (int64_t at = zero; at < size;) {
    if (bytes[static_cast<size_t>(at)] != 0x00) {
      const int64_t end = std::min(size, at + TextItemSize(bytes, at));
      out.insert(out.end(), bytes.begin() + at, bytes.begin() + end);
      at = end;
      continue;
    }
    while (at < size && bytes[static_cast<size_t>(at)] == 0x00) ++at;
    if (repair::MarkerDue(out.data(), out.size())) {
      out.insert(out.end(), repair::FixMarkerBytes(), repair::FixMarkerBytes() + repair::kFixMarker.size());
    }
  }
  return out;
}

}  // namespace tova::scan
