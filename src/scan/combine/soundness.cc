/*
 * Tests by which stretches of bytes and prefixes are judged, from the scan's repairs and findings
 * or from the byte values alone. The latter tell zeroed or random-looking bytes.
 */
#include "scan/combine/soundness.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tova::scan {

// The range is half open: a repair at to belongs to the next stretch, so adjoining stretches never
// count it twice.
int64_t RepairsIn(const std::vector<repair::Repair>& repairs, int64_t from, int64_t to) {
  int64_t count = 0;
  for (const repair::Repair& r : repairs) {
    count += r.kind != repair::RepairKind::kHeaderAmended && r.input_offset >= from && r.input_offset < to;
  }
  return count;
}

bool PrefixSound(const Findings& f) {
  return f.header == HeaderVerdict::kWp5 && f.header_kind == HeaderKind::kSound && f.pointer_doubt.empty() &&
         f.index_chain.has_value() && f.index_chain->sound;
}

bool Wiped(std::span<const uint8_t> bytes) {
  // The length test also keeps out an empty span, which all_of would pass.
  return static_cast<int64_t>(bytes.size()) >= kWipedRun &&
         std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

bool WipedWhereOtherHoldsData(std::span<const uint8_t> bytes, std::span<const uint8_t> other) {
  return Wiped(bytes) && std::any_of(other.begin(), other.end(), [](uint8_t b) { return b != 0; });
}

bool HoldsWipedSector(std::span<const uint8_t> bytes) {
  int64_t run = 0;
  for (uint8_t b : bytes) {
    run = b == 0 ? run + 1 : 0;
    if (run >= kWipedSectorRun) return true;
  }
  return false;
}

bool Scattered(std::span<const uint8_t> bytes) {
  constexpr size_t kLeast = 64;
  if (bytes.size() < kLeast) return false;
  bool seen[256] = {};
  int distinct = 0;
  for (uint8_t b : bytes) distinct += !std::exchange(seen[b], true);
  // The number of distinct values expected of that many random bytes: for 64 bytes about 56.7, so
  // 43 distinct values are enough to count as scattered.
  const double random = 256.0 * (1.0 - std::pow(255.0 / 256.0, static_cast<double>(bytes.size())));
  return distinct >= 0.75 * random;
}

}  // namespace tova::scan
