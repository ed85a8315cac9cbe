#pragma once

// The document combined from copies, and its map: the stretches of it, the
// copy each came from and why, and every conflict with the places it
// stands in each copy.

#include <cstdint>
#include <span>
#include <vector>

#include "scan/combine/region_choice.h"

namespace tova::scan {

// A stretch of a document written, and where it came from.
struct Piece {
  int64_t at = 0;
  int64_t length = 0;
  int copy = -1;  // -1: from no copy (kRepair)
  int64_t copy_at = 0;
  TakenBasis basis = TakenBasis::kAgreed;
  bool operator==(const Piece&) const = default;
};

// Where a copy holds a stretch.
struct CopyStretch {
  int copy = 0;
  int64_t at = 0;
  int64_t length = 0;
  bool operator==(const CopyStretch&) const = default;
};

// A stretch of the document written where the copies differ and none is
// plainly sound.
struct Conflict {
  int64_t at = 0;
  int64_t length = 0;  // 0: none of it is written (the repair dropped it, or the bytes taken were none)
  ConflictKind kind = ConflictKind::kNoneSound;
  bool majority = false;            // what was taken is held by more copies than anything else there
  int taken = -1;                   // the copy whose bytes were taken (-1: none)
  std::vector<CopyStretch> copies;  // what each copy holds there
  bool operator==(const Conflict&) const = default;
};

struct CombinedDocument {
  std::vector<uint8_t> bytes;
  std::vector<Piece> pieces;
  std::vector<Conflict> conflicts;
};

CombinedDocument AssembleDocument(const Layout& layout, const std::vector<RegionChoice>& choices, CopySet copies);

// Pieces in order, those that follow one another in the same copy on the
// same grounds joined.
void AddPiece(std::vector<Piece>& pieces, const Piece& piece);

}  // namespace tova::scan
