#pragma once

// The start of text for Drastic Surgery when no hex digits were given:
// the input's own document pointer is offered when it leaves text before
// the end of the file; otherwise, or when the user declines, the user puts
// the cursor of the hex view on the first byte of the text.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "ui/session.h"
#include "util/file.h"

namespace tova::surgery {

// The hex view's bounded buffer.
inline constexpr size_t kHexViewBufferSize = size_t{1} << 20;

struct DocStart {
  int32_t doc_start = 0;
  bool search_backward = false;  // asked only in the hex view
  bool picked_in_view = false;   // the start came from the hex view
};

// input is the open input, at its start; it stays open (the view reads it
// by position) and is handed on at its start. Nothing when the user left
// the hex view without choosing. Failures end through FatalError: "Input
// file less than 16 bytes long", and those of PickStartInHexView.
std::optional<DocStart> ChooseDocStart(ui::Session& session, PosixFile& input,
                                       size_t view_buffer_size = kHexViewBufferSize);

// The hex view part: shows the view of input under the hint "Press [ESC]
// when cursor is at doc start" and the way out (Ctrl-K Q or F10, which
// give nothing), and offers the offset of the byte under the cursor after
// Esc as eight hex digits to accept or edit. An answer beyond the input's
// size, or one with a blank between its digits, is refused for 1.5 seconds
// and the view runs again; an answer above 0 asks "Search backward for
// codes to save?". A search that finds nothing says "Not found" in the
// hint. FatalError: "Insufficient memory" (no hint window), "Unable to
// display file" (no view: line mode, with a hint to give the start as
// -dHEX), "Error opening Input file" (an empty input), "No hex value
// selected" (the view ended through an error, or an empty answer).
std::optional<DocStart> PickStartInHexView(ui::Session& session, PosixFile& input,
                                           size_t view_buffer_size = kHexViewBufferSize);

}  // namespace tova::surgery
