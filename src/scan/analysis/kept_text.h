#pragma once

// The Ordinary Way drops a variable-length code whose frame is broken with
// every byte up to the next byte of its kind. Where that byte was text
// changed into a code byte, the bytes dropped are the document's own text.
// This puts the runs of plain text among them back behind the marker.

#include <cstdint>
#include <span>
#include <vector>

#include "repair/repair_report.h"

namespace tova::scan {

// The runs of text worth keeping: at least this many text bytes in a row,
// outside any code that stands sound among the bytes dropped, holding a
// word.
inline constexpr int kKeptRunLength = 4;

// The Ordinary Way's output (repaired, from input, whose repairs are
// repairs) with the text runs of each drop in the document text put back
// where the drop stood. A drop that is a code's own frame (its trailer's
// subgroup stands just before the byte found) keeps nothing: its bytes are
// the code's contents, not the document's text.
std::vector<uint8_t> KeepDroppedText(std::span<const uint8_t> input, std::span<const uint8_t> repaired,
                                     const std::vector<repair::Repair>& repairs);

}  // namespace tova::scan
