#pragma once

// The map of the document written, in the spirit of ddrescue's mapfile:
// its stretches, the copy each came from and why, and every conflict. Where
// what is written is not the document combined as it was assembled (a
// repair of it, or a copy repaired alone), the source's map is carried over
// to the bytes written through the matches of the two; what the repair
// wrote itself comes from no copy.

#include <cstdint>
#include <span>
#include <vector>

#include "scan/combine/combined_document.h"

namespace tova::scan {

struct DocumentMap {
  std::vector<Piece> pieces;
  std::vector<Conflict> conflicts;
};

// The map of written, made of source's (pieces and conflicts in source's
// offsets).
DocumentMap MapWritten(std::span<const uint8_t> written, std::span<const uint8_t> source,
                       const std::vector<Piece>& pieces, const std::vector<Conflict>& conflicts);

// The conflicts of one copy written alone, in its own offsets: every
// disputed region it holds where its bytes are not the ones the combine took
// as sound.
std::vector<Conflict> ConflictsOfCopyAlone(const Layout& layout, const std::vector<RegionChoice>& choices,
                                           CopySet copies, int copy);

}  // namespace tova::scan
