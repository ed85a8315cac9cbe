#pragma once

// Rebuild of a code that carries document text (a footnote, a header, a box
// caption, ...): its fixed header is kept, the text inside is repaired with
// rules close to the top level's, codes inside that carry text are rebuilt
// first, and the length word and trailer are rewritten for the new size.

#include <cstdint>
#include <string>
#include <vector>

#include "repair/repair_report.h"
#include "repair/scan_state.h"
#include "repair/stream_buffers.h"

namespace tova::repair {

// A code whose rebuilt form would not fit a 16-bit length word.
inline constexpr size_t kLargestRebuiltCode = 0xFFFF + 4;

// Thrown when the memory for a rebuild cannot be had; the scan catches it
// and ends with the message. "Insufficient Memory" for a code of the
// document text, "Insufficient memory" for one nested inside another.
struct RebuildOutOfMemory {
  std::string message;
};

// Where the repairs made inside a rebuilt code go: the report (none when
// null: nothing is recorded), the file offset of window position 1, and the
// output offset where the rebuilt code will stand.
struct RebuildReport {
  RepairReport* report = nullptr;
  int64_t window_offset = 0;
  int64_t output_offset = 0;
};

// Where the text begins inside a text-holding code at window position at
// (positions count from 1 at the code byte), or 0 when the code's length
// word is too small to hold its fixed header: such a code has nothing to
// walk and passes as it is.
int TextStartOf(const InputWindow& b, int at);

// Rebuilds the text-holding code at window position at (frame intact) into
// out, replacing its contents. Returns false, with out's contents
// unspecified, when the rebuilt code would be larger than
// kLargestRebuiltCode; a nested code that would be is kept as it was read
// inside its rebuilt container. Either is judged after the whole walk, so
// the walk's effects on the window and on db_replacement_due stay. Throws
// RebuildOutOfMemory when the memory for it cannot be had. The repairs of a
// code kept go to report, in the order made, each rebuilt code's own before
// those inside it; a code given up reports nothing of its walk.
bool RebuildTextCode(InputWindow& b, ScanState& state, int at, std::vector<uint8_t>& out,
                     const RebuildReport& report = {});

// The top level's use: rebuilds the code of total bytes at scan_pos and
// appends it to the OutputBuffer. A code too large to rebuild is appended
// as it was found. Does not move scan_pos. Returns the bytes appended.
size_t AppendRebuiltCode(StreamBuffers& b, ScanState& state, int total, const RebuildReport& report = {});

}  // namespace tova::repair
