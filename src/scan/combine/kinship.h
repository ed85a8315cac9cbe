#pragma once

// Whether two files are copies of one document: the same prefix and mostly
// the same text. Damage makes no difference here: where either copy's bytes
// scan damaged (or are wiped), or one copy is cut short, nothing is weighed.
// What is weighed is where both copies' bytes scan sound and still differ,
// as an edit makes them: a version of a document is no copy of it, and its
// text is not to be blended with the other's.
//
// For grouping the files of an archive: ScanAsCopy each file once, then
// WeighKinship the pairs that may be copies (those of one size, or whose
// first text bytes agree, say); it lays the two out side by side, which
// costs about a comparison of their bytes where they agree.

#include <cstdint>
#include <span>
#include <string_view>

#include "repair/stream_buffers.h"
#include "scan/combine/scanned_copy.h"

namespace tova::scan {

enum class KinshipVerdict : uint8_t {
  kCopies,         // copies of one document
  kNoSharedText,   // no stretch of text in common
  kTextDiffers,    // where both scan sound their texts differ by more than damage makes them
  kPrefixDiffers,  // both prefixes scan sound and are not the same (one of them no default prefix)
};
// "copies", "no-shared-text", "text-differs", "prefix-differs".
std::string_view KinshipVerdictName(KinshipVerdict verdict);

// The bytes in which two copies may differ where both scan sound: a few
// flipped bytes that still read as text, a few inserted ones that do.
inline constexpr int64_t kSoundDifferenceAllowance = 32;

struct Kinship {
  KinshipVerdict verdict = KinshipVerdict::kNoSharedText;
  int64_t shared = 0;     // bytes of text both hold alike, at the same places of a region
  int64_t differing = 0;  // bytes of prefix and text where both scan sound and differ
  bool copies() const { return verdict == KinshipVerdict::kCopies; }
};

Kinship WeighKinship(const ScannedCopy& a, const ScannedCopy& b);

// The same for two files' bytes, scanned first.
Kinship WeighKinship(std::span<const uint8_t> a, std::span<const uint8_t> b, repair::StreamBuffers& buffers);

}  // namespace tova::scan
