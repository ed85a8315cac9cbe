#include "scan/combine/copy_layout.h"

#include <algorithm>
#include <cstring>

#include "scan/combine/byte_alignment.h"
#include "scan/combine/soundness.h"

namespace tova::scan {

namespace {

// A stretch of the reference where one copy is out of step with it, and
// what that copy holds in its place.
struct Break {
  int64_t begin = 0;  // in the reference
  int64_t end = 0;
  int64_t copy_begin = 0;
  int64_t copy_end = 0;
  bool in_place() const { return end - begin == copy_end - copy_begin && end > begin; }
};

// One copy set beside the reference.
struct Beside {
  Holding span;                // what of the copy is laid out
  std::vector<Match> matches;  // a: the reference, b: the copy, in file offsets
  std::vector<Break> breaks;
  int64_t cover_end = 0;  // the copy holds nothing of the reference from here on
  Holding tail;           // what it holds past the reference's end (may be empty)
};

// A disputed stretch of the reference, and whether it is a sector.
struct Dispute {
  int64_t begin = 0;
  int64_t end = 0;
  bool sector = false;
};

bool SameBytes(CopySet copies, const Region& region) {
  const std::span<const uint8_t> first = BytesHeld(copies, region.holdings.front());
  for (const Holding& h : region.holdings) {
    const std::span<const uint8_t> bytes = BytesHeld(copies, h);
    if (bytes.size() != first.size() || std::memcmp(bytes.data(), first.data(), first.size()) != 0) return false;
  }
  return true;
}

void AddRegion(CopySet copies, std::vector<Region>& regions, RegionPlace place, std::vector<Holding> holdings) {
  Region region{place, std::move(holdings), false};
  std::sort(region.holdings.begin(), region.holdings.end(),
            [](const Holding& a, const Holding& b) { return a.copy < b.copy; });
  region.agreed = SameBytes(copies, region);
  // An agreed stretch of nothing is no region.
  if (region.agreed && region.holdings.front().size() == 0) return;
  regions.push_back(std::move(region));
}

// bounded: the copy's span and the reference end at one place of the
// document (a disputed region laid out again), so that what is left of
// either after their last match is a break, not an end or a tail.
Beside SetBeside(CopySet copies, const Holding& reference, const Holding& span, int64_t least_match, bool bounded) {
  Beside s;
  s.span = span;
  Alignment how;
  how.least_match = least_match;
  how.even_in_place = !bounded;
  how.unique_anchors = bounded;
  s.matches = AlignBytes(BytesHeld(copies, reference), BytesHeld(copies, span), how);
  for (Match& m : s.matches) {
    m.a_at += reference.begin;
    m.b_at += span.begin;
  }
  int64_t r = reference.begin;  // where the reference and the copy last stood in step
  int64_t c = span.begin;
  for (const Match& m : s.matches) {
    if (m.a_at > r || m.b_at > c) s.breaks.push_back({r, m.a_at, c, m.b_at});
    r = m.a_end();
    c = m.b_end();
  }
  // After the last match: what both hold is damage in place; what the copy
  // holds beyond the reference's end is its tail, and where it holds less
  // it ends there.
  const int64_t reference_left = reference.end - r;
  const int64_t copy_left = span.end - c;
  if (bounded) {
    if (reference_left > 0 || copy_left > 0) s.breaks.push_back({r, reference.end, c, span.end});
    s.cover_end = reference.end;
    s.tail = {span.copy, span.end, span.end};
    return s;
  }
  const int64_t both = std::min(reference_left, copy_left);
  if (both > 0) s.breaks.push_back({r, r + both, c, c + both});
  s.cover_end = r + both;
  s.tail = {span.copy, c + both, span.end};
  return s;
}

// The disputed stretches of the reference: every break of every copy, a
// break in place widened to the sectors it touches (of the copy's offsets,
// where it is the copy's sector that was lost, and of the reference's),
// overlapping ones joined (and ones that touch, unless both are sectors: a
// sector is judged on its own). Within a region laid out again no break is
// widened: the region is no longer where its copies keep their offsets.
std::vector<Dispute> Disputes(const std::vector<Beside>& besides, const Holding& reference, bool widened) {
  std::vector<Dispute> found;
  auto sectors = [&](int64_t begin, int64_t end, int64_t shift) {
    for (int64_t sector = (begin + shift) / kSectorSize; sector * kSectorSize < end + shift; ++sector) {
      found.push_back({std::max(reference.begin, sector * kSectorSize - shift),
                       std::min(reference.end, (sector + 1) * kSectorSize - shift), true});
    }
  };
  for (const Beside& s : besides) {
    for (const Break& b : s.breaks) {
      if (!b.in_place() || !widened) {
        found.push_back({b.begin, b.end, false});
        continue;
      }
      sectors(b.begin, b.end, 0);
      if (b.copy_begin != b.begin) sectors(b.begin, b.end, b.copy_begin - b.begin);
    }
  }
  std::sort(found.begin(), found.end(),
            [](const Dispute& a, const Dispute& b) { return a.begin != b.begin ? a.begin < b.begin : a.end < b.end; });
  std::vector<Dispute> joined;
  for (const Dispute& d : found) {
    if (!joined.empty()) {
      Dispute& last = joined.back();
      const bool overlap = d.begin < last.end;
      const bool touch =
          d.begin == last.end && (!d.sector || !last.sector || d.begin == d.end || last.begin == last.end);
      if (overlap || touch) {
        last.end = std::max(last.end, d.end);
        last.sector = last.sector && d.sector && last.end - last.begin <= kSectorSize;
        continue;
      }
    }
    joined.push_back(d);
  }
  return joined;
}

// Where the copy stands at the reference's offset x. from_before: x is
// reached from the byte before it (the end of an agreed region, the start of
// a disputed one), in the match that holds x - 1; else in the match that
// holds x (of two that meet there, the later: the bytes the copy holds
// between them belong to the disputed region before x). Between two matches
// (a sector cut out of a longer break) the copy keeps the offsets of the
// one before, as damage in place does.
int64_t CopyOffset(const Beside& s, const Holding& reference, int64_t x, bool from_before) {
  const int64_t looked = from_before ? x - 1 : x;
  const auto next = std::upper_bound(s.matches.begin(), s.matches.end(), looked,
                                     [](int64_t at, const Match& m) { return at < m.a_at; });
  int64_t from = reference.begin;
  int64_t copy_from = s.span.begin;
  if (next != s.matches.begin()) {
    const Match& m = *std::prev(next);
    if (x <= m.a_end()) return m.b_at + (x - m.a_at);
    from = m.a_end();
    copy_from = m.b_end();
  }
  const int64_t until = next == s.matches.end() ? s.span.end : next->b_at;
  return std::clamp(copy_from + (x - from), copy_from, until);
}

// The copy's holding of the reference's stretch [p, q), a disputed region's
// or an agreed one's.
Holding HoldingOf(const Beside& s, const Holding& reference, int64_t p, int64_t q, bool disputed) {
  const int64_t begin = CopyOffset(s, reference, p, disputed);
  const int64_t end = CopyOffset(s, reference, q, !disputed);
  return {s.span.copy, begin, std::max(begin, end)};
}

// How the text is laid out: between the copies' long matches, and again,
// within a disputed region whose copies do not keep their offsets, by shorter
// ones (bytes inserted into two copies a few words apart lie in one such
// region, the words between them matching).
enum class Laying { kByLongMatches, kByShortMatches };
constexpr int64_t kShortMatch = 32;

std::vector<Region> LayText(CopySet copies, std::vector<Holding> spans, Laying laying);

// The regions of the reference's stretch: agreed stretches cut where a copy
// ends, and the disputed ones; then what lies past its end.
std::vector<Region> LayBeside(CopySet copies, const Holding& reference, const std::vector<Beside>& besides,
                              Laying laying) {
  std::vector<Region> regions;
  auto holders = [&](int64_t p, int64_t q, bool disputed) {
    std::vector<Holding> held = {Holding{reference.copy, p, q}};
    for (const Beside& s : besides) {
      // A copy that ends at p has no say in what follows, not even in
      // bytes another copy holds between two of the reference's.
      if (s.cover_end >= q && s.cover_end > p) {
        held.push_back(HoldingOf(s, reference, p, q, disputed));
      }
    }
    return held;
  };
  // A stretch cut where a copy ends within it: the region before holds it,
  // the region after does not.
  auto add = [&](int64_t p, int64_t q, bool disputed) {
    std::vector<int64_t> cuts = {p, q};
    for (const Beside& s : besides) {
      if (s.cover_end > p && s.cover_end < q) cuts.push_back(s.cover_end);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    if (cuts.size() == 1) cuts.push_back(q);  // a dispute of no bytes of the reference
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
      AddRegion(copies, regions, RegionPlace::kText, holders(cuts[k], cuts[k + 1], disputed));
    }
  };
  int64_t at = reference.begin;
  for (const Dispute& d : Disputes(besides, reference, laying == Laying::kByLongMatches)) {
    add(at, d.begin, false);
    add(d.begin, d.end, true);
    at = d.end;
  }
  add(at, reference.end, false);
  std::vector<Holding> tails;
  for (const Beside& s : besides) {
    if (s.tail.size() > 0) tails.push_back(s.tail);
  }
  for (Region& region : LayText(copies, std::move(tails), Laying::kByLongMatches)) regions.push_back(std::move(region));
  return regions;
}

// Whether a disputed region may be laid out again by shorter matches: its
// copies do not keep their offsets, and each holds enough for one.
bool LaidOutAgain(const Region& region) {
  if (region.agreed || region.holdings.size() < 2 || KeepsOffsets(region)) return false;
  return std::all_of(region.holdings.begin(), region.holdings.end(),
                     [](const Holding& h) { return h.size() >= kShortMatch; });
}

std::vector<Region> LayText(CopySet copies, std::vector<Holding> spans, Laying laying) {
  std::erase_if(spans, [](const Holding& h) { return h.size() <= 0; });
  // A copy with a sector wiped in a region laid out again matches nothing
  // there, and so keeps the others from matching one another: where two
  // others hold data all through, they are laid out without it, and it
  // holds none of what they hold.
  if (laying == Laying::kByShortMatches) {
    const auto wiped = [copies](const Holding& h) { return HoldsWipedSector(BytesHeld(copies, h)); };
    const auto held = std::count_if(spans.begin(), spans.end(), [&wiped](const Holding& h) { return !wiped(h); });
    if (held >= 2) std::erase_if(spans, wiped);
  }
  std::vector<Region> regions;
  if (spans.empty()) return regions;
  if (spans.size() == 1) {
    AddRegion(copies, regions, RegionPlace::kText, spans);
    return regions;
  }
  // The longest copy holds the most of the text; the others are set beside it.
  const auto longest = std::max_element(spans.begin(), spans.end(), [](const Holding& a, const Holding& b) {
    return a.size() != b.size() ? a.size() < b.size() : a.copy > b.copy;
  });
  const Holding reference = *longest;
  const int64_t least_match = laying == Laying::kByLongMatches ? kLeastMatch : kShortMatch;
  std::vector<Beside> besides;
  for (const Holding& span : spans) {
    if (span.copy != reference.copy) {
      besides.push_back(SetBeside(copies, reference, span, least_match, laying == Laying::kByShortMatches));
    }
  }
  if (laying == Laying::kByShortMatches) return LayBeside(copies, reference, besides, laying);
  for (Region& region : LayBeside(copies, reference, besides, laying)) {
    if (!LaidOutAgain(region)) {
      regions.push_back(std::move(region));
      continue;
    }
    for (Region& finer : LayText(copies, region.holdings, Laying::kByShortMatches)) regions.push_back(std::move(finer));
  }
  return regions;
}

// The prefixes by offset, sector by sector, where they are as long; one
// region of the whole prefixes where they are not.
std::vector<Region> LayPrefix(CopySet copies) {
  std::vector<Region> regions;
  const int64_t size = copies.front()->text_start;
  std::vector<Holding> whole;
  bool same_size = true;
  for (size_t k = 0; k < copies.size(); ++k) {
    whole.push_back({static_cast<int>(k), 0, copies[k]->text_start});
    same_size = same_size && copies[k]->text_start == size;
  }
  if (!same_size) {
    AddRegion(copies, regions, RegionPlace::kPrefix, whole);
    return regions;
  }
  int64_t agreed_from = 0;
  auto holdings = [&](int64_t from, int64_t to) {
    std::vector<Holding> held;
    for (size_t k = 0; k < copies.size(); ++k) held.push_back({static_cast<int>(k), from, to});
    return held;
  };
  for (int64_t at = 0; at < size; at += kSectorSize) {
    const int64_t end = std::min(size, at + kSectorSize);
    Region sector{RegionPlace::kPrefix, holdings(at, end), false};
    if (SameBytes(copies, sector)) continue;
    if (at > agreed_from) AddRegion(copies, regions, RegionPlace::kPrefix, holdings(agreed_from, at));
    AddRegion(copies, regions, RegionPlace::kPrefix, sector.holdings);
    agreed_from = end;
  }
  if (size > agreed_from) AddRegion(copies, regions, RegionPlace::kPrefix, holdings(agreed_from, size));
  return regions;
}

}  // namespace

std::span<const uint8_t> BytesHeld(CopySet copies, const Holding& h) {
  return std::span(copies[static_cast<size_t>(h.copy)]->bytes)
      .subspan(static_cast<size_t>(h.begin), static_cast<size_t>(h.size()));
}

bool KeepsOffsets(const Region& region) {
  return std::all_of(region.holdings.begin(), region.holdings.end(),
                     [&region](const Holding& h) { return h.size() == region.holdings.front().size(); });
}

std::vector<std::pair<int64_t, int64_t>> DifferingRuns(CopySet copies, const Region& region) {
  std::vector<std::span<const uint8_t>> held;
  for (const Holding& h : region.holdings) held.push_back(BytesHeld(copies, h));
  std::vector<std::pair<int64_t, int64_t>> runs;
  const auto size = static_cast<int64_t>(held.front().size());
  for (int64_t x = 0; x < size; ++x) {
    const uint8_t first = held.front()[static_cast<size_t>(x)];
    const bool differs = std::any_of(held.begin(), held.end(), [x, first](std::span<const uint8_t> h) {
      return h[static_cast<size_t>(x)] != first;
    });
    if (!differs) continue;
    if (!runs.empty() && x - runs.back().second < kRunGap) {
      runs.back().second = x + 1;
    } else {
      runs.emplace_back(x, x + 1);
    }
  }
  return runs;
}

Layout LayOut(CopySet copies) {
  Layout layout;
  if (copies.empty()) return layout;
  layout.regions = LayPrefix(copies);
  std::vector<Holding> texts;
  for (size_t k = 0; k < copies.size(); ++k) {
    texts.push_back({static_cast<int>(k), copies[k]->text_start, static_cast<int64_t>(copies[k]->bytes.size())});
  }
  for (const Holding& t : texts) {
    if (t.size() > texts[static_cast<size_t>(layout.reference)].size()) layout.reference = t.copy;
  }
  for (Region& region : LayText(copies, texts, Laying::kByLongMatches)) layout.regions.push_back(std::move(region));
  return layout;
}

}  // namespace tova::scan
