#pragma once

#include "repair/stream_buffers.h"

namespace tova::repair {

// Run-wide state of the scan that outlives a single step.
struct ScanState {
  // Set by an 0xDB code of subgroup 0-2; a damaged subgroup 3 code that
  // follows is then replaced by a sound one.
  bool db_replacement_due = false;
};

// Walks the document text from the input's current position to its end
// through the InputWindow, appending what is sound, mended or rebuilt to the
// OutputBuffer. Damage is never an error. Precondition: FillWindow's
// arguments are given by text_start (where the text really starts) and
// input_size.
void ScanDocument(StreamBuffers& buffers, ScanState& state, int32_t input_size, int32_t text_start);

}  // namespace tova::repair
