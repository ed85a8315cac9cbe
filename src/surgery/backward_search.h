#pragma once

#include <cstdint>

#include "repair/stream_buffers.h"
#include "util/file.h"
#include "util/run_settings.h"

namespace tova::surgery {

// The single byte values the backward walk steps over one at a time:
// characters and the one-byte codes of WP5 document text. Lead bytes of
// multi-byte codes (0xC0-0xC7, 0xD0-0xDF) are not among them; they are
// judged as the last byte of a whole code instead.
bool IsSaveableByte(uint8_t byte);

// Walks backward from settings.doc_start over bytes that look like document
// text, at most one InputWindow (15000 bytes) back, and lowers doc_start to
// the first byte of the accepted stretch. Accepted: saveable bytes, fixed
// codes 0xC0-0xC7 whose two ends agree, and variable codes 0xD0-0xDF whose
// four-byte header repeats the trailer. Only the ends of a code are
// compared. The first byte that fits none of these ends the walk.
//
// Reads the input (its read position is left anywhere) into the window of
// buffers; writes nothing. Does nothing unless
// 0 < doc_start <= settings.input_size, so a start that names no position in
// the file, or one beyond its end, is never walked from.
void SearchBackwardForCodes(RunSettings& settings, repair::StreamBuffers& buffers, File& input);

}  // namespace tova::surgery
