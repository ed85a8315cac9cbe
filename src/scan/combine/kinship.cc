#include "scan/combine/kinship.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "scan/combine/copy_layout.h"
#include "scan/combine/soundness.h"
#include "wp5/prefix.h"

namespace tova::scan {

namespace {

// How far beyond a holding the scan's damage is its: a code whose frame a
// changed byte breaks is repaired where it starts, a few bytes before.
constexpr int64_t kDamageReach = 16;

bool IsDefaultPrefix(std::span<const uint8_t> prefix) {
  const auto& standard = wp5::DefaultPrefix();
  return prefix.size() == standard.size() && std::memcmp(prefix.data(), standard.data(), standard.size()) == 0;
}

// What one copy holds of a stretch of a region.
struct Held {
  const ScannedCopy* copy = nullptr;
  std::span<const uint8_t> whole;  // its region
  int64_t at = 0;                  // where the stretch starts in the copy
  std::span<const uint8_t> bytes;  // the stretch
};

Held HeldOf(CopySet copies, const Region& region, size_t k, int64_t from, int64_t to) {
  const Holding& h = region.holdings[k];
  Held held{copies[static_cast<size_t>(h.copy)], BytesHeld(copies, h), h.begin + from, {}};
  const int64_t end = to < 0 ? h.size() : to;
  held.bytes = held.whole.subspan(static_cast<size_t>(from), static_cast<size_t>(end - from));
  return held;
}

// Whether the copy's own scan finds its bytes of a stretch sound: not
// wiped (neither the stretch nor its whole region) where the other holds
// data, and in the text no damage found there.
bool HeldSound(const Held& held, const Held& other, RegionPlace place) {
  if (WipedWhereOtherHoldsData(held.bytes, other.bytes) || WipedWhereOtherHoldsData(held.whole, other.whole)) {
    return false;
  }
  if (place == RegionPlace::kPrefix) return PrefixSound(held.copy->findings);
  const int64_t end = held.at + static_cast<int64_t>(held.bytes.size());
  return RepairsIn(held.copy->findings.repairs, held.at - kDamageReach, end + kDamageReach) == 0;
}

// The bytes by which two sound versions of a stretch differ: none where
// one is scattered as random bytes are, overwritten in place inside a
// code's contents (where the scan finds no damage), not edited.
int64_t Difference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (Scattered(a) || Scattered(b)) return 0;
  if (a.size() != b.size()) return static_cast<int64_t>(std::max(a.size(), b.size()));
  int64_t differ = 0;
  for (size_t k = 0; k < a.size(); ++k) differ += a[k] != b[k];
  return differ;
}

// Whether what one copy holds of a stretch, where the other holds none of
// it, repeats the bytes beside it: in text that repeats itself (a sentence
// over and over) a copy's bytes inserted elsewhere are found as much here,
// and these bytes are the document's own.
bool RepeatsItsNeighbour(const Held& held) {
  const std::span<const uint8_t> all(held.copy->bytes);
  const auto size = static_cast<int64_t>(held.bytes.size());
  auto same = [&](int64_t at) {
    return at >= 0 && at + size <= static_cast<int64_t>(all.size()) &&
           std::equal(held.bytes.begin(), held.bytes.end(), all.begin() + at);
  };
  return size > 0 && (same(held.at - size) || same(held.at + size));
}

// The bytes two holdings hold alike at the same places.
int64_t AlikeBytes(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return 0;
  int64_t alike = 0;
  for (size_t k = 0; k < a.size(); ++k) alike += a[k] == b[k];
  return alike;
}

}  // namespace

std::string_view KinshipVerdictName(KinshipVerdict verdict) {
  switch (verdict) {
    case KinshipVerdict::kCopies:
      return "copies";
    case KinshipVerdict::kNoSharedText:
      return "no-shared-text";
    case KinshipVerdict::kTextDiffers:
      return "text-differs";
    case KinshipVerdict::kPrefixDiffers:
      break;
  }
  return "prefix-differs";
}

Kinship WeighKinship(const ScannedCopy& a, const ScannedCopy& b) {
  const ScannedCopy* pair[] = {&a, &b};
  const CopySet copies(pair);
  Kinship k;
  const bool prefixes_sound = PrefixSound(a.findings) && PrefixSound(b.findings);
  if (prefixes_sound && a.text_start != b.text_start && !IsDefaultPrefix(a.prefix()) && !IsDefaultPrefix(b.prefix())) {
    k.verdict = KinshipVerdict::kPrefixDiffers;
    return k;
  }
  int64_t prefix_differing = 0;
  for (const Region& region : LayOut(copies).regions) {
    if (region.holdings.size() < 2) continue;  // past the end of one of them
    const std::span<const uint8_t> first = BytesHeld(copies, region.holdings[0]);
    const std::span<const uint8_t> second = BytesHeld(copies, region.holdings[1]);
    if (region.place == RegionPlace::kText) k.shared += AlikeBytes(first, second);
    if (region.agreed) continue;
    if (region.place == RegionPlace::kPrefix && a.text_start != b.text_start) continue;  // a default prefix
    // Stretch by stretch where the copies keep their offsets; else whole.
    const std::vector<std::pair<int64_t, int64_t>> runs =
        KeepsOffsets(region) ? DifferingRuns(copies, region) : std::vector<std::pair<int64_t, int64_t>>{{0, -1}};
    for (const auto& [from, to] : runs) {
      const Held x = HeldOf(copies, region, 0, from, to);
      const Held y = HeldOf(copies, region, 1, from, to);
      if (!HeldSound(x, y, region.place) || !HeldSound(y, x, region.place)) continue;
      if ((x.bytes.empty() && RepeatsItsNeighbour(y)) || (y.bytes.empty() && RepeatsItsNeighbour(x))) continue;
      const int64_t differ = Difference(x.bytes, y.bytes);
      k.differing += differ;
      if (region.place == RegionPlace::kPrefix) prefix_differing += differ;
    }
  }
  if (k.differing > kSoundDifferenceAllowance) {
    k.verdict = 2 * prefix_differing > k.differing ? KinshipVerdict::kPrefixDiffers : KinshipVerdict::kTextDiffers;
  } else {
    k.verdict = k.shared == 0 ? KinshipVerdict::kNoSharedText : KinshipVerdict::kCopies;
  }
  return k;
}

Kinship WeighKinship(std::span<const uint8_t> a, std::span<const uint8_t> b, repair::StreamBuffers& buffers) {
  return WeighKinship(ScanAsCopy(std::vector<uint8_t>(a.begin(), a.end()), buffers),
                      ScanAsCopy(std::vector<uint8_t>(b.begin(), b.end()), buffers));
}

}  // namespace tova::scan
