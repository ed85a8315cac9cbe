#pragma once

// What no word processor writes into a document's text, and what a repair
// may still hold of damage:
//   - zero bytes outside a code. WordPerfect stops reading a document at
//     one; a wiped sector or random bytes leave them, and the Ordinary Way
//     passes a zero inside a run of text.
//   - the codes of a table (a cell, a row, its end: 0xDC and 0xDD,
//     subgroups 0 to 2) where no table is open, its definition (0xD2
//     subgroup 11) lost. libwpd gives up on the whole document at one.
//   - the lead byte of a broken fixed-length code inside a code that holds
//     text, which the Ordinary Way keeps behind its marker: the copy scans
//     damaged there again.
// A repair that holds any is finished by taking them out.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "repair/repair_report.h"
#include "repair/stream_buffers.h"

namespace tova::scan {

// Where the text of a document begins by its header's pointer, or -1 where
// the pointer names no place after the header inside it.
int64_t PointedTextStart(std::span<const uint8_t> bytes);

// The document (its text from the header's pointer) with each run of stray
// items made one **FIX** marker, or nothing where its text holds none (or
// the pointer names no text).
std::optional<std::vector<uint8_t>> StraysTakenOut(std::span<const uint8_t> bytes);

// The document with the lead bytes the repairs of its scan keep behind a
// marker (kFixedCodeMarked) made blanks, which keeps every length word of
// the codes around them; or nothing where there are none.
std::optional<std::vector<uint8_t>> KeptLeadsBlanked(std::span<const uint8_t> bytes,
                                                     const std::vector<repair::Repair>& repairs);

// A repair's bytes finished: its strays taken out, then the lead bytes its
// scan still finds kept blanked; nothing where neither changes a byte.
std::optional<std::vector<uint8_t>> StraysFinished(std::span<const uint8_t> bytes, repair::StreamBuffers& buffers);

}  // namespace tova::scan
