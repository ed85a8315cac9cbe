#pragma once

// Copies of one document laid side by side on the document's structure:
// the document cut into regions in order, each held by some of the copies
// (one cut short holds nothing past its end), in all of them the same bytes
// (agreed) or not (disputed: damage in one copy or another).
//
// The prefix is laid out by offset, sector by sector, where the copies'
// prefixes are as long, and is one region where they are not. The text is
// laid out by the matches of each copy's text with the longest copy's
// (byte_alignment.h); what lies past that copy's end, by the same again
// among the copies that hold more. A difference where a copy keeps its
// offsets is widened to the sectors it touches, so that a disputed region of
// copies that line up is a block of 512 bytes, the sector a disk loses.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "scan/combine/scanned_copy.h"

namespace tova::scan {

inline constexpr int64_t kSectorSize = 512;

enum class RegionPlace : uint8_t { kPrefix, kText };

// What one copy holds of a region: its bytes from begin to end.
struct Holding {
  int copy = 0;
  int64_t begin = 0;
  int64_t end = 0;
  int64_t size() const { return end - begin; }
  bool operator==(const Holding&) const = default;
};

struct Region {
  RegionPlace place = RegionPlace::kText;
  std::vector<Holding> holdings;  // the copies that hold it, in the order of the copies
  bool agreed = false;            // every holding is the same bytes
};

struct Layout {
  std::vector<Region> regions;
  int reference = 0;  // the copy the text is laid out by
};

Layout LayOut(CopySet copies);

// The bytes of a holding.
std::span<const uint8_t> BytesHeld(CopySet copies, const Holding& holding);

// Whether every holding of a region is as long (the copies keep their
// offsets there: damage in place).
bool KeepsOffsets(const Region& region);

// Where the holdings of a region that keeps its offsets differ, as [from, to)
// within them: runs that lie closer than kRunGap joined. A sector may hold
// the damage of two copies at two places, each to be judged on its own.
inline constexpr int64_t kRunGap = 16;
std::vector<std::pair<int64_t, int64_t>> DifferingRuns(CopySet copies, const Region& region);

}  // namespace tova::scan
