#include "scan/combine/document_map.h"

#include <algorithm>
#include <cstring>

#include "scan/combine/byte_alignment.h"

namespace tova::scan {

namespace {

// A repair drops and adds bytes here and there and moves nothing: a short
// stretch alike puts it back in step with what it repaired.
constexpr int64_t kRepairMatch = 32;

// Where a stretch of the source stands in what was written: the first and
// last of its bytes written, as [at, end) (end == at: none of it is).
struct Carried {
  int64_t at = -1;
  int64_t end = -1;
};

Carried Carry(const std::vector<Match>& matches, int64_t from, int64_t to) {
  Carried c;
  for (const Match& m : matches) {
    const int64_t begin = std::max(from, m.a_at);
    const int64_t end = std::min(to, m.a_end());
    if (begin < end) {
      if (c.at < 0) c.at = m.b_at + (begin - m.a_at);
      c.end = m.b_at + (end - m.a_at);
    }
  }
  if (c.at < 0) {
    // None of it is written: it stands where the bytes before it end.
    int64_t at = 0;
    for (const Match& m : matches) {
      if (m.a_at < from) at = m.b_at + std::min(from - m.a_at, m.length);
    }
    c = {at, at};
  }
  return c;
}

}  // namespace

DocumentMap MapWritten(std::span<const uint8_t> written, std::span<const uint8_t> source,
                       const std::vector<Piece>& pieces, const std::vector<Conflict>& conflicts) {
  DocumentMap map;
  if (written.size() == source.size() && std::memcmp(written.data(), source.data(), written.size()) == 0) {
    map.pieces = pieces;
    map.conflicts = conflicts;
    return map;
  }
  const std::vector<Match> matches = AlignBytes(source, written, Alignment{kRepairMatch, true, false});
  int64_t at = 0;  // in written
  for (const Match& m : matches) {
    if (m.b_at > at) AddPiece(map.pieces, {at, m.b_at - at, -1, 0, TakenBasis::kRepair});
    for (const Piece& p : pieces) {
      const int64_t begin = std::max(p.at, m.a_at);
      const int64_t end = std::min(p.at + p.length, m.a_end());
      if (begin >= end) continue;
      AddPiece(map.pieces, {m.b_at + (begin - m.a_at), end - begin, p.copy, p.copy_at + (begin - p.at), p.basis});
    }
    at = m.b_end();
  }
  if (static_cast<int64_t>(written.size()) > at) {
    AddPiece(map.pieces, {at, static_cast<int64_t>(written.size()) - at, -1, 0, TakenBasis::kRepair});
  }
  for (Conflict c : conflicts) {
    const Carried carried = Carry(matches, c.at, c.at + c.length);
    c.at = carried.at;
    c.length = carried.end - carried.at;
    map.conflicts.push_back(std::move(c));
  }
  return map;
}

std::vector<Conflict> ConflictsOfCopyAlone(const Layout& layout, const std::vector<RegionChoice>& choices,
                                           CopySet copies, int copy) {
  std::vector<Conflict> found;
  for (size_t k = 0; k < layout.regions.size(); ++k) {
    const Region& region = layout.regions[k];
    if (region.agreed) continue;
    const auto held = std::find_if(region.holdings.begin(), region.holdings.end(),
                                   [copy](const Holding& h) { return h.copy == copy; });
    if (held == region.holdings.end()) continue;
    // The combine's bytes there, and whether it found them sound.
    std::vector<uint8_t> chosen;
    AppendTaken(chosen, copies, region, choices[k]);
    const std::span<const uint8_t> own = BytesHeld(copies, *held);
    const bool same = own.size() == chosen.size() && std::memcmp(own.data(), chosen.data(), own.size()) == 0;
    if (same && choices[k].conflicts.empty()) continue;
    Conflict c;
    c.at = held->begin;
    c.length = held->size();
    c.kind = ConflictKind::kCopyAlone;
    c.taken = copy;
    for (const Holding& h : region.holdings) c.copies.push_back({h.copy, h.begin, h.size()});
    found.push_back(std::move(c));
  }
  return found;
}

}  // namespace tova::scan
