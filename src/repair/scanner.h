#pragma once

#include "repair/repair_report.h"
#include "repair/scan_state.h"
#include "repair/stream_buffers.h"
#include "util/outcome.h"

namespace tova::repair {

// Walks the document text from the input's current position to its end
// through the InputWindow, appending what is sound, mended or rebuilt to the
// OutputBuffer, and each repair to report (none when it is null). Damage is
// never an error; the one failure is no memory for the rebuild of a code
// that holds text, which ends the scan at once. Precondition: FillWindow's
// arguments are given by text_start (where the text really starts) and
// input_size.
Status ScanDocument(StreamBuffers& buffers, ScanState& state, int32_t input_size, int32_t text_start,
                    RepairReport* report = nullptr);

}  // namespace tova::repair
