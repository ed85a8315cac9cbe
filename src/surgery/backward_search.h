#pragma once

#include <cstdint>

#include "repair/stream_buffers.h"
#include "util/file.h"

namespace tova::surgery {

// The single byte values the backward walk steps over one at a time:
// characters and the one-byte codes of WP5 document text. Lead bytes of
// multi-byte codes (0xC0-0xC7, 0xD0-0xDF) are not among them; they are
// judged as the last byte of a whole code instead.
bool IsSaveableByte(uint8_t byte);

// Walks backward from doc_start over bytes that look like document text, at
// most one InputWindow (15000 bytes) back, and returns the first byte of the
// accepted stretch (doc_start itself when the byte before it is refused). Accepted: saveable bytes, fixed
// codes 0xC0-0xC7 whose two ends agree, and variable codes 0xD0-0xDF whose
// four-byte header repeats the trailer. Only the ends of a code are
// compared. The first byte that fits none of these ends the walk.
//
// Reads the input (its read position is left anywhere) into the window of
// buffers; writes nothing. Walks nothing unless 0 < doc_start <= input_size,
// so a start that names no position in the file, or one beyond its end, is
// never walked from.
int32_t SearchBackwardForCodes(repair::StreamBuffers& buffers, File& input, int32_t doc_start, int32_t input_size);

}  // namespace tova::surgery
