#pragma once

#include "repair/scanner.h"
#include "repair/stream_buffers.h"
#include "util/file.h"
#include "util/run_settings.h"
#include "wp5/prefix.h"

namespace tova::repair {

// The Ordinary Way without the screen: the input's prefix is checked and
// copied unchanged, then the document text is scanned and repaired.
//
// Where the document pointer lies below 16 the text really starts at 16,
// right after the header: the scan counts its input from there, and the
// header written to the output points there.

// Checks the input's header (questions answered by questions) and copies
// the prefix to the output. Leaves the input at the start of the text.
// Returns the offset where the text really starts.
int32_t CopyCheckedPrefix(File& input, File& output, StreamBuffers& buffers, RunSettings& settings,
                          wp5::PrefixQuestions& questions);

// Scans the text that follows and flushes the OutputBuffer. When the scan
// ends by an exception (a fatal error, no memory, a refused read), the file
// is left with the loads written out so far, and the exception goes on.
void RepairText(StreamBuffers& buffers, ScanState& state, const RunSettings& settings, int32_t text_start);

// Both of the above, for tests and fuzzing.
void RepairDocument(File& input, File& output, RunSettings& settings, wp5::PrefixQuestions& questions);

}  // namespace tova::repair
