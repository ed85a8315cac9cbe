#pragma once

#include "repair/scan_state.h"
#include "repair/stream_buffers.h"

namespace tova::repair {

// Walks the document text from the input's current position to its end
// through the InputWindow, appending what is sound, mended or rebuilt to the
// OutputBuffer. Damage is never an error. Precondition: FillWindow's
// arguments are given by text_start (where the text really starts) and
// input_size.
void ScanDocument(StreamBuffers& buffers, ScanState& state, int32_t input_size, int32_t text_start);

}  // namespace tova::repair
