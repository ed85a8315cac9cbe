/*
 * Lays the bytes taken for each region end to end and records where each stretch came from and
 * where the copies conflict. Regions and choices are walked in step, so there must be a choice for
 * every region.
 */
#include "scan/combine/combined_document.h"

namespace tova::scan {

void AddPiece(std::vector<Piece>& pieces, const Piece& piece) {
  if (piece.length <= 0) return;
  if (!pieces.empty()) {
    Piece& last = pieces.back();
    // 20 bytes at 100 from copy offset 140 join a piece of 100 bytes at 0 from offset 40, giving
    // one of 120; from offset 150 they stay apart.
    const bool follows = last.at + last.length == piece.at && last.copy == piece.copy && last.basis == piece.basis &&
                         (piece.copy < 0 || last.copy_at + last.length == piece.copy_at);
    if (follows) {
      last.length += piece.length;
      return;
    }
  }
  pieces.push_back(piece);
}

CombinedDocument AssembleDocument(const Layout& layout, const std::vector<RegionChoice>& choices, CopySet copies) {
  CombinedDocument d;
  for (size_t k = 0; k < layout.regions.size(); ++k) {
    const Region& region = layout.regions[k];
    const RegionChoice& choice = choices[k];
    const int64_t region_at = static_cast<int64_t>(d.bytes.size());
    int64_t at = region_at;
    for (const Taken& t : choice.taken) {
      const Holding& h = region.holdings[t.holding];
      AddPiece(d.pieces, {at, t.length, h.copy, h.begin + t.from, t.basis});
      at += t.length;
    }
    for (const RegionConflict& pc : choice.conflicts) {
      Conflict c;
      c.at = region_at + pc.from;
      c.length = pc.length;
      c.kind = pc.kind;
      c.majority = pc.majority;
      int64_t taken_at = 0;  // within the region
      for (const Taken& t : choice.taken) {
        // The end is exclusive, so a conflict starting on a boundary belongs to the later stretch.
        if (taken_at <= pc.from && pc.from < taken_at + t.length) c.taken = region.holdings[t.holding].copy;
        taken_at += t.length;
      }
      for (const Holding& h : region.holdings) {
        if (pc.same_places) {
          c.copies.push_back({h.copy, h.begin + pc.from, pc.length});
        } else {
          // Offsets do not match between the copies here, so each whole holding is given.
          c.copies.push_back({h.copy, h.begin, h.size()});
        }
      }
      d.conflicts.push_back(std::move(c));
    }
    // Appended last, as region_at is the size before this region.
    AppendTaken(d.bytes, copies, region, choice);
  }
  return d;
}

}  // namespace tova::scan
