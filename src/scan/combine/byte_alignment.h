#pragma once

// Two copies of one stretch of a document set side by side, byte for byte:
// the stretches they hold alike, in order in both. Between two of them lies
// what damage made of one copy or the other: bytes changed in place (a
// wiped or overwritten sector, a flipped byte), bytes inserted, or the end
// of a copy that was cut short.

#include <cstdint>
#include <span>
#include <vector>

namespace tova::scan {

// a[a_at, a_at + length) holds the very bytes of b[b_at, b_at + length).
struct Match {
  int64_t a_at = 0;
  int64_t b_at = 0;
  int64_t length = 0;
  int64_t a_end() const { return a_at + length; }
  int64_t b_end() const { return b_at + length; }
  bool operator==(const Match&) const = default;
};

// A stretch alike this long (or reaching the end of either copy), and not
// all of one value, puts two copies back in step after a difference: a
// document repeats stretches of its codes and words, and a stretch
// repeated matches one elsewhere (or, after an insertion, on the old
// offsets) for its length only, where copies back in step match on to the
// next damage.
inline constexpr int64_t kLeastMatch = 256;

// How two copies are set side by side.
struct Alignment {
  // The stretch alike that puts them back in step; shorter where b is a
  // repair of a, which only drops and adds bytes, or within a stretch where
  // two copies differ between two long matches.
  int64_t least_match = kLeastMatch;
  // Where as much of both is left, they differ in place only (whole copies
  // of a document with sectors lost); not so within such a stretch.
  bool even_in_place = true;
  // Only a stretch alike that stands once in each puts them back in step:
  // within a short stretch where two copies differ, a match of a stretch
  // the document repeats (a sentence, a run of codes) stands wherever the
  // repetition does, on the old offsets too after bytes inserted.
  bool unique_anchors = false;
};

// The matches of a and b from their first bytes on, walked forward: alike
// bytes are taken as long as they last, and where they differ the copies
// are put back in step on the same offsets first (damage in place is the
// commonest), else where that skips the fewest bytes of the two. Each match
// is as long as the bytes stay alike. Costs about a memcmp of the copies
// where they are alike, and a look-up in an index of b's bytes at each byte
// of a where they are not.
std::vector<Match> AlignBytes(std::span<const uint8_t> a, std::span<const uint8_t> b, const Alignment& how = {});

}  // namespace tova::scan
