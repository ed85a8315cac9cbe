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

// Whether the copy's own scan finds its bytes of a part sound.
bool HeldSound(const ScannedCopy& copy, const Part& part, const Holding& held, std::span<const uint8_t> other) {
  const std::span<const uint8_t> bytes = std::span(copy.bytes).subspan(static_cast<size_t>(held.begin),
                                                                       static_cast<size_t>(held.size()));
  if (WipedWhereOtherHoldsData(bytes, other)) return false;
  if (part.place == PartPlace::kPrefix) return PrefixSound(copy.findings);
  return RepairsIn(copy.findings.repairs, held.begin - kDamageReach, held.end + kDamageReach) == 0;
}

// The bytes by which two sound versions of a part differ: 0 where they are
// as long and differ in more than a quarter of them, a stretch overwritten
// in place (inside a code's contents the scan finds no damage), not an
// edit, which changes a word here and there or moves what follows.
int64_t Difference(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  if (a.size() != b.size()) return static_cast<int64_t>(std::max(a.size(), b.size()));
  int64_t differ = 0;
  for (size_t k = 0; k < a.size(); ++k) differ += a[k] != b[k];
  return 4 * differ > static_cast<int64_t>(a.size()) ? 0 : differ;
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
  if (prefixes_sound && a.text_start != b.text_start && !IsDefaultPrefix(a.prefix()) &&
      !IsDefaultPrefix(b.prefix())) {
    k.verdict = KinshipVerdict::kPrefixDiffers;
    return k;
  }
  int64_t prefix_differing = 0;
  for (const Part& part : LayOut(copies).parts) {
    if (part.holdings.size() < 2) continue;  // past the end of one of them
    const std::span<const uint8_t> first = BytesHeld(copies, part.holdings[0]);
    const std::span<const uint8_t> second = BytesHeld(copies, part.holdings[1]);
    if (part.place == PartPlace::kText) k.shared += AlikeBytes(first, second);
    if (part.agreed) continue;
    if (part.place == PartPlace::kPrefix && a.text_start != b.text_start) continue;  // a default prefix
    if (HeldSound(a, part, part.holdings[0], second) && HeldSound(b, part, part.holdings[1], first)) {
      const int64_t differ = Difference(first, second);
      k.differing += differ;
      if (part.place == PartPlace::kPrefix) prefix_differing += differ;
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
