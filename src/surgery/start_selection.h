#pragma once

// The start of text for Drastic Surgery when no hex digits were given:
// the input's own document pointer is offered when it leaves text before
// the end of the file; otherwise, or when the user declines, the user puts
// the cursor of the hex view on the first byte of the text.

#include "repair/stream_buffers.h"
#include "util/file.h"
#include "util/run_settings.h"

namespace tova::surgery {

// The hex view's bounded buffer.
inline constexpr size_t kHexViewBufferSize = size_t{1} << 20;

// input is open at its start on entry and open again on return. Sets
// input_size and doc_start; start_hex_text and search_backward only when
// the start was picked in the hex view. Reads the 16-byte header into the
// window of buffers. Failures end through FatalError: "Input file less than
// 16 bytes long", and those of PickStartInHexView.
void ChooseDocStart(RunSettings& settings, repair::StreamBuffers& buffers, PosixFile& input);

// The hex view part: closes input, shows the view of input_name under the
// hint "Press [ESC] when cursor is at doc start", and offers the offset of
// the byte under the cursor after Esc as eight hex digits to accept or
// edit. An answer beyond input_size, or one with a blank between its
// digits, is refused for 1.5 seconds and the view runs again; an answer
// above 0 asks "Search backward for codes to save?". Then input is opened
// again. FatalError: "Insufficient memory" (no hint window), "Unable to
// display file" (no view: line mode), "Error opening Input file", "No hex
// value selected" (the view ended through an error, or an empty answer),
// "Problem reading input file" (input cannot be opened again).
void PickStartInHexView(RunSettings& settings, PosixFile& input);

}  // namespace tova::surgery
